// Which of the two processes of the launcher this one is.
#pragma once

enum launcher_role { role_parent, role_child };

// Child when OMBRIX_ONEFILE_PARENT names a live process whose executable is
// this executable (both paths compared in their resolved form), parent
// otherwise. Every failure on the way silently gives the parent role.
launcher_role detect_role();

// Removes the hand-off values of a run (OMBRIX_ONEFILE_PARENT and the
// generated parts of a folder's name) that this process may have
// inherited: a cached start has no parent and generates none.
void clear_run_handoff_variables();

// Parent's step before it expands the extraction template: removes the
// hand-off values of a run it may have inherited and stores its own process
// id in OMBRIX_ONEFILE_PARENT.
void reset_handoff_variables();
