/*
 * Defines the launcher's shared state as globals, so all of it starts zeroed.
 */
#include "launcher/launcher_state.h"

unit16 extraction_directory[path_capacity];
unit16 application_module_path[path_capacity];
unit16 target_path[path_capacity];
unit16 entry_name[entry_name_capacity];
volatile bool extraction_started;
void* volatile child_process_handle;
