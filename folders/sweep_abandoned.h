// Removing what earlier runs left behind: run folders that no process of
// their run holds any more (the parent was killed, the session ended, a
// fatal report left them), recognised by their run marks
// (folders/run_mark_text.h). Folders without a mark, the launcher's older
// ones included, are never touched.
#pragma once
#include "base/text16.h"

// Parent, once its child runs: starts a thread at background priority that
// looks beside run_folder (its own run's folder) for marks of this launcher's runs that
// no process holds, and removes each such folder with the clean-up's tree
// delete, then its mark. It stops after a few runs or seconds, or when
// asked. Failures (no thread, no memory) just mean no sweep this time.
void start_sweeping_abandoned(const unit16* run_folder);

// Asks the sweep to stop and waits for it a short while only. A run it was
// removing when the process ends keeps its mark and is finished by a later
// start.
void stop_sweeping_abandoned();
