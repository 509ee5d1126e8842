#include "folders/run_folder_made.h"

#include "paths/long_path_calls.h"

// Set by the main thread under the extraction lock; read by the
// clean-ups, which hold it alone.
static bool folder_made;

bool make_run_folder(const unit16* directory) {
    bool made = create_directory_at(directory);
    if (made) folder_made = true;
    return made;
}

bool made_run_folder() { return folder_made; }
