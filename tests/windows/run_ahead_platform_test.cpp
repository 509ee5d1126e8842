// The thread that faults in memory ahead of the decoder (payload/run_ahead.h)
// on the platform: it faults in what lies ahead and no more than its lead,
// never changes a byte the decoder wrote, and has stopped before the window
// it touches is freed.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>
#include <stdio.h>

#include "payload/run_ahead.h"

namespace {

const size_t mib = size_t(1) << 20;
const size_t input_size = 64 * mib;
const size_t window_size = (size_t(1) << 27) + 256 * 1024;

bool resident(const void* address) {
    PSAPI_WORKING_SET_EX_INFORMATION info = {};
    info.VirtualAddress = const_cast<void*>(address);
    return QueryWorkingSetEx(GetCurrentProcess(), &info, sizeof info) && info.VirtualAttributes.Valid;
}

bool becomes_resident(const void* address) {
    for (int i = 0; i < 500; ++i) {
        if (resident(address)) return true;
        Sleep(10);
    }
    return false;
}

unsigned char pattern(size_t at) { return static_cast<unsigned char>((at * 2654435761u) >> 13); }

// The compressed bytes: fresh pages of their own, so that what is resident
// is what the thread read.
unsigned char* fresh_input() {
    return static_cast<unsigned char*>(VirtualAlloc(nullptr, input_size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

TEST(RunAhead, FaultsInWithinItsLeadAndKeepsEveryByte) {
    unsigned char* input = fresh_input();
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(run_ahead_start(input, input_size));
    const ZSTD_customMem* memory = run_ahead_memory();
    unsigned char* window = static_cast<unsigned char*>(memory->customAlloc(memory->opaque, window_size));
    ASSERT_NE(window, nullptr);
    run_ahead_progress(0, 0);

    // Ahead of a decoder that has not started: the lead's first pages, in
    // both, and nothing far beyond it.
    EXPECT_TRUE(becomes_resident(input + run_ahead_lead - mib));
    EXPECT_TRUE(becomes_resident(window + run_ahead_lead - mib));
    Sleep(100);
    EXPECT_FALSE(resident(input + 2 * run_ahead_lead + mib));
    EXPECT_FALSE(resident(window + 2 * run_ahead_lead + mib));

    // A decoder that reports less than it has written, so that the thread
    // touches pages that already hold its bytes, and some it is writing.
    for (size_t at = 0; at < window_size; ++at) {
        window[at] = pattern(at);
        if (at % (256 * 1024) == 0) run_ahead_progress(at > 2 * mib ? at - 2 * mib : 0, at / 2 % input_size);
    }
    run_ahead_progress(window_size, input_size);
    EXPECT_TRUE(becomes_resident(input + input_size - 1));
    run_ahead_stop();
    size_t changed = 0;
    for (size_t at = 0; at < window_size; ++at) changed += window[at] != pattern(at);
    EXPECT_EQ(changed, 0u);

    memory->customFree(memory->opaque, window);
    run_ahead_stop();  // nothing left to stop
    VirtualFree(input, 0, MEM_RELEASE);
}

LONG WINAPI exit_on_crash(EXCEPTION_POINTERS* exception) {
    fprintf(stderr, "exception %08lx on a thread\n", exception->ExceptionRecord->ExceptionCode);
    ExitProcess(3);
}

// The decoder frees its window when it is done with it, whatever the thread
// is doing: a touch after the free ends this program (at once, instead of
// the system's crash dialog).
TEST(RunAhead, FreeingTheWindowStopsTheThreadFirst) {
    SetUnhandledExceptionFilter(exit_on_crash);
    unsigned char* input = fresh_input();
    ASSERT_NE(input, nullptr);
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(run_ahead_start(input, input_size));
        const ZSTD_customMem* memory = run_ahead_memory();
        void* window = memory->customAlloc(memory->opaque, window_size);
        ASSERT_NE(window, nullptr);
        run_ahead_progress(0, 0);
        Sleep(round % 3);
        memory->customFree(memory->opaque, window);
    }
    Sleep(50);
    VirtualFree(input, 0, MEM_RELEASE);
}

}  // namespace
