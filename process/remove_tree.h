#pragma once
#include "launcher/text16.h"

// Deletes the directory and everything below it through \\?\ paths, which
// the shell's delete can't handle past 260 characters. Best effort: what
// can't be deleted (a file held open) stays, and nothing is reported.
void remove_directory_tree(const unit16* directory);
