// The default mode's child: the parent's last step starts it and waits for
// it.
#pragma once
#include "base/text16.h"

// The parent's last step: hands off to the application
// (hand_off_to_application), starts this executable again with the
// parent's arguments, standard handles, environment and current directory,
// sweeps abandoned folders beside directory while it waits for it without
// limit, cleans up (process/cleanup.h) and returns the child's exit code,
// all 32 bits (1 when it can't be read). A failed start ends the process
// with "Error, couldn't launch child" and leaves the directory on disk.
int launch_child(const unit16* directory);
