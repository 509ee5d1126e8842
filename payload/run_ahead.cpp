#include "payload/run_ahead.h"

#include <windows.h>

#include <stdlib.h>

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

static HANDLE thread;
static bool stop_asked;        // atomic
static uint64_t decoded_now;   // atomic: the decoder's output so far
static size_t consumed_now;    // atomic: compressed bytes it has read
static unsigned char* window;  // atomic: the decoder's window, once allocated
static size_t window_size;     // written before window is published
static ahead_block input_block;
static ahead_block window_block;
static bool lock_refused;  // the thread's own: once refused, not asked again

// Locking a range makes its pages present in one call where the system lets
// it (the pages are unlocked at once; where the lock is refused, as beyond
// a process's small minimum working set on Windows, the touches alone do
// it). Every page is then touched from this thread: on the development
// machine (Wine on a virtual machine) a page the lock made present still
// cost its first access about half of a plain first touch, and this takes
// that off the decoder too. A write touch adds zero atomically: it never
// changes a byte, even one the decoder writes at the same moment.
static void fault_in(unsigned char* from, size_t n, bool write) {
    if (!lock_refused) {
        if (VirtualLock(from, n))
            VirtualUnlock(from, n);
        else
            lock_refused = true;
    }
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

static DWORD WINAPI run_ahead_main(void*) {
    while (!__atomic_load_n(&stop_asked, __ATOMIC_ACQUIRE)) {
        uint64_t decoded = __atomic_load_n(&decoded_now, __ATOMIC_RELAXED);
        size_t consumed = __atomic_load_n(&consumed_now, __ATOMIC_RELAXED);
        if (window_block.base == nullptr) {
            window_block.base = __atomic_load_n(&window, __ATOMIC_ACQUIRE);
            window_block.size = window_size;
        }
        bool stepped = window_block.base != nullptr && step_ahead(&window_block, decoded + decoder_reach);
        stepped = step_ahead(&input_block, consumed) || stepped;
        // Ahead by the whole lead in both: the decoder is the slower one.
        if (!stepped) Sleep(1);
    }
    return 0;
}

bool run_ahead_start(const void* input, size_t size) {
    stop_asked = false;
    decoded_now = 0;
    consumed_now = 0;
    window = nullptr;
    window_size = 0;
    lock_refused = false;
    input_block = {static_cast<unsigned char*>(const_cast<void*>(input)), size, 0, false};
    window_block = {nullptr, 0, 0, true};
    thread = CreateThread(nullptr, 0, run_ahead_main, nullptr, 0, nullptr);
    return thread != nullptr;
}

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

void run_ahead_stop() {
    if (thread == nullptr) return;
    __atomic_store_n(&stop_asked, true, __ATOMIC_RELEASE);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    thread = nullptr;
}
