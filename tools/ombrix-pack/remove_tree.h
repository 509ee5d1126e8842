// Removing the packer's own folders, also from a signal handler.
#pragma once

// Needs a path to a folder the packer created (or to nothing). Removes the
// folder and everything below it without following symbolic links, using
// only async-signal-safe calls and no heap. Quietly does its best: what
// cannot be removed stays.
void remove_tree(const char* path);
