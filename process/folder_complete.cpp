/*
 * Checks whether a cache folder holds what its entry count and byte total promise. walk_tree
 * visits the tree, and tally_entry counts every entry that is not a plain folder and adds its
 * size. The mark at the top level is only recorded, not counted. The folder is complete only when
 * it is marked and both totals match exactly.
 */
#include "process/folder_complete.h"

#include "paths/cache_folder_name.h"
#include "process/tree_walk.h"

struct folder_tally {
    uint64_t files;
    uint64_t bytes;
    uint64_t most_files;  // past this the answer is known: stop listing
    bool marked;
};

static bool tally_entry(void* context, const unit16*, int depth, const WIN32_FIND_DATAW& found) {
    auto* tally = static_cast<folder_tally*>(context);
    bool plain_folder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (plain_folder) return true;
    if (depth == 1 && is_cache_mark_name(found.cFileName)) {
        tally->marked = true;
        return true;
    }
    tally->files += 1;
    tally->bytes += (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    // Stops the walk once one file too many has been counted, since the totals can then no longer
    // match.
    return tally->files <= tally->most_files;
}

bool cache_folder_is_complete(const unit16* directory, uint64_t entry_count, uint64_t content_bytes) {
    folder_tally tally = {0, 0, entry_count, false};
    tree_visitor visitor = {tally_entry, nullptr, &tally};
    if (!walk_tree(directory, visitor)) return false;
    return tally.marked && tally.files == entry_count && tally.bytes == content_bytes;
}
