#include "payload/queued_writer.h"

// One file, from its turn to its close, or to its hand-over to the
// flushers; true when it was handed over (its flusher finishes it).
static bool write_queued_file(write_queue* q, queued_file* file, const file_operations* files) {
    void* handle = nullptr;
    write_failure failure;
    bool turn = queue_wait_turn(q, file);
    if (turn) {
        if (files->begin_work != nullptr) files->begin_work(files->context);
        handle = files->create(files->context, file->name, &failure);
        // Known before the next file's turn, so that no later file is made
        // after one that failed, as with a single writer.
        if (handle == nullptr) queue_fail(q, file, failure);
        else queue_mark_created(q, file);
        queue_pass_turn(q);
    }
    const unsigned char* bytes = nullptr;
    size_t n = 0;
    piece_result result;
    while ((result = queue_next_piece(q, file, &bytes, &n)) == piece_ready) {
        if (!files->write(files->context, handle, bytes, n, &failure)) queue_fail(q, file, failure);
        queue_release_piece(q, bytes);
    }
    bool flush = result == contents_whole && files->durable;
    bool handed = handle != nullptr && flush && queue_flushes_elsewhere(q);
    if (handed) queue_hand_to_flusher(q, file, handle);
    else if (handle != nullptr && !files->close(files->context, handle, flush, &failure)) queue_fail(q, file, failure);
    if (turn && files->end_work != nullptr) files->end_work(files->context);
    return handed;
}

void write_queued_files(write_queue* q, const file_operations* files) {
    while (queued_file* file = queue_take_file(q)) {
        if (!write_queued_file(q, file, files)) queue_finish_file(q, file);
    }
}

void flush_queued_files(write_queue* q, const file_operations* files) {
    queued_file* file = nullptr;
    void* handle = nullptr;
    while (queue_take_flush(q, &file, &handle)) {
        write_failure failure;
        if (files->begin_work != nullptr) files->begin_work(files->context);
        if (!files->close(files->context, handle, true, &failure)) queue_fail(q, file, failure);
        if (files->end_work != nullptr) files->end_work(files->context);
        queue_finish_file(q, file);
    }
}

static void remove_one(void* files, const unit16* name) {
    const file_operations* f = static_cast<const file_operations*>(files);
    f->remove(f->context, name);
}

void remove_files_after_failure(write_queue* q, const file_operations* files) {
    queue_visit_created_after_failure(q, remove_one, const_cast<file_operations*>(files));
}
