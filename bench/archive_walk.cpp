/*
 * Runs the launcher's archive walk over an in-memory payload, relaying each entry and content
 * piece to the benchmark's visitor while counting them. visit_entry forwards the name most
 * recently stored by keep_name together with the entry's size, both carried in walk_state.
 */
#include "archive_walk.h"

#include "payload/stream_reader.h"

// One static buffer takes every content piece and is shared by all calls.
static unsigned char piece[archive_piece_size];

// The benchmark's visitor and totals behind the launcher's walk.
struct walk_state {
    const walk_visitor* visitor;
    walk_totals* totals;
    const unit16* name;
};

static bool keep_name(void* context, const unit16* name) {
    static_cast<walk_state*>(context)->name = name;
    return true;
}

static bool visit_entry(void* context, uint64_t size) {
    walk_state* state = static_cast<walk_state*>(context);
    ++state->totals->entries;
    return state->visitor == nullptr || state->visitor->entry(state->visitor->context, state->name, size);
}

static bool visit_piece(void* context, const unsigned char* bytes, size_t n) {
    walk_state* state = static_cast<walk_state*>(context);
    state->totals->content_bytes += n;
    return state->visitor == nullptr || state->visitor->piece(state->visitor->context, bytes, n);
}

bool walk_archive(const payload_file& payload, const walk_visitor* visitor, walk_totals* totals) {
    stream_reader reader;
    // Like open_payload: everything behind the magic, trailer included.
    if (!stream_reader_open(&reader, payload.bytes + payload_magic_size, payload.size - payload_magic_size))
        return false;
    // Totals are reset only after the reader opens, so a failed open leaves them as they were.
    totals->entries = 0;
    totals->content_bytes = 0;
    walk_state state = {visitor, totals, nullptr};
    const archive_visitor walk_visitor = {keep_name, visit_entry, visit_piece, nullptr, nullptr, &state};
    const archive_walk_outcome outcome = archive_walk(&reader, &walk_visitor, piece, sizeof piece);
    stream_reader_close(&reader);
    // Only a walk that reached the archive's end counts; a visitor's stop or a decode failure
    // gives false.
    return outcome.result == archive_walk_end;
}
