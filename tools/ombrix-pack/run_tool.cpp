#include "ombrix-pack/run_tool.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ombrix-pack/interrupt_cleanup.h"
#include "ombrix-pack/report.h"

// Runs in the forked child: only async-signal-safe calls. The child leads a
// process group of its own, so a terminal's Ctrl-C reaches the packer only,
// which then stops the whole group (the driver and the assembler or linker
// it runs). The packer's handlers give way to the default actions, and the
// signals blocked around the fork are unblocked. The exec error is sent
// back through the close-on-exec pipe.
[[noreturn]] static void exec_child(char* const* argv, const char* directory, const char* log_path, int error_pipe,
                                    const sigset_t* mask) {
    setpgid(0, 0);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current;
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            signal(signal_number, SIG_DFL);
    }
    sigprocmask(SIG_SETMASK, mask, nullptr);
    int failure = 0;
    int log = -1, null_input = -1;
    if (chdir(directory) != 0) failure = errno;
    if (failure == 0) {
        log = open(log_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (log < 0 || null_input < 0) failure = errno;
    }
    if (failure == 0 && (dup2(null_input, 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0)) failure = errno;
    if (failure == 0) {
        execvp(argv[0], argv);
        failure = errno;
    }
    ssize_t ignored = write(error_pipe, &failure, sizeof failure);
    (void)ignored;
    _exit(127);
}

static void copy_log_to_stderr(const std::string& log_path) {
    FILE* log = fopen(log_path.c_str(), "rb");
    if (log == nullptr) return;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, log)) > 0) fwrite(buffer, 1, got, stderr);
    fclose(log);
}

bool run_tool(const std::vector<std::string>& argv, const std::string& directory, const std::string& log_path,
              const char* what) {
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    int error_pipe[2];
    if (pipe2(error_pipe, O_CLOEXEC) != 0) {
        report_error("cannot run %s: %s", what, strerror(errno));
        return false;
    }
    fflush(stderr);
    sigset_t saved;
    interrupt_block(&saved);
    const pid_t child = fork();
    if (child == 0) {
        close(error_pipe[0]);
        exec_child(pointers.data(), directory.c_str(), log_path.c_str(), error_pipe[1], &saved);
    }
    const int fork_error = errno;
    if (child > 0) {
        setpgid(child, child);  // also here: the group must exist before a signal is handled
        interrupt_track_tool(child);
    }
    interrupt_restore(&saved);
    close(error_pipe[1]);
    if (child < 0) {
        close(error_pipe[0]);
        report_error("cannot run %s: %s", what, strerror(fork_error));
        return false;
    }
    int exec_error = 0;
    ssize_t got;
    do got = read(error_pipe[0], &exec_error, sizeof exec_error);
    while (got < 0 && errno == EINTR);
    close(error_pipe[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    interrupt_untrack_tool();
    if (got == static_cast<ssize_t>(sizeof exec_error)) {
        report_error("cannot run %s (%s): %s", what, argv[0].c_str(), strerror(exec_error));
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (WIFEXITED(status)) {
        report_error("%s failed with exit status %d; its output:", what, WEXITSTATUS(status));
    } else {
        report_error("%s was stopped by signal %d; its output:", what, WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    copy_log_to_stderr(log_path);
    return false;
}

bool tool_in_path(const std::string& program) {
    const char* path = getenv("PATH");
    std::string folders;
    if (path != nullptr) {
        folders = path;
    } else {
        // What execvp searches when PATH is unset.
        size_t n = confstr(_CS_PATH, nullptr, 0);
        folders.resize(n);
        if (n > 0) confstr(_CS_PATH, &folders[0], n);
        folders = folders.c_str();
    }
    size_t start = 0;
    for (;;) {
        const size_t colon = folders.find(':', start);
        std::string folder = folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (folder.empty()) folder = ".";  // an empty entry is the current folder
        const std::string candidate = folder + "/" + program;
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        if (colon == std::string::npos) return false;
        start = colon + 1;
    }
}
