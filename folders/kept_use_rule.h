// When the kept folders of other payloads go (folders/kept_siblings.h): the
// rule, pure logic over times, apart from the calls that read and write the
// times (folders/kept_use.h).
//
// Every start that runs from a payload's kept folder marks the folder used
// (its last-write time, which nothing else changes once the folder is in
// place). Another payload's kept folder is removed only once no start has
// used it for a week: two executables of one product that are used in turn
// (a nightly and a release build, two tools packed under one version) keep
// their folders and start warm, and the folder of a build that an update
// replaced goes a week after its last use. A week, not a count of folders:
// it keeps what is in use whatever their number, and bounds how long a
// replaced build's files stay on the disk.
#pragma once
#include <stdint.h>

// Times are Windows file times: 100-nanosecond units since 1601.
enum : uint64_t {
    file_time_per_day = 864000000000ull,
    // How long another payload's folder is kept without a start.
    kept_folder_unused_limit = 7 * file_time_per_day,
    // How often a warm start looks for such folders: the first start of a
    // day (its folder's previous use a day old or more). A start that puts
    // a folder in place always looks.
    kept_folder_removal_interval = file_time_per_day,
};

// True when a folder last used at last_use has gone unused long enough to
// be removed at now. A time in the future (a clock set back) counts as
// recent.
bool kept_folder_unused_long(uint64_t last_use, uint64_t now);

// True when a warm start whose own folder was last used at previous_use
// looks for other payloads' folders to remove at now. A time unknown (0)
// counts as long ago.
bool kept_folder_removal_due(uint64_t previous_use, uint64_t now);
