// The hand-off variables through which parent, child and application talk,
// and the three environment operations behind them. Names are ASCII.
#pragma once
#include "base/text16.h"

#define OMBRIX_ONEFILE_PARENT "OMBRIX_ONEFILE_PARENT"
#define OMBRIX_ONEFILE_TIME_US "OMBRIX_ONEFILE_TIME_US"
#define OMBRIX_ONEFILE_RANDOM "OMBRIX_ONEFILE_RANDOM"
#define OMBRIX_ONEFILE_START "OMBRIX_ONEFILE_START"
#define OMBRIX_ONEFILE_DIRECTORY "OMBRIX_ONEFILE_DIRECTORY"
#define OMBRIX_ORIGINAL_ARGV0 "OMBRIX_ORIGINAL_ARGV0"
#define OMBRIX_ONEFILE_SPLASH "OMBRIX_ONEFILE_SPLASH"
// The launcher's own, between parent and child only: the child removes it
// first (process/unpacked_signal.h), so no application sees it.
#define OMBRIX_ONEFILE_UNPACKED "OMBRIX_ONEFILE_UNPACKED"

// A heap copy of the variable's value, kept by the caller for good; null
// when the variable is absent, empty, longer than 32767 units, or the copy
// can't be allocated. A name longer than 39 characters, or one whose
// characters don't each widen to one unit, aborts.
unit16* get_environment_value(const char* name);

// Sets or removes the variable; failures go unnoticed.
void set_environment_value(const char* name, const unit16* value);
void unset_environment_value(const char* name);
