/*
 * One walk_tree pass decides completeness: tally_entry skips plain folders, marks stamped for the
 * stamp at the top level, and counts every other entry and its bytes, stopping the listing once
 * files exceed entry_count.
 */
#include "folders/kept_complete.h"

#include "folders/folder_kind.h"
#include "folders/tree_walk.h"
#include "paths/kept_folder_name.h"

struct folder_tally {
    uint64_t files;
    uint64_t bytes;
    uint64_t most_files;  // past this the answer is known: stop listing
    bool stamped;
};

static bool tally_entry(void* context, const unit16*, int depth, const WIN32_FIND_DATAW& found) {
    auto* tally = static_cast<folder_tally*>(context);
    if (is_plain_folder(found.dwFileAttributes)) return true;
    if (depth == 1 && is_kept_stamp_name(found.cFileName)) {
        tally->stamped = true;
        return true;
    }
    tally->files += 1;
    tally->bytes += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    // With entry_count 3, the fourth file makes this false, so a folder with extra files stops the
    // listing early.
    return tally->files <= tally->most_files;
}

bool kept_folder_is_complete(const unit16* directory, uint64_t entry_count, uint64_t content_bytes) {
    folder_tally tally = {0, 0, entry_count, false};
    tree_visitor visitor = {tally_entry, nullptr, &tally};
    if (!walk_tree(directory, visitor)) return false;
    return tally.stamped && tally.files == entry_count && tally.bytes == content_bytes;
}
