// The default mode's run folder, made new by the parent and known as its
// own from then on: only what this process made is this run's to delete
// (folders/run_folder_removal.h).
#pragma once
#include "base/text16.h"

// Parent, once the folders above exist and the mark is made
// (folders/run_folder_fill.h), holding the extraction lock as a work
// (base/extraction_guard.h) where a clean-up may run: makes the run folder
// itself, new (a folder, file or link already at its path is not this
// run's), and records that this process made it. False when it can't be
// made new.
bool make_run_folder(const unit16* directory);

// True once this process has made its run folder.
bool made_run_folder();
