/*
 * Builds the archive's entry list from the parsed sources and records each file and folder it
 * reads in inputs. The first input is opened and classified as a program or a DLL module. Folder
 * walks and --add options then add entries under their archive paths. A module keeps the front
 * place. For a program, the kit's runner takes the front place and the program is sorted with the
 * others. Sorting, dropping repeats and the clash check run only after every source is collected,
 * so their result does not depend on argument order; gather_entries adds the import check last.
 */
#include "ombrix-pack/inputs/collect_entries.h"

#include <errno.h>
#include <string.h>

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/inputs/entry_names.h"
#include "ombrix-pack/inputs/entry_order.h"
#include "ombrix-pack/inputs/folder_walk.h"
#include "ombrix-pack/inputs/kit_folder.h"
#include "ombrix-pack/inputs/missing_dlls.h"
#include "ombrix-pack/inputs/pe_module_check.h"
#include "ombrix-pack/inputs/program_check.h"
#include "ombrix-pack/inputs/runner_entry.h"

// The first input, a module or a program, as an entry at the top named by
// its file name; *is_program says which.
static bool collect_first_input(const std::string& path, pack_entry* entry, bool* is_program) {
    // Escaped once here and reused in every message below.
    const std::string shown = printable_path(path);
    const int fd = open_for_reading(path);
    file_facts facts;
    // A failed open and a failed read of the facts both end here; the descriptor is closed on
    // either path before any later check.
    if (fd < 0 || !open_file_facts(fd, &facts)) {
        report_error("cannot read module %s: %s", shown.c_str(), strerror(errno));
        close_file(fd);
        return false;
    }
    close_file(fd);
    // Only a regular file is accepted, so a folder or device given as the module is refused before
    // its contents are parsed.
    if (facts.kind != file_regular) {
        report_error("module %s is not a regular file", shown.c_str());
        return false;
    }
    std::string why;
    program_facts program;
    // The file is tried as a program first; only program_not_executable goes on to the DLL check,
    // so a refused program is never retried as a module.
    switch (check_program_file(path, &program, &why)) {
        case program_ok: *is_program = true; break;
        case program_refused:
            report_error("program %s cannot be packed: %s", shown.c_str(), why.c_str());
            return false;
        case program_not_executable: {
            uint16_t machine = 0;
            *is_program = false;
            // Cleared so the module check's reason does not follow on from the program check's.
            why.clear();
            const pe_check_result module = check_pe_module_file(path, &machine, &why);
            // pe_not_pe means the file is neither form; any other result except pe_ok means a PE
            // file that fails as a module and gets the guide pointer instead.
            if (module == pe_not_pe) {
                report_error("%s is neither a Windows program (.exe) nor an application module (a DLL exporting "
                             "run_code): %s (docs/application.md says what each needs)",
                             shown.c_str(), why.c_str());
                return false;
            }
            if (module != pe_ok) {
                // The guide's section, unless the reason already points at it.
                const char* guide = why.find("docs/application.md") == std::string::npos
                                        ? " (docs/application.md, \"From main to run_code\", shows how to make one; "
                                          "or pack the program's .exe as it is)"
                                        : "";
                report_error("module %s is not a usable DLL: %s%s", shown.c_str(), why.c_str(), guide);
                return false;
            }
        }
    }
    // Named by its leaf alone, so it sits at the archive's top whatever folder the path is in.
    if (!make_entry({path_leaf(path)}, path, entry)) return false;
    // Size and identity come from the facts read while the file was open; drop_repeated_files
    // later uses the identity to see the same file reached twice.
    entry->size = facts.size;
    entry->identity = facts.identity;
    entry->program = *is_program;
    return true;
}

// The folder's files, below the archive folder prefix (empty: the root).
static bool collect_folder(const std::string& folder, const std::vector<std::string>& prefix,
                           std::vector<pack_entry>* entries, pack_inputs* inputs) {
    std::vector<walked_file> files;
    // walk_folder adds the folders it reads to inputs->folders itself.
    if (!walk_folder(folder, &files, &inputs->folders)) return false;
    for (const walked_file& file : files) {
        // The walked components go after the prefix: prefix {"lib"} and a file at a/b.dll give the
        // name lib\a\b.dll.
        std::vector<std::string> components = prefix;
        components.insert(components.end(), file.components.begin(), file.components.end());
        pack_entry entry;
        if (!make_entry(components, file.path, &entry)) return false;
        entry.size = file.size;
        entry.identity = file.identity;
        entries->push_back(entry);
        // Every walked file is recorded, even one that drop_repeated_files later removes from the
        // entries.
        inputs->files.push_back({file.path, file.identity});
    }
    return true;
}

// DEST is checked by the archive's name rules before SOURCE is read, so a
// bad name is blamed on the option, not on the files.
static bool collect_addition(const added_source& added, std::vector<pack_entry>* entries, pack_inputs* inputs) {
    const std::string option = "--add " + added.source + "=" + added.destination;
    std::string destination = added.destination;
    while (destination.size() > 1 && destination.back() == '/') destination.pop_back();
    // It starts with one empty component and each '/' opens another, so "a/b" gives {"a","b"} and
    // "a//b" gives {"a","","b"}.
    std::vector<std::string> components(1);
    for (char c : destination) {
        if (c == '/') {
            components.emplace_back();
        } else {
            components.back().push_back(c);
        }
    }
    pack_entry entry;
    // This entry exists only to check DEST with the option text as its path; it is rebuilt below
    // with the source path once the source is known to be a file.
    if (!make_entry(components, option, &entry)) return false;
    file_facts facts;
    if (!path_facts(added.source, &facts)) {
        report_error("cannot read %s (%s): %s", printable_path(added.source).c_str(), printable_path(option).c_str(),
                     strerror(errno));
        return false;
    }
    // A folder source is walked with DEST's components as the prefix, and the entry built above is
    // discarded.
    if (facts.kind == file_directory) return collect_folder(added.source, components, entries, inputs);
    if (!record_input_file(added.source, "the file", inputs) || !make_entry(components, added.source, &entry))
        return false;
    entry.size = facts.size;
    // The identity is taken from the record that record_input_file just appended, not from
    // path_facts.
    entry.identity = inputs->files.back().identity;
    entries->push_back(entry);
    return true;
}

bool collect_entries(const pack_sources& sources, std::vector<pack_entry>* entries, pack_inputs* inputs) {
    // Cleared so that a failure partway leaves only what was collected in this call.
    entries->clear();
    pack_entry first;
    bool is_program = false;
    if (!collect_first_input(sources.module, &first, &is_program)) return false;
    // The first input is recorded before the kit is located, so it is already in inputs when the
    // runner adds its own records.
    inputs->files.push_back({first.path, first.identity});
    std::vector<pack_entry> others;
    if (is_program) {
        std::string kit;
        // An empty slot is reserved at the front for make_runner_entry to fill with the kit's
        // runner.
        entries->emplace_back();
        if (!locate_kit(sources.kit, &kit) || !make_runner_entry(kit, first.name, &entries->front(), inputs))
            return false;
        others.push_back(first);
    } else {
        entries->push_back(first);
    }
    for (const std::string& folder : sources.directories) {
        if (!collect_folder(folder, {}, &others, inputs)) return false;
    }
    for (const added_source& added : sources.additions) {
        if (!collect_addition(added, &others, inputs)) return false;
    }
    // Only the others are sorted, so the module or runner at the front stays first.
    sort_entries(&others);
    entries->insert(entries->end(), others.begin(), others.end());
    // Run after concatenation: a module also found in a packed folder keeps its front copy,
    // because the first of the repeats is kept.
    drop_repeated_files(entries);
    return check_name_clashes(*entries);
}

bool gather_entries(const pack_sources& sources, std::vector<pack_entry>* entries, pack_inputs* inputs) {
    // The imports are checked only once the full entry list has passed every name check.
    return collect_entries(sources, entries, inputs) && check_imported_dlls(*entries, sources.strict);
}
