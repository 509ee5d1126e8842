#include "ombrix-pack/host/interrupt_cleanup.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/report.h"

namespace {

// The handler reads only these: fixed storage, each slot armed after its
// path is written.
enum { path_room = PATH_MAX + 64, file_slots = 2 };

struct tracked_path {
    char path[path_room];
    volatile sig_atomic_t armed;
};

tracked_path files[file_slots];
pid_t main_thread = 0;
sigset_t mask_before_hold;

const int handled_signals[] = {SIGINT, SIGTERM, SIGHUP};

bool store_path(const std::string& path, tracked_path* slot) {
    if (path.size() >= sizeof slot->path) {
        report_error("cannot guard %s against interruption: the path is too long", printable_path(path).c_str());
        return false;
    }
    memcpy(slot->path, path.c_str(), path.size() + 1);
    slot->armed = 1;
    return true;
}

// Only async-signal-safe calls. A signal taken by one of the compressor's
// threads is passed on to the main thread, whose blocked sections keep
// creating, tracking and committing whole.
void clean_up_and_die(int signal_number) {
    const int saved_errno = errno;
    if (static_cast<pid_t>(syscall(SYS_gettid)) != main_thread) {
        syscall(SYS_tgkill, getpid(), main_thread, signal_number);
        errno = saved_errno;
        return;
    }
    for (tracked_path& file : files) {
        if (file.armed) unlink(file.path);
    }
    // Blocked while this handler runs, the signal is delivered with its
    // default action as soon as it returns.
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

}  // namespace

void interrupt_cleanup_install() {
    main_thread = static_cast<pid_t>(syscall(SYS_gettid));
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = clean_up_and_die;
    sigemptyset(&action.sa_mask);
    for (int signal_number : handled_signals) sigaddset(&action.sa_mask, signal_number);
    for (int signal_number : handled_signals) {
        struct sigaction current;
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaction(signal_number, &action, nullptr);
    }
}

// The signals blocked for the main thread; one taken meanwhile is
// delivered at the release.
void interrupt_hold() {
    sigset_t block;
    sigemptyset(&block);
    for (int signal_number : handled_signals) sigaddset(&block, signal_number);
    pthread_sigmask(SIG_BLOCK, &block, &mask_before_hold);
}

void interrupt_release() { pthread_sigmask(SIG_SETMASK, &mask_before_hold, nullptr); }

int interrupt_track_file(const std::string& path) {
    for (int slot = 0; slot < file_slots; ++slot) {
        if (!files[slot].armed) return store_path(path, &files[slot]) ? slot : -1;
    }
    report_error("cannot guard %s against interruption: too many temporary files", printable_path(path).c_str());
    return -1;
}

void interrupt_untrack_file(int slot) {
    if (slot >= 0 && slot < file_slots) files[slot].armed = 0;
}

void interrupt_now() {
    raise(SIGINT);
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
    _exit(128 + SIGINT);
}
