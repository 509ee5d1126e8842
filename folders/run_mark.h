// Holding a run's mark (folders/run_mark_text.h): how each process of a run
// says "in use" in a way the system undoes by itself when the process ends,
// however it ends, and how an abandoned run is taken over for removal.
//
// Every holder keeps the mark open without delete sharing; a claim for
// removal asks for delete access, so it fails with a sharing violation while
// any holder lives. The parent's own handle shares delete, so that the
// parent alone (its child gone) can claim its run without first letting go.
#pragma once
#include <stdint.h>

#include "base/text16.h"

// Who opens a mark, and so how (the one table is in run_mark.cpp).
enum run_mark_opening {
    open_as_parent,     // creates it; reads and writes; shares all
    open_as_member,     // child and later processes of the run: reads; shares read and write
    open_as_own_claim,  // the parent's clean-up: reads, deletes; shares all
    open_as_sweeper,    // reads, deletes; shares nothing
};

// Opens the mark at path as opening says; null on failure, with the
// system's error for GetLastError (a sharing violation while someone holds
// it in a way that excludes this opening). A link at path is opened itself,
// never followed, and refused like a folder there (access denied).
void* open_run_mark(const unit16* path, run_mark_opening opening);

// The mark's path: directory's path with run_mark_suffix appended, into out
// (path_capacity units); overflow aborts.
void compose_run_mark_path(unit16* out, const unit16* directory);

// Parent, before directory exists: creates its mark, naming this process,
// and holds it until the process ends or its clean-up claims the run. False
// when the mark can't be created or written; the folder then gets no mark.
bool mark_run(const unit16* directory);

// Parent, when its folder could not be made new: removes the mark that
// mark_run made and lets go of it, so that nothing standing at directory's
// path is ever taken for this run's folder.
void unmark_run(const unit16* directory);

// unmark_run for a caller that holds the extraction lock alone (a clean-up
// that ends the run before its folder was made); nothing when this process
// made no mark or has let go of it.
void remove_own_mark(const unit16* directory);

// Child: true when directory is a plain folder (no link) whose mark names
// the live process parent_id (its id and creation time) as its parent and
// can be held; the mark is then held until this process ends. A mark that
// something else holds for deleting is asked for again for up to a second.
// False otherwise (no such folder or mark, another parent's, one being
// removed), holding nothing.
bool join_run(const unit16* directory, uint32_t parent_id);

// Parent's clean-up, once its child has ended: true when directory may be
// deleted, because this process holds the only handle on the run's mark (or
// made none), and the run is then claimed. False when another process of the
// run still holds it, or this process has let go of it already: the folder
// is left to a later start.
bool claim_own_run(const unit16* directory);

// After the clean-up's delete: removes the claimed mark when directory is
// gone, and lets go of it either way, so that a later start can finish a
// folder that could not be removed now.
void release_own_run(const unit16* directory);

// Sweep: claims the run of the mark at mark_path when no process holds it
// and its text is this launcher's. Returns the claim, or null (in use, gone,
// not the launcher's, no access).
void* claim_abandoned_run(const unit16* mark_path);

// Ends a claim on the run of directory: deletes the mark first when nothing
// is left at directory.
void release_claimed_run(void* claim, const unit16* directory);
