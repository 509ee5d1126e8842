#include "payload/run_ahead_steps.h"

#include <stdint.h>
#include <stdlib.h>

#include "payload/run_ahead.h"

static const size_t page_size = 4096;
// One step of the thread: between steps it looks at the decoder's progress
// again and whether it is to stop.
static const size_t step_size = size_t(1) << 20;
// The decoder writes a little past what it has reported: the block it is
// decoding, what it holds for the reader, and its input buffer, which sits
// in front of the window in the same allocation. The thread keeps clear of
// that much, so that the two rarely meet on a page.
static const size_t decoder_reach = size_t(1) << 20;

// A block of memory the thread faults in front to back, ahead of its user.
struct ahead_block {
    unsigned char* base;
    size_t size;
    size_t done;  // bytes from base already faulted in, or passed by the user
    bool write;   // touched by a write (fresh memory) rather than a read
};

static bool stop_asked;        // atomic
static uint64_t decoded_now;   // atomic: the decoder's output so far
static size_t consumed_now;    // atomic: compressed bytes it has read
static unsigned char* window;  // atomic: the decoder's window, once allocated
static size_t window_size;     // written before window is published
static ahead_block input_block;
static ahead_block window_block;
// The thread's own: how to make a range present, null once refused.
static bool (*present_at_once)(unsigned char* from, size_t n);

void run_ahead_begin(const void* input, size_t size, bool (*make_present)(unsigned char* from, size_t n)) {
    stop_asked = false;
    decoded_now = 0;
    consumed_now = 0;
    window = nullptr;
    window_size = 0;
    present_at_once = make_present;
    input_block = {static_cast<unsigned char*>(const_cast<void*>(input)), size, 0, false};
    window_block = {nullptr, 0, 0, true};
}

// Where the system lets it, the range is made present in one call (as
// beyond a process's small minimum working set on Windows it does not, the
// touches alone do it). Every page is then touched from this thread: on the
// development machine (Wine on a virtual machine) a page the lock made
// present still cost its first access about half of a plain first touch,
// and this takes that off the decoder too. A write touch adds zero
// atomically: it never changes a byte, even one the decoder writes at the
// same moment.
static void fault_in(unsigned char* from, size_t n, bool write) {
    if (present_at_once != nullptr && !present_at_once(from, n)) present_at_once = nullptr;
    unsigned char* end = from + n;
    for (unsigned char* at = from; at < end;
         at = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(at) | (page_size - 1)) + 1)) {
        if (write)
            __atomic_fetch_add(at, static_cast<unsigned char>(0), __ATOMIC_RELAXED);
        else
            (void)*static_cast<volatile const unsigned char*>(at);
    }
}

// Faults in the next step of block, from where its user is (position) up to
// run_ahead_lead past it; false when there is nothing to do yet.
static bool step_ahead(ahead_block* block, uint64_t position) {
    uint64_t from = position > block->done ? position : block->done;
    uint64_t to = position + run_ahead_lead;
    if (to > block->size) to = block->size;
    if (from >= to) return false;
    if (to - from > step_size) to = from + step_size;
    fault_in(block->base + from, static_cast<size_t>(to - from), block->write);
    block->done = static_cast<size_t>(to);
    return true;
}

bool run_ahead_step() {
    uint64_t decoded = __atomic_load_n(&decoded_now, __ATOMIC_RELAXED);
    size_t consumed = __atomic_load_n(&consumed_now, __ATOMIC_RELAXED);
    if (window_block.base == nullptr) {
        // Its size is read only once it is published: before, the decoding
        // thread may be writing it.
        window_block.base = __atomic_load_n(&window, __ATOMIC_ACQUIRE);
        if (window_block.base != nullptr) window_block.size = window_size;
    }
    bool stepped = window_block.base != nullptr && step_ahead(&window_block, decoded + decoder_reach);
    // Ahead by the whole lead in both: the decoder is the slower one.
    return step_ahead(&input_block, consumed) || stepped;
}

bool run_ahead_stop_asked() { return __atomic_load_n(&stop_asked, __ATOMIC_ACQUIRE); }

void run_ahead_ask_stop() { __atomic_store_n(&stop_asked, true, __ATOMIC_RELEASE); }

static void* allocate(void*, size_t size) {
    void* block = malloc(size);
    if (block != nullptr && size >= run_ahead_window_least && __atomic_load_n(&window, __ATOMIC_RELAXED) == nullptr) {
        window_size = size;
        __atomic_store_n(&window, static_cast<unsigned char*>(block), __ATOMIC_RELEASE);
    }
    return block;
}

static void release(void*, void* block) {
    if (block != nullptr && block == __atomic_load_n(&window, __ATOMIC_RELAXED)) run_ahead_stop();
    free(block);
}

static const ZSTD_customMem window_handing = {allocate, release, nullptr};

const ZSTD_customMem* run_ahead_memory() { return &window_handing; }

void run_ahead_progress(uint64_t decoded, size_t consumed) {
    __atomic_store_n(&decoded_now, decoded, __ATOMIC_RELAXED);
    __atomic_store_n(&consumed_now, consumed, __ATOMIC_RELAXED);
}
