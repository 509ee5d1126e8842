#include "folders/run_folder_removal.h"

#include <windows.h>

#include "folders/folder_kind.h"
#include "folders/remove_tree.h"
#include "folders/run_folder_made.h"
#include "folders/run_mark.h"

// A directory that resists deletion (a file still held open) is tried again
// this many times, this far apart, then left behind.
static const int delete_retries = 20;
static const DWORD delete_pause_ms = 100;

void remove_run_folder(const unit16* directory) {
    // Before this process has made its folder (a console event or the end
    // of the session while it starts), whatever stands at the folder's path
    // is another's: only the mark, when this process made it, goes.
    if (!made_run_folder()) {
        remove_own_mark(directory);
        return;
    }
    // A process the application started from this executable still runs
    // from the folder: a later start removes it.
    if (!claim_own_run(directory)) return;
    remove_directory_tree(directory);
    for (int attempt = 0; attempt < delete_retries && is_directory(directory); ++attempt) {
        Sleep(delete_pause_ms);
        remove_directory_tree(directory);
    }
    release_own_run(directory);
}
