// Which of the two processes of the launcher this one is.
#pragma once
#include "base/text16.h"

enum launcher_role { role_parent, role_child };

// Child when OMBRIX_ONEFILE_PARENT, decimal digits alone, names a live
// process whose executable is this executable (both paths compared in their
// resolved form), parent otherwise: a value with a blank, a sign or any
// other character gives the parent role, which replaces it. Every failure
// on the way silently gives the parent role.
launcher_role detect_role();

// Child's check once it has computed its extraction directory: true when
// directory is a folder of the run whose parent OMBRIX_ONEFILE_PARENT names
// (this process then holds it as a member of that run), or when that parent
// started this process itself. False otherwise, as for a process that kept
// an earlier run's variables while a new process of this executable got
// that parent's id: it must be a parent. A child its parent started never
// turns parent, so a mark that can't be held (a scanner holding it, a file
// system without share modes) never makes every child unpack again.
bool keeps_child_role(const unit16* directory);
// Removes the hand-off values of a run (OMBRIX_ONEFILE_PARENT and the
// generated parts of a folder's name) that this process may have
// inherited: a cached start has no parent and generates none.
void clear_run_handoff_variables();

// Parent's step before it expands the extraction template: removes the
// hand-off values of a run it may have inherited and stores its own process
// id in OMBRIX_ONEFILE_PARENT.
void reset_handoff_variables();
