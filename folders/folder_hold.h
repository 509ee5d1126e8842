// Holding a kept folder (folders/kept_folder.h): how each process that runs
// from it says "in use" in a way the system undoes by itself when the
// process ends, however it ends, and how a folder nobody holds is taken away.
//
// Every holder keeps the folder itself open, with list access and without
// delete sharing: the system then refuses any rename or removal of the
// folder (a sharing violation, error 32, on Windows and under Wine) until
// the process ends. So renaming a folder away is at once the test that
// nobody holds it and the claim that keeps everyone else off while it is
// removed. On Windows a file open anywhere below a folder also makes its
// rename fail (access denied), so a folder with any file in use counts as in
// use too; Wine renames such a folder.
#pragma once
#include "base/text16.h"

enum hold_result {
    hold_taken,     // *hold holds the folder
    hold_missing,   // nothing at the path, or no folder above it
    hold_busy,      // another process has it open to rename or remove it, right now
    hold_unusable,  // not a plain folder (a file, a link, a junction), or another failure
};

// Opens the folder at path as a holder does, not followed if it is a link,
// and checks it is a plain folder. The hold lasts until release_folder or the
// end of the process.
hold_result hold_folder(const unit16* path, void** hold);

// A folder this process has just created and means to rename into place
// itself: held as hold_folder does, and open for renaming through this
// hold, so that no other process can rename or remove it meanwhile. Null
// when it can't be opened or is not a plain folder (a link put in its
// place). While this hold lasts, no other process can open
// the folder at all, to hold it (their hold_folder says hold_busy) or even
// to list it: it is for a folder being filled, not for one run from.
void* hold_new_folder(const unit16* path);

enum rename_result { rename_done, rename_target_exists, rename_failed };

// Renames the folder held by hold (from hold_new_folder) to target, a full
// path on the same volume, never over anything already there. On
// rename_failed *error is the system's error code.
rename_result rename_held_folder(void* hold, const unit16* target, unsigned long* error);

// Tests only, null in the launcher: when set, asked before each rename by
// rename_held_folder, with its target; a nonzero answer is taken as the
// system's error for that rename, which is then not tried. Windows refuses
// to rename a folder while a file below it is open (access denied), as when
// a scanner reads a file just written; Wine renames it. Tests meet that
// refusal through this.
extern unsigned long (*rename_refusal_for_tests)(const unit16* target);

void release_folder(void* hold);

// Renames the folder (or whatever stands) at path to target when no process
// holds it; false when something holds it, or it is gone, or the rename
// fails otherwise.
bool rename_unheld_folder(const unit16* path, const unit16* target);
