/*
 * All functions share one file-wide state. progress_start resets it and enables drawing only when
 * stderr is a terminal. progress_advance and progress_finishing redraw the line.
 * progress_break_line ends the line whenever report_error or progress_end needs a fresh one.
 */
#include "ombrix-pack/progress.h"

#include <stdio.h>
#include <string.h>

#include "ombrix-pack/host_system.h"

namespace {

struct progress_state {
    bool enabled;
    bool line_open;
    uint64_t total;
    uint64_t done;
    char shown[96];
};

progress_state state;

void draw(const char* suffix) {
    const double mib = 1024.0 * 1024.0;
    // With a total of 0 the percent is 100. With 5 MiB done of 20 MiB the line reads "packing: 5.0
    // MiB of 20.0 MiB (25%)".
    const unsigned percent = state.total == 0 ? 100u : static_cast<unsigned>(state.done * 100 / state.total);
    char line[96];
    snprintf(line, sizeof line, "packing: %.1f MiB of %.1f MiB (%u%%)%s", state.done / mib, state.total / mib,
             percent, suffix);
    // Skips the write when an advance leaves the shown text, to a tenth of a MiB, unchanged.
    if (state.line_open && strcmp(line, state.shown) == 0) return;
    // \033[K clears what a longer earlier line left behind.
    fprintf(stderr, "\r%s\033[K", line);
    fflush(stderr);
    memcpy(state.shown, line, sizeof line);
    state.line_open = true;
}

}  // namespace

void progress_start(uint64_t total) {
    state = progress_state();
    state.enabled = stderr_is_terminal();
    state.total = total;
    if (state.enabled) draw("");
}

void progress_advance(uint64_t bytes_read) {
    if (!state.enabled) return;
    state.done += bytes_read;
    draw("");
}

void progress_finishing() {
    if (state.enabled) draw(", finishing");
}

void progress_end() {
    progress_break_line();
    state.enabled = false;
}

void progress_break_line() {
    if (!state.line_open) return;
    fputc('\n', stderr);
    state.line_open = false;
}
