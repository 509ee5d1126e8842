// A writer thread's work on the queue between the decoding thread and the
// writers (payload/write_queue.h): each file it takes created in its turn,
// written piece by piece as the pieces come, closed; and, once every writer
// has returned from a failed extraction, the files after the failed one
// taken away again, so that the folder holds what a single writer would
// have left. Pure logic: the files are reached through the caller's
// operations (payload/extract.cpp gives Windows'), so that the loop that
// ships runs in the unit tests and under the sanitizers as it is.
#pragma once
#include <stddef.h>

#include "payload/write_queue.h"

// The platform's side of writing queued files. Each operation may be
// called from several writers at once, each on files of its own.
struct file_operations {
    // Needs no later file created yet: makes the missing folders above the
    // file of the entry called name, then the file itself, new, never over a
    // file. Returns it, or null with *failure set.
    void* (*create)(void* context, const unit16* name, write_failure* failure);
    // Writes the n bytes, all of them, to file; false with *failure set.
    bool (*write)(void* context, void* file, const unsigned char* bytes, size_t n, write_failure* failure);
    // Closes file, first flushing its contents to the disk when flush is
    // true; false with *failure set when the flush failed (it is closed
    // either way).
    bool (*close)(void* context, void* file, bool flush, write_failure* failure);
    // Around each file this writer creates, from just before its creation
    // to its close or its hand-over to the flushers, and around each
    // flusher's flush and close: the extraction lock
    // (base/extraction_guard.h). May be null.
    void (*begin_work)(void* context);
    void (*end_work)(void* context);
    // Takes away the file of the entry called name, and the folders above
    // it that are left empty, up to the extraction folder.
    void (*remove)(void* context, const unit16* name);
    void* context;
    bool durable;  // each file whole is flushed to the disk before it is closed
};

// A writer thread's whole work: takes the files in archive order until the
// queue is closed and every file taken, creates each in its turn (and
// passes the turn only once it has tried), writes it as its pieces come and
// closes it, flushed when durable and whole, or, with flushers
// (queue_start_flushing), hands it over to them whole and still open. A
// failure goes to the queue, which keeps the first in archive order; later
// files are given up.
void write_queued_files(write_queue* q, const file_operations* files);

// A flusher thread's whole work, beside the writers of a durable
// extraction: takes the whole files they hand over, oldest first, until the
// flushing is closed (queue_close_flushing) and none is left, flushes each
// to the disk and closes it, a failure going to the queue as a writer's
// does, and only then finishes it. Several at once, so that the waits for
// the disk overlap one another and the writing of the files after them.
void flush_queued_files(write_queue* q, const file_operations* files);

// Once every writer has returned and an entry failed: removes every file
// that a writer created after the one that failed, in archive order
// (files before it are whole, and it is as far as it got), so that the
// folder holds what a single writer, which stops at the failure, leaves.
// Nothing when none failed.
void remove_files_after_failure(write_queue* q, const file_operations* files);
