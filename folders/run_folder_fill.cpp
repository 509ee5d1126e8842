#include "folders/run_folder.h"

#include "base/fatal.h"
#include "folders/run_mark.h"
#include "payload/extract.h"

struct run_marking {
    const unit16* directory;
    bool marked;
};

static void mark_this_run(void* context) {
    run_marking* marking = static_cast<run_marking*>(context);
    // The folders above the run's own may not exist yet (a template given
    // with --extract-to), and the mark lies beside it.
    marking->marked = create_parent_directories(marking->directory) && mark_run(marking->directory);
}

static void report_unmarked_run(void* context) {
    const run_marking* marking = static_cast<const run_marking*>(context);
    if (marking->marked) return;
    unit16 mark_path[path_capacity];
    compose_run_mark_path(mark_path, marking->directory);
    fail_open_for_writing(mark_path);
}

void fill_run_folder(const unit16* directory) {
    run_marking marking = {directory, false};
    const first_file_hooks hooks = {mark_this_run, report_unmarked_run, &marking};
    unpack_payload(directory, &hooks);
}
