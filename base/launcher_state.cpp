/*
 * Defines the three run-wide variables; static storage starts them at zero.
 */
#include "base/launcher_state.h"

unit16 extraction_directory[path_capacity];
volatile bool extraction_started;
void* volatile child_process_handle;
