// A thread that runs ahead of the decoding thread and faults in the memory
// it is about to touch: the payload's compressed bytes it reads next and the
// decoder's window it writes next. A first touch of a page costs the
// toucher a page fault (and, on a virtual machine, often the host's fault
// behind it); here it is paid on another core while the decoding thread
// decodes, instead of on the decoding thread in the middle of it.
//
// The thread never changes a byte: it reads the payload's pages, and
// touches the window's pages with an atomic add of zero, so whichever of
// the two threads gets to a byte first, the decoder's bytes stand. It stays
// at most a bounded distance ahead (run_ahead_lead), so a small payload's
// start touches little more than the decoder would have.
//
// Its steps are logic free of Windows calls (payload/run_ahead_steps.h),
// which payload/run_ahead.cpp runs on a thread of Windows'.
//
// Used by unpack_payload alone, around its walk: run_ahead_start, the
// decoder opened with run_ahead_memory, run_ahead_progress from the
// decoding thread as it goes, run_ahead_stop once the walk is over (the
// window's release stops it too, so nothing is touched after it is freed).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "payload/stream_reader.h"

enum : size_t {
    // How far ahead of the decoding thread the pages are faulted in: a few
    // tens of milliseconds of first touches.
    run_ahead_lead = size_t(16) << 20,
    // An allocation at least this large is the decoder's window.
    run_ahead_window_least = size_t(16) << 20,
};

// Starts the thread for the size compressed bytes at input; false when no
// thread could be started (decoding goes on without it).
bool run_ahead_start(const void* input, size_t size);

// The decoder's allocator while the thread runs: it hands the window to the
// thread; everything else is plain malloc and free.
const ZSTD_customMem* run_ahead_memory();

// From the decoding thread: decoded bytes handed out so far, and compressed
// bytes consumed. Two relaxed stores: cheap enough for every piece.
void run_ahead_progress(uint64_t decoded, size_t consumed);

// Stops the thread and waits for it; nothing when none runs.
void run_ahead_stop();
