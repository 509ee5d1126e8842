// Which of the two processes of the launcher this one is.
#pragma once

enum launcher_role { role_parent, role_child };

// Child when OMBRIX_ONEFILE_PARENT names a live process whose executable is
// this executable (both paths compared in their resolved form), parent
// otherwise. Every failure on the way silently gives the parent role.
launcher_role detect_role();

// Parent's step before it expands the extraction template: removes the
// generated hand-off values it may have inherited and stores its own
// process id in OMBRIX_ONEFILE_PARENT.
void reset_handoff_variables();
