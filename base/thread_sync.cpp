/*
 * Maps the lock and condition calls onto Windows slim reader/writer locks and condition variables,
 * or natively onto a pthread mutex and condition, with each call forwarding to one system call. On
 * Windows the pointer-sized slot in each struct is reinterpreted as the system object, so nothing
 * is allocated and destroying does nothing.
 */
#include "base/thread_sync.h"

#if defined(_WIN32)
#include <windows.h>

// Each cast below keeps a system object in the struct's single void* slot; this check stops the
// build if either object were larger than that slot.
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*),
              "one pointer each");

void sync_init(sync_lock* lock) {
    InitializeSRWLock(reinterpret_cast<SRWLOCK*>(&lock->slot));
}

void sync_init(sync_condition* condition) {
    InitializeConditionVariable(reinterpret_cast<CONDITION_VARIABLE*>(&condition->slot));
}

// Slim locks and Windows condition variables hold no resources, so there is nothing to free.
void sync_destroy(sync_lock*) {}
void sync_destroy(sync_condition*) {}

void sync_acquire(sync_lock* lock) {
    AcquireSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&lock->slot));
}

void sync_release(sync_lock* lock) {
    ReleaseSRWLockExclusive(reinterpret_cast<SRWLOCK*>(&lock->slot));
}

void sync_wait(sync_condition* condition, sync_lock* lock) {
    SleepConditionVariableSRW(reinterpret_cast<CONDITION_VARIABLE*>(&condition->slot),
                              reinterpret_cast<SRWLOCK*>(&lock->slot), INFINITE, 0);
}

void sync_wake_all(sync_condition* condition) {
    WakeAllConditionVariable(reinterpret_cast<CONDITION_VARIABLE*>(&condition->slot));
}
#else
void sync_init(sync_lock* lock) {
    pthread_mutex_init(&lock->mutex, nullptr);
}

void sync_init(sync_condition* condition) {
    pthread_cond_init(&condition->condition, nullptr);
}

void sync_destroy(sync_lock* lock) {
    pthread_mutex_destroy(&lock->mutex);
}

void sync_destroy(sync_condition* condition) {
    pthread_cond_destroy(&condition->condition);
}

void sync_acquire(sync_lock* lock) {
    pthread_mutex_lock(&lock->mutex);
}

void sync_release(sync_lock* lock) {
    pthread_mutex_unlock(&lock->mutex);
}

void sync_wait(sync_condition* condition, sync_lock* lock) {
    pthread_cond_wait(&condition->condition, &lock->mutex);
}

void sync_wake_all(sync_condition* condition) {
    pthread_cond_broadcast(&condition->condition);
}
#endif
