// The splash launcher's picture (ombrix-pack --splash; the image carries it
// as resources/splash_picture.h says): a borderless window on top of the
// others, centred on the primary screen, transparent where the picture is,
// with a progress bar along its bottom edge that follows unpacked_bytes()
// against payload_content_bytes. Linked into the splash launcher's stub
// only (launcher/main.cpp), which imports USER32 and GDI32 for it and builds
// base/fatal.cpp and payload/extract.cpp with OMBRIX_SPLASH, for the hooks
// and the count this needs; the other launchers carry none of it.
//
// A thread of its own draws the window and watches for the application to
// be up. The window closes at the first of:
//   - the application sets the event that OMBRIX_ONEFILE_SPLASH names
//     (docs/application.md shows how);
//   - default mode: the child first waits for input (WaitForInputIdle: its
//     first window is ready), or ends;
//   - cached mode, where the application runs in this process: a visible
//     top-level window of this process other than the picture;
//   - splash_time_out_ms after the unpacking has ended;
//   - any failure report of the launcher, before it is written, in the
//     parent (and a cached start) directly, in the child through the event.
#pragma once

// How long the picture waits for the application once the unpacking is
// over.
enum { splash_time_out_ms = 10000 };

// Parent and cached start, before anything else: removes an inherited
// OMBRIX_ONEFILE_SPLASH and lets the unpacking, should this start unpack,
// open the picture first (show_splash). Failure reports close it.
void show_splash_when_unpacking();

// Creates the event, names it in OMBRIX_ONEFILE_SPLASH for the application
// (and the child, which inherits it) and opens the window on a thread of
// its own, above normal priority; returns once the window shows, or after
// at most half a second, and does nothing when the picture already shows.
// Without a picture in the image, a desktop (Wine without a display) or a
// thread, nothing shows and the run goes on as without it.
void show_splash();

// Closes the picture at once, from any thread but its own, and returns
// once it is gone (after at most a second).
void close_splash();

// Child, first: any failure report it writes sets the event that
// OMBRIX_ONEFILE_SPLASH names before it, so the parent's picture closes.
void close_parent_splash_before_reports();
