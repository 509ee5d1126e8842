// The thread running ahead of the decoder, its logic as it ships
// (payload/run_ahead_steps.h) on a thread of the test's own, beside a
// decoder of the test's own that writes the window while the thread
// touches it: the thread never changes a byte the decoder wrote. Run
// natively under ThreadSanitizer too (scripts/sanitize.sh), where a plain
// write in place of the thread's atomic touch is a race with the decoder's
// stores. The decoder stands in with relaxed atomic stores: the real one
// writes plainly, which the processor orders against the thread's locked
// add of zero on its own, but the sanitizer would take for a race.
// The platform's side (the locking of ranges, the residence of pages) is
// tested on Windows, tests/windows/run_ahead_platform_test.cpp.
#include <stdint.h>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "payload/run_ahead.h"
#include "payload/run_ahead_steps.h"

namespace {

const size_t mib = size_t(1) << 20;
std::thread* ahead;

uint64_t word_at(size_t at) { return (at * 0x9E3779B97F4A7C15ull) ^ 0x5555555555555555ull; }

}  // namespace

// The thread as payload/run_ahead.cpp runs it, on a thread of the test's.
bool run_ahead_start(const void* input, size_t size) {
    run_ahead_begin(input, size, nullptr);
    ahead = new std::thread([] {
        while (!run_ahead_stop_asked()) {
            if (!run_ahead_step()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    return true;
}

void run_ahead_stop() {
    if (ahead == nullptr) return;
    run_ahead_ask_stop();
    ahead->join();
    delete ahead;
    ahead = nullptr;
}

TEST(run_ahead, touches_the_window_beside_the_decoder_and_keeps_every_byte) {
    std::vector<unsigned char> input(8 * mib, 7);
    ASSERT_TRUE(run_ahead_start(input.data(), input.size()));
    const ZSTD_customMem* memory = run_ahead_memory();
    const size_t window_size = run_ahead_window_least + 4 * mib;
    auto* window = static_cast<unsigned char*>(memory->customAlloc(memory->opaque, window_size));
    ASSERT_NE(window, nullptr);
    // Allocations smaller than a window are not the window.
    void* small = memory->customAlloc(memory->opaque, 1000);
    ASSERT_NE(small, nullptr);
    memory->customFree(memory->opaque, small);
    // The thread gets ahead of a decoder that has not started...
    run_ahead_progress(0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // ...and then the decoder writes, reporting less than it has written,
    // so that the thread touches pages that already hold its bytes and
    // pages it is writing.
    for (size_t at = 0; at + 8 <= window_size; at += 8) {
        __atomic_store_n(reinterpret_cast<uint64_t*>(window + at), word_at(at), __ATOMIC_RELAXED);
        if (at % (256 * 1024) == 0) run_ahead_progress(at > 2 * mib ? at - 2 * mib : 0, at / 4 % input.size());
    }
    run_ahead_progress(window_size, input.size());
    run_ahead_stop();
    size_t changed = 0;
    for (size_t at = 0; at + 8 <= window_size; at += 8)
        changed += *reinterpret_cast<uint64_t*>(window + at) != word_at(at);
    EXPECT_EQ(changed, 0u) << "words of the window changed by the thread";
    for (unsigned char c : input) ASSERT_EQ(c, 7) << "the input changed";
    // Freeing the window stops the thread first; here it has stopped.
    memory->customFree(memory->opaque, window);
}

// The decoder frees its window while the thread runs: the thread has
// stopped before the memory goes.
TEST(run_ahead, freeing_the_window_stops_the_thread_first) {
    std::vector<unsigned char> input(2 * mib, 1);
    ASSERT_TRUE(run_ahead_start(input.data(), input.size()));
    const ZSTD_customMem* memory = run_ahead_memory();
    void* window = memory->customAlloc(memory->opaque, run_ahead_window_least);
    ASSERT_NE(window, nullptr);
    run_ahead_progress(0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    memory->customFree(memory->opaque, window);
    EXPECT_EQ(ahead, nullptr) << "the thread outlived the window";
    run_ahead_stop();
}
