#pragma once
#include "base/text16.h"

// Deletes the directory and everything below it, through \\?\ paths so
// that nothing past 260 characters stays behind. Links are removed, never
// followed. Best effort: what can't be deleted (a file held open) stays,
// and nothing is reported. Threads may delete different trees at once.
void remove_directory_tree(const unit16* directory);
