/*
 * Keeps one progress line on stderr, rewritten in place after a carriage return. progress_start
 * resets the shared state and draws only when stderr is a terminal, progress_compressed records
 * bytes done and redraws, and progress_end closes the line with a newline. progress_break_line
 * lets other output start on a fresh line; the next draw then opens a new one.
 */
#include "ombrix-pack/host/progress.h"

#include <stdio.h>
#include <string.h>

#include "ombrix-pack/host/host_system.h"

namespace {

struct progress_state {
    bool enabled;
    bool line_open;
    uint64_t total;
    uint64_t done;
    double started;
    double drawn_at;
    // The text last drawn; its length says how many blanks cover a longer old line.
    char shown[128];
};

progress_state state;

// A rate needs a moment of reading to mean anything; the line is redrawn
// a few times a second at most, which a person can follow.
const double rate_after_seconds = 0.5;
const double redraw_seconds = 0.25;

// ", 41.2 MiB/s, 1 min 05 s left": nothing until there is a rate to tell.
void append_rate(char* line, size_t room, double now) {
    const double elapsed = now - state.started;
    if (elapsed < rate_after_seconds || state.done == 0) return;
    const double rate = state.done / elapsed;
    // For example 50 MiB done in 2 s is 25 MiB/s, and 150 MiB left takes 6 s; 65 s would show as 1
    // min 05 s.
    const double left = (state.total - state.done) / rate;
    const size_t used = strlen(line);
    const unsigned seconds = static_cast<unsigned>(left + 0.5);
    if (seconds >= 60)
        snprintf(line + used, room - used, ", %.1f MiB/s, %u min %02u s left", rate / (1024.0 * 1024.0),
                 seconds / 60, seconds % 60);
    else
        snprintf(line + used, room - used, ", %.1f MiB/s, %u s left", rate / (1024.0 * 1024.0), seconds);
}

void draw() {
    const double mib = 1024.0 * 1024.0;
    const double now = monotonic_seconds();
    const bool going = state.done < state.total;
    // While packing goes on, redraws come at most every 0.25 s; the last, at the total, is never
    // held back.
    if (state.line_open && going && now - state.drawn_at < redraw_seconds) return;
    const unsigned percent = state.total == 0 ? 100u : static_cast<unsigned>(state.done * 100 / state.total);
    char line[128];
    snprintf(line, sizeof line, "packing: %.1f MiB of %.1f MiB (%u%%)", state.done / mib, state.total / mib,
             percent);
    if (going) append_rate(line, sizeof line, now);
    if (state.line_open && strcmp(line, state.shown) == 0) return;
    state.drawn_at = now;
    const std::string bytes = progress_redraw(line, state.line_open ? strlen(state.shown) : 0,
                                              terminal_takes_escapes());
    fputs(bytes.c_str(), stderr);
    fflush(stderr);
    memcpy(state.shown, line, sizeof line);
    state.line_open = true;
}

}  // namespace

std::string progress_redraw(const std::string& line, size_t shown_length, bool escapes) {
    if (escapes) return "\r" + line + "\033[K";
    // Without escapes, blanks cover what is left of a longer old line: 40 shown, 35 new, 5 blanks.
    return "\r" + line + std::string(shown_length > line.size() ? shown_length - line.size() : 0, ' ');
}

void progress_start(uint64_t total) {
    state = progress_state();
    state.enabled = stderr_is_terminal();
    state.total = total;
    state.started = monotonic_seconds();
    if (state.enabled) draw();
}

void progress_compressed(uint64_t done) {
    if (!state.enabled) return;
    // Clamped to the total, so the percent never passes 100 and total minus done cannot wrap.
    state.done = done < state.total ? done : state.total;
    draw();
}

void progress_end() {
    progress_break_line();
    state.enabled = false;
}

void progress_break_line() {
    if (!state.line_open) return;
    fputc('\n', stderr);
    state.line_open = false;
}
