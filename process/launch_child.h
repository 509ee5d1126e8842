// The default mode's child: the parent's last step starts it and waits for
// it.
#pragma once
#include "base/text16.h"

// Parent, once the run folder and its mark are made and before its files
// are written: hands off to the application (hand_off_to_application) and
// starts this executable again with the parent's arguments, standard
// handles, environment and current directory, as a child that waits for
// the folder to be filled before it loads anything from it. Without the
// signal that tells it so (process/unpacked_signal.h), starts nothing: the
// last step starts the child. A failed start ends the process with
// "Error, couldn't launch child" and leaves the directory on disk.
void start_child_early();

// The parent's last step, once every file is written: lets the child go
// on (starting it first, as start_child_early does, if it has not been),
// sweeps abandoned folders beside directory while it waits for it without
// limit, cleans up (process/cleanup.h) and returns the child's exit code,
// all 32 bits (1 when it can't be read).
int launch_child(const unit16* directory);
