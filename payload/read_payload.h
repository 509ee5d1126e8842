// The launcher's payload reader: the archive walk over the frame stored in
// this image, ending the process on any failure.
#pragma once
#include "base/text16.h"
#include "payload/archive_format.h"

// Checks the payload's magic ("Error, couldn't find attached data header."),
// then allocates the decode buffer and the decoder context ("Error,
// couldn't allocate memory.") and points the decoder at the bytes behind
// the magic.
void open_payload();

// open_payload with a thread that faults in, ahead of the decoder, the
// payload's bytes and the decoder's window (payload/run_ahead.h), where the
// thread can be started; share_payload_progress, from the decoding thread,
// tells it how far the decoder has got. The thread ends with the walk's
// run_ahead_stop or, at the latest, with release_payload.
void open_payload_running_ahead();
void share_payload_progress();

// Needs an open payload, read from its start. Walks the archive through
// visitor (archive_walk), contents in pieces of archive_piece_size, and
// returns at the end marker or when a callback stops the walk. Data that
// can't be decoded, a frame cut short, a name that is too long or unsafe,
// and an archive without entries end the process with "Error, couldn't
// decode attached data.".
void walk_payload(const archive_visitor* visitor);

// walk_payload that leaves the report to its caller: false where
// walk_payload would end the process with "Error, couldn't decode attached
// data." (fail_with_message(report_damaged_payload) gives it), so that work
// the walk handed on can end first.
bool try_walk_payload(const archive_visitor* visitor);

// Needs an open payload, read from its start. Reads the first entry's name
// into name (entry_name_capacity units); fails like walk_payload.
void read_first_entry_name(unit16* name);

// Stops the thread running ahead, if any, then frees the decoder context
// and the decode buffer.
void release_payload();
