// The bounded queue between the thread that decodes the payload and the
// threads that write its files: the files in archive order, each with its
// contents in pieces taken from one fixed pool, so that the memory an
// extraction holds is bounded whatever the archive holds. Pure logic over
// base/thread_sync.h: no Windows call, so that it builds natively for the
// unit tests and the sanitizers.
//
// Who does what:
// - the decoding thread (one) publishes each file (queue_begin_file), claims
//   a free piece, decodes into it and hands it over (queue_claim_piece,
//   queue_add_piece), ends the file (queue_end_file), and closes the queue
//   once the walk is over (queue_close);
// - each writer (the loop of payload/queued_writer.h) takes the next file
//   in archive order (queue_take_file), creates it in its turn
//   (queue_wait_turn, queue_mark_created, queue_pass_turn: files are
//   created in archive order, so parents come before children and a name
//   that another entry already took is found on the later entry, as a
//   single writer would find it), writes its pieces as they come
//   (queue_next_piece, queue_release_piece) and finishes it
//   (queue_finish_file);
// - a writer that fails records it (queue_fail). From then on the decoding
//   thread is told to stop, files after the failed one are given up, and
//   files before it are written to their end, so that the failure reported
//   (queue_first_failure, once every writer has returned) is the first one
//   in archive order, and the files created after it can be taken away
//   again (queue_visit_created_after_failure). Nobody waits for a writer
//   that has failed;
// - in a durable extraction with flusher threads, a writer hands each whole
//   file, still open, to them (queue_hand_to_flusher) and goes on to its
//   next file; a flusher flushes it to the disk and closes it
//   (queue_take_flush), recording a failure as a writer would, and only
//   then finishes it, so the file keeps its slot until it is durable.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "base/reports.h"
#include "base/text16.h"
#include "base/thread_sync.h"
#include "payload/entry_name.h"

// A file on its way to the disk.
struct queued_file {
    uint64_t entry;                    // its place in archive order, from 0
    unit16 name[entry_name_capacity];  // the entry's name
    uint32_t first_piece;              // contents handed over and not yet taken: a list through the pool
    uint32_t last_piece;
    bool ended;    // every piece has been handed over
    bool created;  // its writer created the file
    bool done;     // its writer (or flusher) is through with it: the slot may take another file
    void* open_file;  // handed to the flushers, still open
};

// Why a file could not be written: what its report needs besides the
// file's name.
struct write_failure {
    report which;        // report_open_failed or report_unpack_failed
    unsigned long code;  // the system's error code, for report_unpack_failed
};

struct write_queue {
    sync_lock lock;
    sync_condition room;      // the decoding thread waits here for a free slot or piece
    sync_condition files;     // writers wait here for a file, or for their turn to create it
    sync_condition contents;  // writers wait here for their file's next piece
    sync_condition flushes;   // flushers wait here for a file to flush
    queued_file* slots;
    uint32_t slot_count;
    unsigned char* pieces;
    uint32_t piece_count;
    size_t piece_size;
    uint32_t* next_piece;   // per piece: the next one in its list
    size_t* piece_length;   // per piece: the bytes it holds
    uint32_t free_pieces;   // the list of pieces nobody holds
    uint32_t held_piece;    // claimed by the decoding thread, not yet handed over
    uint64_t published;     // files published so far
    uint64_t taken;         // files taken by writers so far
    uint64_t turn;          // the file whose creation comes next
    bool closed;            // no more files or pieces will come
    uint32_t* flush_ring;   // slots of the files handed to the flushers, oldest first
    uint32_t flush_first;
    uint32_t flush_count;
    bool flushers;          // whole files of a durable extraction go to the flushers
    bool flushing_closed;   // no more files will be handed to them
    uint64_t failed_entry;  // the earliest file that failed, or no_failed_entry
    write_failure failure;
    unit16 failed_name[entry_name_capacity];
};

enum : uint64_t { no_failed_entry = UINT64_MAX };

// Allocates slot_count file slots and piece_count pieces of piece_size
// bytes (all > 0): slot_count * sizeof(queued_file) + piece_count *
// piece_size bytes and a little more, never more afterwards. False, with
// nothing allocated, when the memory isn't there.
bool queue_open(write_queue* q, uint32_t slot_count, uint32_t piece_count, size_t piece_size);

// Frees what queue_open allocated; needs every writer returned.
void queue_free(write_queue* q);

// --- the decoding thread ----------------------------------------------------

// Publishes the next file, waiting for a free slot. False, with nothing
// published, once a writer has failed: the walk should stop.
bool queue_begin_file(write_queue* q, const unit16* name);

// Waits for a free piece and returns it (piece_size bytes), the decoding
// thread's until queue_add_piece; null once a writer has failed.
unsigned char* queue_claim_piece(write_queue* q);

// Hands the claimed piece, holding n bytes of the current file's contents,
// to the file's writer.
void queue_add_piece(write_queue* q, size_t n);

// After the current file's last piece.
void queue_end_file(write_queue* q);

// No more files or pieces: writers finish the files they have, and a file
// whose contents the walk stopped inside ends where they stop.
void queue_close(write_queue* q);

// --- the writers ------------------------------------------------------------

// Waits for the next file in archive order that no writer has taken; null
// once the queue is closed and every file taken.
queued_file* queue_take_file(write_queue* q);

// Waits until every earlier file has been created. True when file is to be
// created now, its writer then calling queue_pass_turn once it has tried;
// false when it is to be given up instead (an earlier file failed).
bool queue_wait_turn(write_queue* q, const queued_file* file);
void queue_pass_turn(write_queue* q);

// In its turn, before passing it on: file was created (so that a failed
// extraction can take it away again, queue_visit_created_after_failure).
void queue_mark_created(write_queue* q, queued_file* file);

enum piece_result {
    piece_ready,     // *bytes and *n hold the next piece
    contents_whole,  // every piece has been written
    contents_cut,    // the queue closed before the file ended (the walk stopped inside it)
    file_given_up,   // this file or an earlier one failed: its pieces are back in the pool
};

// Waits for file's next piece; a piece_ready piece goes back with
// queue_release_piece once written.
piece_result queue_next_piece(write_queue* q, queued_file* file, const unsigned char** bytes, size_t* n);
void queue_release_piece(write_queue* q, const unsigned char* bytes);

// Records that file failed, when no earlier file has; the decoding thread
// stops, and later files are given up.
void queue_fail(write_queue* q, const queued_file* file, write_failure failure);

// The writer is through with file.
void queue_finish_file(write_queue* q, queued_file* file);

// --- flushers -----------------------------------------------------------------

// Before the first file is written: whole files are handed to flusher
// threads from now on (queue_flushes_elsewhere), of which one at least is
// running.
void queue_start_flushing(write_queue* q);
bool queue_flushes_elsewhere(write_queue* q);

// A writer, once file's contents are whole: hands file, still open as
// open_file, to the flushers. The writer doesn't finish it: its flusher does.
void queue_hand_to_flusher(write_queue* q, queued_file* file, void* open_file);

// Waits for the next file handed over, oldest first; false once the
// flushing is closed and every file taken.
bool queue_take_flush(write_queue* q, queued_file** file, void** open_file);

// Once every writer has returned: no more files are handed over.
void queue_close_flushing(write_queue* q);

// --- afterwards -------------------------------------------------------------

// Once every writer has returned: true with the first failure in archive
// order and its entry's name (entry_name_capacity units), false when none
// failed.
bool queue_first_failure(write_queue* q, write_failure* failure, unit16* name);

// Once every writer has returned: visit(context, name) for each file that
// was created after the first failure in archive order, in archive order;
// nothing when none failed. (Their slots are still theirs: no file after
// the failed one's slot could be published while it was in use.)
void queue_visit_created_after_failure(write_queue* q, void (*visit)(void* context, const unit16* name),
                                       void* context);
