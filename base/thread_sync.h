// A lock and condition variables for the few places where threads of the
// launcher share work: on Windows a slim reader/writer lock and the system's
// condition variables, natively (unit tests, sanitizers) their POSIX
// counterparts, so that logic built on them stays free of Windows calls.
#pragma once

#if defined(_WIN32)
struct sync_lock {
    void* slot;  // an SRWLOCK
};
struct sync_condition {
    void* slot;  // a CONDITION_VARIABLE
};
#else
#include <pthread.h>
struct sync_lock {
    pthread_mutex_t mutex;
};
struct sync_condition {
    pthread_cond_t condition;
};
#endif

// Ready to use afterwards; neither needs freeing on Windows, and natively
// sync_destroy frees both.
void sync_init(sync_lock* lock);
void sync_init(sync_condition* condition);
void sync_destroy(sync_lock* lock);
void sync_destroy(sync_condition* condition);

void sync_acquire(sync_lock* lock);
void sync_release(sync_lock* lock);

// Needs lock held; releases it while waiting and holds it again on return,
// which may come without a wake: callers wait in a loop over their
// condition.
void sync_wait(sync_condition* condition, sync_lock* lock);
void sync_wake_all(sync_condition* condition);
