/*
 * Storage for the shared child handle and started flag; both start zeroed.
 */
#include "process/child_handle.h"

void* child_process_handle;
bool child_started;
