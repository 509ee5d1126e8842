/*
 * Implements the queue with one lock and four conditions: each operation takes the lock, updates
 * counters or lists, wakes, where needed, the condition whose waiters may now go on, and releases
 * it. Files live in a ring of slots indexed by entry % slot_count, with published, taken and turn
 * counting entries through it; a slot is reused only once its done is set. Contents are singly
 * linked lists threaded through next_piece, one free list and one per file, so moving a piece
 * never copies its bytes. A failure is a single failed_entry kept at the lowest failing entry,
 * which the waits in queue_begin_file, queue_claim_piece, queue_wait_turn and queue_next_piece
 * check.
 */
#include "payload/write_queue.h"

#include <stdlib.h>
#include <string.h>

// Ends a piece list and marks that no piece is held.
enum : uint32_t { no_piece = UINT32_MAX };

bool queue_open(write_queue* q, uint32_t slot_count, uint32_t piece_count, size_t piece_size) {
    // Zeroing first lets queue_free clean up after a partial allocation: it frees only null
    // pointers besides what did allocate, and slot_count stays 0, so the sync objects, not yet
    // initialised, are not destroyed.
    memset(q, 0, sizeof *q);
    q->slots = static_cast<queued_file*>(calloc(slot_count, sizeof(queued_file)));
    q->pieces = static_cast<unsigned char*>(malloc(piece_count * piece_size));
    q->next_piece = static_cast<uint32_t*>(calloc(piece_count, sizeof(uint32_t)));
    q->piece_length = static_cast<size_t*>(calloc(piece_count, sizeof(size_t)));
    q->flush_ring = static_cast<uint32_t*>(calloc(slot_count, sizeof(uint32_t)));
    if (q->slots == nullptr || q->pieces == nullptr || q->next_piece == nullptr || q->piece_length == nullptr ||
        q->flush_ring == nullptr) {
        queue_free(q);
        return false;
    }
    q->slot_count = slot_count;
    q->piece_count = piece_count;
    q->piece_size = piece_size;
    // Slots start done, so the first slot_count publications never wait for room.
    for (uint32_t i = 0; i < slot_count; ++i) q->slots[i].done = true;
    // Chains every piece into the free list; with piece_count 3: 0 to 1, 1 to 2, 2 to no_piece,
    // and the head free_pieces is 0.
    for (uint32_t i = 0; i < piece_count; ++i) q->next_piece[i] = i + 1 < piece_count ? i + 1 : no_piece;
    q->free_pieces = 0;
    q->held_piece = no_piece;
    q->failed_entry = no_failed_entry;
    sync_init(&q->lock);
    sync_init(&q->room);
    sync_init(&q->files);
    sync_init(&q->contents);
    sync_init(&q->flushes);
    return true;
}

void queue_free(write_queue* q) {
    // slot_count is nonzero only after a successful open, the only case in which the sync objects
    // were initialised.
    if (q->slot_count != 0) {
        sync_destroy(&q->flushes);
        sync_destroy(&q->contents);
        sync_destroy(&q->files);
        sync_destroy(&q->room);
        sync_destroy(&q->lock);
    }
    free(q->flush_ring);
    free(q->piece_length);
    free(q->next_piece);
    free(q->pieces);
    free(q->slots);
    memset(q, 0, sizeof *q);
}

// Callers hold the lock in everything below.

static bool failed(const write_queue* q) {
    return q->failed_entry != no_failed_entry;
}

// Pushes the piece onto the front of the free list, so the most recently returned piece is claimed
// next.
static void put_back(write_queue* q, uint32_t piece) {
    q->next_piece[piece] = q->free_pieces;
    q->free_pieces = piece;
}

static queued_file* current_file(write_queue* q) {
    // The current file is the last one published, so this needs published of at least 1.
    return &q->slots[(q->published - 1) % q->slot_count];
}

bool queue_begin_file(write_queue* q, const unit16* name) {
    sync_acquire(&q->lock);
    // Entry e uses slot e % slot_count; with 4 slots, entry 5 takes slot 1 and waits until entry 1
    // is done.
    queued_file* file = &q->slots[q->published % q->slot_count];
    while (!file->done && !failed(q)) sync_wait(&q->room, &q->lock);
    bool go_on = !failed(q);
    if (go_on) {
        file->entry = q->published++;
        copy_bounded(file->name, name, entry_name_capacity);
        file->first_piece = no_piece;
        file->last_piece = no_piece;
        file->ended = false;
        file->created = false;
        file->done = false;
        file->open_file = nullptr;
        // Wakes a writer waiting in queue_take_file.
        sync_wake_all(&q->files);
    }
    sync_release(&q->lock);
    return go_on;
}

unsigned char* queue_claim_piece(write_queue* q) {
    sync_acquire(&q->lock);
    while (q->free_pieces == no_piece && !failed(q)) sync_wait(&q->room, &q->lock);
    unsigned char* bytes = nullptr;
    if (!failed(q)) {
        // Pops the head of the free list; recording it as held lets queue_close return it if it is
        // never added.
        q->held_piece = q->free_pieces;
        q->free_pieces = q->next_piece[q->held_piece];
        bytes = q->pieces + q->held_piece * q->piece_size;
    }
    sync_release(&q->lock);
    return bytes;
}

void queue_add_piece(write_queue* q, size_t n) {
    sync_acquire(&q->lock);
    uint32_t piece = q->held_piece;
    q->held_piece = no_piece;
    queued_file* file = current_file(q);
    // no_failed_entry is the largest uint64_t, so without a failure this test is false for every
    // entry.
    if (q->failed_entry <= file->entry) {
        // Given up already: its writer takes no more pieces.
        put_back(q, piece);
    } else {
        q->piece_length[piece] = n;
        // Appends the piece at the tail of the file's list, or makes it the whole list when the
        // list is empty.
        q->next_piece[piece] = no_piece;
        if (file->last_piece == no_piece) {
            file->first_piece = piece;
        } else {
            q->next_piece[file->last_piece] = piece;
        }
        file->last_piece = piece;
        sync_wake_all(&q->contents);
    }
    sync_release(&q->lock);
}

void queue_end_file(write_queue* q) {
    sync_acquire(&q->lock);
    current_file(q)->ended = true;
    sync_wake_all(&q->contents);
    sync_release(&q->lock);
}

void queue_close(write_queue* q) {
    sync_acquire(&q->lock);
    q->closed = true;
    // A piece claimed but never added goes back to the pool.
    if (q->held_piece != no_piece) put_back(q, q->held_piece);
    q->held_piece = no_piece;
    sync_wake_all(&q->files);
    sync_wake_all(&q->contents);
    sync_release(&q->lock);
}

queued_file* queue_take_file(write_queue* q) {
    sync_acquire(&q->lock);
    while (q->taken == q->published && !q->closed) sync_wait(&q->files, &q->lock);
    queued_file* file = nullptr;
    // After closing, files still published but untaken are handed out before null is returned.
    if (q->taken < q->published) file = &q->slots[q->taken++ % q->slot_count];
    sync_release(&q->lock);
    return file;
}

bool queue_wait_turn(write_queue* q, const queued_file* file) {
    sync_acquire(&q->lock);
    while (q->turn != file->entry && q->failed_entry > file->entry) sync_wait(&q->files, &q->lock);
    bool create = q->failed_entry > file->entry;
    sync_release(&q->lock);
    return create;
}

void queue_pass_turn(write_queue* q) {
    sync_acquire(&q->lock);
    ++q->turn;
    sync_wake_all(&q->files);
    sync_release(&q->lock);
}

void queue_mark_created(write_queue* q, queued_file* file) {
    sync_acquire(&q->lock);
    file->created = true;
    sync_release(&q->lock);
}

piece_result queue_next_piece(write_queue* q, queued_file* file, const unsigned char** bytes, size_t* n) {
    sync_acquire(&q->lock);
    piece_result result;
    for (;;) {
        if (q->failed_entry <= file->entry) {
            // A given-up file returns every queued piece to the pool and wakes the decoding
            // thread, which may be waiting for one.
            for (uint32_t piece = file->first_piece; piece != no_piece;) {
                uint32_t next = q->next_piece[piece];
                put_back(q, piece);
                piece = next;
            }
            file->first_piece = no_piece;
            file->last_piece = no_piece;
            sync_wake_all(&q->room);
            result = file_given_up;
            break;
        }
        uint32_t piece = file->first_piece;
        if (piece != no_piece) {
            file->first_piece = q->next_piece[piece];
            // Resetting last_piece when the list empties lets the next queue_add_piece start it
            // again at first_piece.
            if (file->first_piece == no_piece) file->last_piece = no_piece;
            *bytes = q->pieces + piece * q->piece_size;
            *n = q->piece_length[piece];
            result = piece_ready;
            break;
        }
        // Queued pieces are drained before ended or closed is looked at, so a closed queue still
        // delivers what it holds.
        if (file->ended || q->closed) {
            result = file->ended ? contents_whole : contents_cut;
            break;
        }
        sync_wait(&q->contents, &q->lock);
    }
    sync_release(&q->lock);
    return result;
}

void queue_release_piece(write_queue* q, const unsigned char* bytes) {
    sync_acquire(&q->lock);
    // The index comes from the offset: with piece_size 65536, bytes at pieces + 131072 is piece 2.
    put_back(q, static_cast<uint32_t>((bytes - q->pieces) / q->piece_size));
    sync_wake_all(&q->room);
    sync_release(&q->lock);
}

void queue_fail(write_queue* q, const queued_file* file, write_failure failure) {
    sync_acquire(&q->lock);
    // Only an earlier entry replaces the recorded failure: after entry 7 fails, entry 3 replaces
    // it, and a later failure of entry 5 is ignored.
    if (file->entry < q->failed_entry) {
        q->failed_entry = file->entry;
        q->failure = failure;
        copy_bounded(q->failed_name, file->name, entry_name_capacity);
        // Wakes every kind of waiter so each rechecks the failure.
        sync_wake_all(&q->room);
        sync_wake_all(&q->files);
        sync_wake_all(&q->contents);
    }
    sync_release(&q->lock);
}

void queue_finish_file(write_queue* q, queued_file* file) {
    sync_acquire(&q->lock);
    file->done = true;
    // The slot may now take another file, so the decoding thread, waiting in queue_begin_file, is
    // woken.
    sync_wake_all(&q->room);
    sync_release(&q->lock);
}

void queue_start_flushing(write_queue* q) {
    sync_acquire(&q->lock);
    q->flushers = true;
    sync_release(&q->lock);
}

bool queue_flushes_elsewhere(write_queue* q) {
    sync_acquire(&q->lock);
    bool flushers = q->flushers;
    sync_release(&q->lock);
    return flushers;
}

// The ring never overflows: each file in it holds a slot of its own.
void queue_hand_to_flusher(write_queue* q, queued_file* file, void* open_file) {
    sync_acquire(&q->lock);
    file->open_file = open_file;
    // Appends at the ring's tail, flush_count places after flush_first, wrapping at slot_count;
    // the slot's index is stored, not the entry.
    q->flush_ring[(q->flush_first + q->flush_count++) % q->slot_count] = static_cast<uint32_t>(file - q->slots);
    sync_wake_all(&q->flushes);
    sync_release(&q->lock);
}

bool queue_take_flush(write_queue* q, queued_file** file, void** open_file) {
    sync_acquire(&q->lock);
    while (q->flush_count == 0 && !q->flushing_closed) sync_wait(&q->flushes, &q->lock);
    bool any = q->flush_count != 0;
    if (any) {
        *file = &q->slots[q->flush_ring[q->flush_first]];
        *open_file = (*file)->open_file;
        (*file)->open_file = nullptr;
        // Advances the head, wrapping at slot_count.
        q->flush_first = (q->flush_first + 1) % q->slot_count;
        --q->flush_count;
    }
    sync_release(&q->lock);
    return any;
}

void queue_close_flushing(write_queue* q) {
    sync_acquire(&q->lock);
    q->flushing_closed = true;
    sync_wake_all(&q->flushes);
    sync_release(&q->lock);
}

bool queue_first_failure(write_queue* q, write_failure* failure, unit16* name) {
    sync_acquire(&q->lock);
    bool any = failed(q);
    if (any) {
        *failure = q->failure;
        copy_bounded(name, q->failed_name, entry_name_capacity);
    }
    sync_release(&q->lock);
    return any;
}

void queue_visit_created_after_failure(write_queue* q, void (*visit)(void* context, const unit16* name),
                                       void* context) {
    sync_acquire(&q->lock);
    // Both counters are read under the lock before the walk.
    uint64_t failed_entry = q->failed_entry, end = q->published;
    sync_release(&q->lock);
    if (failed_entry == no_failed_entry) return;
    for (uint64_t entry = failed_entry + 1; entry < end; ++entry) {
        const queued_file* file = &q->slots[entry % q->slot_count];
        // A slot holding some other entry is skipped; only files whose creation was marked are
        // visited.
        if (file->entry == entry && file->created) visit(context, file->name);
    }
}
