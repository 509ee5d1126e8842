#include "payload/extract.h"

#include <windows.h>

#include "base/extraction_guard.h"
#include "base/fatal.h"
#include "paths/long_path_calls.h"
#include "paths/path_join.h"
#include "payload/directory_cache.h"
#include "payload/queued_writer.h"
#include "payload/read_payload.h"
#include "payload/run_ahead.h"
#include "payload/write_queue.h"

// The queue's bound: 1024 pieces of 32 KiB (32 MiB) of decoded contents
// and 1024 files (about 2 MiB of names) on their way to the disk at most.
// Allocated for an extraction and freed at its end.
static const uint32_t queued_files = 1024;
static const uint32_t queued_pieces = 1024;

static int writer_threads = default_writer_threads;
static int flusher_threads = default_flusher_threads;

void set_writer_threads(int count) {
    writer_threads = count < 0 ? 0 : count > max_writer_threads ? max_writer_threads : count;
}

void set_flusher_threads(int count) {
    flusher_threads = count < 0 ? 0 : count > max_flusher_threads ? max_flusher_threads : count;
}

#ifdef OMBRIX_SPLASH
static unsigned long long bytes_unpacked;
static void (*before_unpacking)();

void run_before_unpacking(void (*step)()) { before_unpacking = step; }

unsigned long long unpacked_bytes() { return __atomic_load_n(&bytes_unpacked, __ATOMIC_RELAXED); }

// Relaxed: the count is only read for a picture, and writers add to it on
// several threads.
static void count_unpacked(DWORD written) { __atomic_fetch_add(&bytes_unpacked, written, __ATOMIC_RELAXED); }
#else
static void count_unpacked(DWORD) {}
#endif

// --- one file, whichever thread writes it -----------------------------------

// Needs target_path joined and the extraction lock held, and no later
// entry's file created yet: makes the missing folders above the file, then
// the file itself, new, never over a file (in the fresh folder a file
// already there is another entry's: the same name to this file system).
static HANDLE create_file(const unit16* target_path, write_failure* failure) {
    create_parent_directories(target_path);
    HANDLE file = create_file_at(target_path, GENERIC_WRITE, FILE_SHARE_WRITE, CREATE_NEW, 0);
    if (file == INVALID_HANDLE_VALUE) *failure = {report_open_failed, 0};
    return file;
}

// Every byte of every file goes through here, on whichever thread writes
// it: the one place that counts what has been written. A write may take
// fewer bytes than it was given and still succeed (a file size limit or a
// disk filling up on the way): the rest is written again, so that the next
// write gives the system's reason. One that takes nothing at all gives no
// reason, and fails as a write fault.
static bool write_contents(HANDLE file, const unsigned char* bytes, size_t n, write_failure* failure) {
    DWORD left = static_cast<DWORD>(n);
    while (left != 0) {
        DWORD written = 0;
        if (!WriteFile(file, bytes, left, &written, nullptr)) {
            *failure = {report_unpack_failed, GetLastError()};
            return false;
        }
        if (written == 0 || written > left) {
            *failure = {report_unpack_failed, ERROR_WRITE_FAULT};
            return false;
        }
        bytes += written;
        left -= written;
        count_unpacked(written);
    }
    return true;
}

// Closes file, first flushing its contents to the disk with flush.
static bool close_file(HANDLE file, bool flush, write_failure* failure) {
    bool flushed = !flush || FlushFileBuffers(file);
    if (!flushed) *failure = {report_unpack_failed, GetLastError()};
    CloseHandle(file);
    return flushed;
}

// Ends the process with the report of a file that failed, path its target.
[[noreturn]] static void fail_writing(const write_failure& failure, const unit16* path) {
    if (failure.which == report_open_failed) fail_open_for_writing(path);
    fail_with_system_error(failure.which, failure.code);
}

// --- the extraction ----------------------------------------------------------

struct extraction {
    const unit16* directory;
    const fill_steps* steps;  // may be null
    bool first;               // the first file is still to come
    write_queue queue;        // with writer threads
    file_operations files;    // how they reach the files
    // Without writer threads: the file being written, from an entry's name
    // to the end of its contents.
    unit16 target_path[path_capacity];
    HANDLE file;
};

static void before_first_file(extraction* x, const unit16* name) {
    if (!x->first) return;
    x->first = false;
    if (x->steps == nullptr || x->steps->before_first_file == nullptr) return;
    unit16 first_target[path_capacity];
    join_path(first_target, x->directory, name);
    x->steps->before_first_file(x->steps->context, first_target);
}

static bool durable(const extraction* x) {
    return x->steps != nullptr && x->steps->durable;
}

// Without writer threads the decoding thread writes each file itself, as it
// decodes it; the first failure ends the process at once.

static bool name_target(void* context, const unit16* name) {
    extraction* x = static_cast<extraction*>(context);
    before_first_file(x, name);
    join_path(x->target_path, x->directory, name);
    return true;
}

static bool create_target(void* context, uint64_t) {
    extraction* x = static_cast<extraction*>(context);
    write_failure failure;
    enter_extraction_work();
    x->file = create_file(x->target_path, &failure);
    if (x->file == INVALID_HANDLE_VALUE) fail_writing(failure, x->target_path);
    return true;
}

static bool write_piece(void* context, const unsigned char* bytes, size_t n) {
    extraction* x = static_cast<extraction*>(context);
    write_failure failure;
    if (!write_contents(x->file, bytes, n, &failure)) fail_writing(failure, x->target_path);
    return true;
}

static bool close_target(void* context) {
    extraction* x = static_cast<extraction*>(context);
    write_failure failure;
    if (!close_file(x->file, durable(x), &failure)) fail_writing(failure, x->target_path);
    leave_extraction_work();
    return true;
}

// With writer threads the decoding thread hands each file and its
// contents to the queue, decoding straight into the queue's pieces.

static bool queue_entry(void* context, const unit16* name) {
    extraction* x = static_cast<extraction*>(context);
    before_first_file(x, name);
    return queue_begin_file(&x->queue, name);
}

static unsigned char* claim_piece(void* context) {
    share_payload_progress();
    return queue_claim_piece(&static_cast<extraction*>(context)->queue);
}

static bool queue_piece(void* context, const unsigned char*, size_t n) {
    queue_add_piece(&static_cast<extraction*>(context)->queue, n);
    return true;
}

static bool queue_entry_end(void* context) {
    queue_end_file(&static_cast<extraction*>(context)->queue);
    return true;
}

// The writers' side of the platform (payload/queued_writer.h).

static void* create_queued(void* context, const unit16* name, write_failure* failure) {
    extraction* x = static_cast<extraction*>(context);
    unit16 target_path[path_capacity];
    join_path(target_path, x->directory, name);
    HANDLE file = create_file(target_path, failure);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

static bool write_queued(void*, void* file, const unsigned char* bytes, size_t n, write_failure* failure) {
    return write_contents(file, bytes, n, failure);
}

static bool close_queued(void*, void* file, bool flush, write_failure* failure) {
    return close_file(file, flush, failure);
}

static void begin_queued_work(void*) { enter_extraction_work(); }

static void end_queued_work(void*) { leave_extraction_work(); }

// The file goes, then each folder above it that it leaves empty (one a
// single writer, which stops at the failure, would not have made), up to
// the extraction folder.
static void remove_queued(void* context, const unit16* name) {
    extraction* x = static_cast<extraction*>(context);
    unit16 path[path_capacity];
    join_path(path, x->directory, name);
    enter_extraction_work();
    if (delete_file_at(path)) {
        size_t top = text16_length(x->directory);
        for (unit16* last = find_last_unit(path, '\\'); last != nullptr && size_t(last - path) > top;
             last = find_last_unit(path, '\\')) {
            *last = 0;
            if (!remove_directory_at(path)) break;
        }
    }
    leave_extraction_work();
}

static DWORD WINAPI writer_main(void* context) {
    extraction* x = static_cast<extraction*>(context);
    write_queued_files(&x->queue, &x->files);
    return 0;
}

static DWORD WINAPI flusher_main(void* context) {
    extraction* x = static_cast<extraction*>(context);
    flush_queued_files(&x->queue, &x->files);
    return 0;
}

// Starts up to wanted threads running body; returns how many started.
static int start_threads(LPTHREAD_START_ROUTINE body, extraction* x, int wanted, HANDLE* threads) {
    int started = 0;
    while (started < wanted) {
        HANDLE thread = CreateThread(nullptr, 0, body, x, 0, nullptr);
        if (thread == nullptr) break;
        threads[started++] = thread;
    }
    return started;
}

static void wait_for_threads(HANDLE* threads, int count) {
    if (count == 0) return;
    WaitForMultipleObjects(static_cast<DWORD>(count), threads, TRUE, INFINITE);
    for (int i = 0; i < count; ++i) CloseHandle(threads[i]);
}

// A durable extraction's flushers, once its writers are running: the
// flushes, each a wait for the disk, leave the writers free for the next
// files, and several at once let the file system commit them together.
// Without any, each writer flushes its own files.
static int start_flushers(extraction* x, HANDLE* flushers) {
    if (!durable(x)) return 0;
    int count = start_threads(flusher_main, x, flusher_threads, flushers);
    if (count != 0) queue_start_flushing(&x->queue);
    return count;
}

// Once the walk is over: every writer finishes and returns, then every
// flusher, then the first failed file in archive order, if any, ends the
// process with its report, the files written after it taken away first.
static void finish_writers(extraction* x, HANDLE* writers, int count, HANDLE* flushers, int flusher_count) {
    queue_close(&x->queue);
    wait_for_threads(writers, count);
    queue_close_flushing(&x->queue);
    wait_for_threads(flushers, flusher_count);
    write_failure failure;
    unit16 name[entry_name_capacity];
    if (queue_first_failure(&x->queue, &failure, name)) {
        remove_files_after_failure(&x->queue, &x->files);
        join_path(x->target_path, x->directory, name);
        fail_writing(failure, x->target_path);
    }
    queue_free(&x->queue);
}

static extraction current;

void unpack_payload(const unit16* directory, const fill_steps* steps) {
#ifdef OMBRIX_SPLASH
    if (before_unpacking != nullptr) before_unpacking();
#endif
    extraction* x = &current;
    x->directory = directory;
    x->steps = steps;
    x->first = true;
    x->files = {create_queued, write_queued, close_queued, begin_queued_work, end_queued_work, remove_queued, x,
                durable(x)};
    HANDLE writers[max_writer_threads], flushers[max_flusher_threads];
    int count = 0, flusher_count = 0;
    if (writer_threads > 0 && queue_open(&x->queue, queued_files, queued_pieces, archive_piece_size)) {
        count = start_threads(writer_main, x, writer_threads, writers);
        if (count == 0) queue_free(&x->queue);
        else flusher_count = start_flushers(x, flushers);
    }
    if (count == 0) {
        // No writer thread (none wanted, or none could be had): the
        // decoding thread writes each file itself, as it decodes it.
        open_payload();
        const archive_visitor writer = {name_target, create_target, write_piece, close_target, nullptr, x};
        walk_payload(&writer);
    } else {
        // The writers take the files' first touches of fresh memory (the
        // system's file cache) on other threads; the thread running ahead
        // takes the decoder's.
        open_payload_running_ahead();
        const archive_visitor handing_on = {queue_entry, nullptr, queue_piece, queue_entry_end, claim_piece, x};
        bool whole = try_walk_payload(&handing_on);
        run_ahead_stop();
        finish_writers(x, writers, count, flushers, flusher_count);
        if (!whole) fail_with_message(report_damaged_payload);
    }
    release_payload();
}
