#include "folders/background_work.h"

#include <stdlib.h>
#include <string.h>
#include <windows.h>

struct background_work {
    void (*work)(void* context, void* stop);
    HANDLE stop;
    HANDLE thread;
    DWORD delay_ms;
    void* context;  // the caller's context, copied
};

static DWORD WINAPI work_main(void* parameter) {
    auto* w = static_cast<background_work*>(parameter);
    // Background mode lowers the thread's I/O and memory priority as well;
    // where the system refuses it (Wine does, error 87), the lowest CPU
    // priority is the next best thing.
    if (!SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN))
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    WaitForSingleObject(w->stop, w->delay_ms);
    w->work(w->context, w->stop);
    return 0;
}

background_work* start_background_work(void (*work)(void* context, void* stop), const void* context, size_t size,
                                       unsigned long delay_ms) {
    auto* w = static_cast<background_work*>(calloc(1, sizeof(background_work)));
    void* copy = malloc(size);
    if (w == nullptr || copy == nullptr) {
        free(w);
        free(copy);
        return nullptr;
    }
    w->work = work;
    w->delay_ms = delay_ms;
    w->context = memcpy(copy, context, size);
    w->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (w->stop != nullptr) w->thread = CreateThread(nullptr, 0, work_main, w, 0, nullptr);
    if (w->thread != nullptr) return w;
    if (w->stop != nullptr) CloseHandle(w->stop);
    free(copy);
    free(w);
    return nullptr;
}

// The work's memory is never freed: a work still running past the wait
// keeps using it until the process ends.
void stop_background_work(background_work* work, unsigned long wait_ms) {
    if (work == nullptr) return;
    SetEvent(work->stop);
    WaitForSingleObject(work->thread, wait_ms);
    CloseHandle(work->thread);
}

bool background_work_stopping(void* stop) {
    return WaitForSingleObject(stop, 0) != WAIT_TIMEOUT;
}
