// Unpacking the payload into a folder: the one way both modes write it.
#pragma once
#include "base/text16.h"

// How the owner of a folder has it filled. before_first_file (may be null)
// runs once the first name has been read and before any folder or file is
// made, with context and the first file's target path. With durable, each
// file's contents are flushed to the disk before it is closed, so that a
// folder published afterwards (renamed into place) never holds a file of
// the right size whose contents a power loss took.
struct fill_steps {
    void (*before_first_file)(void* context, const unit16* first_target);
    void* context;
    bool durable;
};

// Opens the payload, walks the whole archive and writes each entry to the
// file of its name below directory, creating missing directories, then
// releases the payload. directory is a fresh folder: every file is created
// new, and one that already exists (another entry of the same name on this
// file system, as an 8.3 short name can be) is reported as a file that
// can't be opened, never written over. A file that can't be created or
// written ends the process with its report, as do a payload that can't be
// opened and damaged data; returns once every file is complete and closed.
// steps may be null.
//
// The calling thread decodes; writer threads, started here and ended
// before it returns, create and write the files, fed through a bounded
// queue (payload/write_queue.h) by the loop of payload/queued_writer.h:
// files are created in archive order, parents before children, and the
// failure reported is the first in archive order, with the report a single
// writer would have given, once every writer has stopped and the files
// they made after it (and folders made for those alone) are taken away
// again: the folder then holds what a single writer leaves, the files
// before the failed one whole. Writers touch only the queue, the files and
// folders below directory, the created-directory cache (one writer at a
// time, in its turn) and the extraction lock (base/extraction_guard.h),
// which each holds shared around one file. With durable, flusher threads
// beside the writers flush and close each whole file while the writers go
// on (each file keeps its place in the queue until then, and a failed
// flush is reported as a failed write); every file is flushed and closed
// before this returns. With writer threads, a thread runs ahead
// of the decoder, faulting in the payload's next bytes and the decoder's
// window (payload/run_ahead.h), and is stopped once the walk is over.
// before_first_file runs on the calling thread, before any file is handed
// on. Without writer threads (set_writer_threads(0), or none could be
// started) the calling thread writes each file itself as it decodes it, as
// the launcher did before either kind of thread.
void unpack_payload(const unit16* directory, const fill_steps* steps);

enum {
    // Writer threads an extraction starts, as measured on the benchmark
    // application (docs/performance.md).
    default_writer_threads = 2,
    max_writer_threads = 8,
    // Threads a durable extraction with writer threads starts to flush its
    // files: none, each writer flushing its own. On the benchmark
    // application's first cached start (docs/performance.md) 2, 4 and 8
    // flushers each made it slower, more so the more there were: under Wine
    // on ext4 the flushes contend rather than overlap.
    default_flusher_threads = 0,
    max_flusher_threads = 16,
};

// The number of writer threads the next extractions start, 0 to
// max_writer_threads (clamped): for the benchmarks, which measure the
// choice; the launcher keeps the default.
void set_writer_threads(int count);

// The same for the flusher threads of durable extractions, 0 to
// max_flusher_threads: with 0 each writer flushes its own files.
void set_flusher_threads(int count);
#ifdef OMBRIX_SPLASH
// The splash launcher's build of this file only (resources/launcher.link).
// A step unpack_payload runs first, every time it starts, on the thread
// that unpacks: the picture opens by it, so that it shows only when a start
// unpacks. Null (the default): none.
void run_before_unpacking(void (*step)());

// Bytes of file contents unpack_payload has written in this process so far,
// for the picture's progress bar on another thread: it grows up to
// payload_content_bytes per unpacking.
unsigned long long unpacked_bytes();
#endif
