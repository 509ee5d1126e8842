/*
 * Runs a cached start in this one process: drops inherited run variables, locates and takes the
 * kept folder for the payload's identity, then runs the application module from it.
 */
#include "launcher/cached_run.h"

#include "base/image_constants.h"
#include "folders/kept_folder.h"
#include "launcher/role.h"
#include "process/application_start.h"

int run_cached() {
    clear_run_handoff_variables();
    kept_folder kept;
    locate_kept_folder(&kept, extraction_template, payload_identity);
    unit16 directory[path_capacity];
    take_kept_folder(&kept, directory);
    int count = 0;
    unit16** arguments = hand_off_to_application(&count);
    int exit_code = run_application_module(directory, application_module_name, count, arguments);
    end_kept_folder_work();
    return exit_code;
}
