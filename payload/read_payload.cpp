/*
 * Every call shares one static stream reader and one static piece buffer, so one payload is read
 * at a time. open_payload or open_payload_running_ahead comes first; walks then go through
 * try_walk_payload, and release_payload ends the run-ahead thread before it closes the reader.
 */
#include "payload/read_payload.h"

#include "base/fatal.h"
#include "base/image_constants.h"
#include "payload/run_ahead.h"
#include "payload/stream_reader.h"

static stream_reader reader;
// One fixed buffer for every piece of contents: no allocation per entry or
// per piece.
static unsigned char piece[archive_piece_size];

static void open_reader(bool running_ahead) {
    if (!payload_has_magic(payload_bytes, payload_length)) fail_with_message(report_no_payload);
    const unsigned char* input = payload_bytes + payload_magic_size;
    size_t size = static_cast<size_t>(payload_length - payload_magic_size);
    // When the run-ahead thread can't be started, memory stays null and the decoder runs without
    // it.
    const ZSTD_customMem* memory = running_ahead && run_ahead_start(input, size) ? run_ahead_memory() : nullptr;
    if (!stream_reader_open(&reader, input, size, memory)) fail_with_message(report_no_memory);
}

void open_payload() { open_reader(false); }

void open_payload_running_ahead() { open_reader(true); }

void share_payload_progress() {
    run_ahead_progress(reader.decoded, reader.input.pos);
}

bool try_walk_payload(const archive_visitor* visitor) {
    archive_walk_outcome outcome = archive_walk(&reader, visitor, piece, sizeof piece);
    // A visitor that returns false, as keep_name_and_stop does, ends the walk as stopped, which
    // counts as success.
    if (outcome.result == archive_walk_stopped) return true;
    // Without entries there is no application to run: the payload counts
    // as damaged.
    return outcome.result == archive_walk_end && outcome.entry != 0;
}

void walk_payload(const archive_visitor* visitor) {
    if (!try_walk_payload(visitor)) fail_with_message(report_damaged_payload);
}

static bool keep_name_and_stop(void* name, const unit16* entry_name) {
    copy_bounded(static_cast<unit16*>(name), entry_name, entry_name_capacity);
    return false;
}

void read_first_entry_name(unit16* name) {
    const archive_visitor first_name = {keep_name_and_stop, nullptr, nullptr, nullptr, nullptr, name};
    walk_payload(&first_name);
}

void release_payload() {
    // The thread is stopped first because it touches the decoder's window, which closing the
    // reader frees.
    run_ahead_stop();
    stream_reader_close(&reader);
}
