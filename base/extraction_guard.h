// Keeps the parent's extraction work and the clean-ups that end a run early
// (its console control handler, its end-of-session window) out of each
// other's way: such a clean-up never deletes the extraction directory while
// a file is being written or the child is being started, and once it has
// run, nothing more is written.
#pragma once

// Around each piece of work: the writing of one file (on the thread that
// writes it: the main thread or a writer thread, several at once), the
// making of the run folder and its mark, and the start of the child. Works
// hold the lock shared, so writers never wait for one another; the
// clean-up holds it alone, so it waits for every file being written to be
// closed. Works don't nest. When a clean-up has already ended the run, the
// process is ending: enter_extraction_work never returns, so nothing is
// written into (or recreated in place of) the deleted directory. The
// platform's default handling of a console event, or the clean-up itself,
// normally ends the process with 0xC000013A; where that does not come
// (log-off and shutdown events in some processes), this ends it with that
// code after a short wait.
void enter_extraction_work();
void leave_extraction_work();

// Clean-up, from any thread: runs body(context) with the lock held alone.
// When it returns true (it ended the run: a console event, the end of the
// session) the work is closed for good.
void run_cleanup_exclusively(bool (*body)(void* context), void* context);

// The same for a thread that must not wait behind the work (the splash
// picture's, which a failure report written under the lock closes and
// waits for): runs body(context) and returns true only when the lock is
// free right now; false, running nothing, while any work or clean-up holds
// it.
bool try_cleanup_exclusively(bool (*body)(void* context), void* context);
