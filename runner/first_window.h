// The splash picture of a launcher packed with --splash closes when the
// application is up (process/splash_window.h); a packed program runs in a
// process of its own, where the launcher can't see its windows, so the
// runner tells it, through the event OMBRIX_ONEFILE_SPLASH names.
#pragma once

// When OMBRIX_ONEFILE_SPLASH is set: on a thread of its own, sets its event
// once a visible top-level window of a process of the program's job shows,
// or the job has ended. Otherwise nothing.
void close_splash_at_first_window();

// Sets the event at once, when there is one: the picture must not cover a
// failure.
void close_splash_now();
