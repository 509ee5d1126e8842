#include "ombrix-pack/output_file.h"

#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ombrix-pack/report.h"
#include "ombrix-pack/utf8_text.h"

namespace {

// The signal handler may only touch plain memory.
char temp_for_signals[PATH_MAX + 32];
volatile sig_atomic_t temp_armed = 0;

void remove_temp_and_die(int signal_number) {
    if (temp_armed) unlink(temp_for_signals);
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

void arm_signal_cleanup(const std::string& temp_path) {
    if (temp_path.size() >= sizeof temp_for_signals) return;
    memcpy(temp_for_signals, temp_path.c_str(), temp_path.size() + 1);
    temp_armed = 1;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = remove_temp_and_die;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

void disarm_signal_cleanup() { temp_armed = 0; }

std::string directory_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool output_open(const std::string& final_path, output_file* out) {
    const std::string shown = printable_path(final_path);
    struct stat info;
    if (stat(final_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        report_error("output %s is a directory", shown.c_str());
        return false;
    }
    out->final_path = final_path;
    out->temp_path = directory_of(final_path) + "/.ombrix-pack-XXXXXX";
    out->fd = mkstemp(&out->temp_path[0]);
    if (out->fd < 0) {
        report_error("cannot create the output %s: %s", shown.c_str(), strerror(errno));
        return false;
    }
    arm_signal_cleanup(out->temp_path);
    // mkstemp makes the file private; give it the mode a plain create would.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(out->fd, 0666 & ~mask);
    return true;
}

bool output_commit(output_file* out) {
    const std::string shown = printable_path(out->final_path);
    if (fsync(out->fd) != 0) {
        report_error("cannot write the output %s: %s", shown.c_str(), strerror(errno));
        output_discard(out);
        return false;
    }
    int closed = close(out->fd);
    out->fd = -1;
    if (closed != 0 || rename(out->temp_path.c_str(), out->final_path.c_str()) != 0) {
        report_error("cannot write the output %s: %s", shown.c_str(), strerror(errno));
        output_discard(out);
        return false;
    }
    disarm_signal_cleanup();
    return true;
}

void output_discard(output_file* out) {
    if (out->fd >= 0) close(out->fd);
    out->fd = -1;
    unlink(out->temp_path.c_str());
    disarm_signal_cleanup();
}
