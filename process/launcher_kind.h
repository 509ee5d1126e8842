// The two kinds of launcher a stub image is linked as: the default GUI
// launcher, which has no console of its own (also the splash launcher of
// --splash, a GUI launcher with the picture's window), and the console
// launcher (ombrix-pack --console), which a shell waits for and whose child
// shares its console. They differ only in how the parent meets the events
// that can end a run early (process/child_process.h).
#pragma once

enum launcher_kind { launcher_gui, launcher_console };

// This image's kind, as its header's subsystem field says: the link of the
// stub chose it, and the system starts the process by it.
launcher_kind this_launcher_kind();
