// Names of the events a launcher process makes for others to open: one per
// process and kind, gone with the last handle.
#pragma once
#include "base/text16.h"

enum { process_event_name_capacity = 64 };

// "Local\ombrix-onefile-<kind>-<process_id>" into name
// (process_event_name_capacity units).
void process_event_name(unit16* name, const unit16* kind, unsigned long process_id);
