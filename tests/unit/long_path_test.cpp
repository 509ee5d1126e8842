#include <gtest/gtest.h>

#include "paths/long_path.h"
#include "test_text.h"

namespace {

TEST(long_path, drive_and_unc_paths_get_their_prefix_and_prefixed_ones_stay) {
    struct row {
        const char* path;
        const char* expected;
    } const rows[] = {
        {"C:\\dir\\sub", "\\\\?\\C:\\dir\\sub"},
        {"C:", "\\\\?\\C:"},
        {"\\\\server\\share\\dir", "\\\\?\\UNC\\server\\share\\dir"},
        {"\\\\?\\C:\\dir", "\\\\?\\C:\\dir"},
        {"\\\\?\\UNC\\server\\share", "\\\\?\\UNC\\server\\share"},
    };
    for (const row& r : rows) {
        unit16 out[64];
        compose_long_path(out, 64, t16(r.path).c_str());
        EXPECT_EQ(r.expected, narrow(out)) << r.path;
    }
}

}  // namespace
