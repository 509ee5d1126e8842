/* The kinds of launcher, one stub image each in the kit (the "kind" lines
 * of resources/launcher.link, whose names the packer reads the stubs by):
 * the GUI launcher, which has no console of its own; the console launcher
 * (ombrix-pack --console), which a shell waits for and whose child shares
 * its console; and the splash launcher (ombrix-pack --splash), the GUI
 * launcher with the picture's window, a stub of its own so that the others
 * carry neither its code nor its imports. The launcher tells the console
 * kind from the others by its image's subsystem, and meets the events that
 * can end a run early by it (process/launcher_kind.h); the splash launcher
 * meets them as the GUI launcher does. */
#ifndef OMBRIX_LAUNCHER_KINDS_H
#define OMBRIX_LAUNCHER_KINDS_H

enum launcher_kind { launcher_gui, launcher_console, launcher_splash };

/* "gui", "console", "splash": the kind's name in the link recipe; its stub
 * is "<name>.stub". */
inline const char* launcher_kind_name(launcher_kind kind) {
    return kind == launcher_console ? "console" : kind == launcher_splash ? "splash" : "gui";
}

#endif
