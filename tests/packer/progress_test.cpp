// The progress line's redraw: with the terminal's erase sequence where it
// takes escapes (POSIX), with blanks where it is never asked to (a Windows
// console, where the legacy console and Wine's show the sequence as text).
#include <gtest/gtest.h>

#include "ombrix-pack/host/progress.h"

namespace {

TEST(progress, a_redraw_covers_the_line_shown_before_it) {
    struct row {
        const char* line;
        size_t shown_length;
        bool escapes;
        const char* bytes;
    } const rows[] = {
        {"packing: 1.0 MiB of 2.0 MiB (50%)", 0, true, "\rpacking: 1.0 MiB of 2.0 MiB (50%)\033[K"},
        {"packing: 2.0 MiB of 2.0 MiB (100%)", 50, true, "\rpacking: 2.0 MiB of 2.0 MiB (100%)\033[K"},
        // No escape: blanks over what the longer line shown before leaves.
        {"packing: 2.0 MiB of 2.0 MiB (100%)", 40, false, "\rpacking: 2.0 MiB of 2.0 MiB (100%)      "},
        {"packing: 0.5 MiB of 2.0 MiB (25%), 1.0 MiB/s, 2 s left", 33, false,
         "\rpacking: 0.5 MiB of 2.0 MiB (25%), 1.0 MiB/s, 2 s left"},
        {"packing: 0.0 MiB of 2.0 MiB (0%)", 0, false, "\rpacking: 0.0 MiB of 2.0 MiB (0%)"},
    };
    for (const row& r : rows) {
        const std::string bytes = progress_redraw(r.line, r.shown_length, r.escapes);
        EXPECT_EQ(r.bytes, bytes) << r.line << ", " << r.shown_length << (r.escapes ? ", escapes" : "");
        if (!r.escapes) {
            EXPECT_EQ(std::string::npos, bytes.find('\033')) << r.line;
        }
    }
}

}  // namespace
