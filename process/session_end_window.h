// The parent's hidden top-level window, through which the end of the
// session (log-off, shutdown, restart) reaches it. The GUI launcher has no
// console and so gets no console event; and the system tells a console
// process of log-off and shutdown through its console handler only while
// it has not loaded user32, which every launcher has (SHELL32 brings it),
// so the console launcher needs the window too.
#pragma once

// Parent, after watch_console_events: asks the system to end this process
// after the other applications of the session (the application first), and
// opens the window on a thread of its own, which waits for its messages.
// Neither the child's start nor the parent's end waits for the window:
// creating one takes tens of milliseconds under Wine. WM_QUERYENDSESSION is
// answered yes; WM_ENDSESSION for a session that ends runs
// end_run_at_session_end (process/cleanup.h), which ends the process. One
// with ENDSESSION_CLOSEAPP (the restart manager closing the program for an
// installer, which asks the application's windows the same) changes
// nothing: the parent goes on waiting for the application, however long it
// takes to end, and cleans up after it as after any end.
// Without a thread or a window (no desktop: Wine without a display) the run
// goes on as it would without this.
void watch_session_end();
