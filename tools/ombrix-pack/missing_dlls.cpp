/*
 * Warns about, or with strict fails on, a packed DLL that imports a DLL that is neither packed nor
 * provided by Windows. check_imported_dlls first collects every entry's archive name, case-folded,
 * into a set. It then reads each entry's file from disk, where read_dll_imports yields names only
 * for PE DLLs. Each import is then sought among the system DLLs, in the importer's own folder and
 * at the archive's top.
 */
#include "ombrix-pack/missing_dlls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <unordered_set>

#include "ombrix-pack/case_fold.h"
#include "ombrix-pack/pe_imports.h"
#include "ombrix-pack/report.h"
#include "ombrix-pack/system_dlls.h"
#include "ombrix-pack/utf8_text.h"

namespace {

enum import_reading { not_a_dll, imports_read, imports_unreadable };

// Files that are no PE DLL (data, executables) are skipped quietly.
import_reading read_dll_imports(const std::string& path, std::vector<std::string>* names, std::string* why) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || fstat(fd, &info) != 0) {
        if (fd >= 0) close(fd);
        return not_a_dll;  // collecting read it; the writer reports what changed since
    }
    byte_source source = {read_from_fd, &fd, static_cast<uint64_t>(info.st_size)};
    pe_headers headers;
    std::string ignored;
    import_reading result = not_a_dll;
    // Header errors go into ignored, so a non-PE file stays not_a_dll quietly; only an import
    // table that cannot be read reports why.
    if (read_pe_headers(source, &headers, &ignored) == pe_headers_ok && (headers.characteristics & pe_characteristic_dll) != 0)
        result = read_pe_imports(source, names, why) ? imports_read : imports_unreadable;
    close(fd);
    return result;
}

// Import names are ANSI; as UTF-16 for comparing with archive names.
std::u16string import_name_units(const std::string& name) {
    std::u16string units;
    // A name that is not valid UTF-8 falls back to one unit per byte, so every name gets units to
    // compare.
    if (utf8_to_utf16(name, &units)) return units;
    units.clear();
    for (unsigned char c : name) units.push_back(c);
    return units;
}

std::u16string folder_of(const pack_entry& entry) {
    std::u16string folder;
    // Each directory is followed by a backslash: {bin, plugins} gives bin\plugins\, which,
    // prefixed to an import name, gives the archive name of a DLL in the same folder.
    for (const std::u16string& directory : entry.directories) folder += directory + u"\\";
    return folder;
}

void report(bool strict, const std::string& message) {
    if (strict) {
        report_error("%s", message.c_str());
    } else {
        report_warning("%s", message.c_str());
    }
}

}  // namespace

bool check_imported_dlls(const std::vector<pack_entry>& entries, bool strict) {
    std::unordered_set<std::u16string> packed;
    // Names are folded here and on lookup, so the matches below ignore case.
    for (const pack_entry& entry : entries) packed.insert(fold_case(entry.name));
    bool reported = false;
    for (const pack_entry& entry : entries) {
        std::vector<std::string> imports;
        std::string why;
        const import_reading reading = read_dll_imports(entry.path, &imports, &why);
        const std::string importer = printable_path(utf16_to_utf8(entry.name));
        if (reading == imports_unreadable) {
            report(strict, "cannot read the imports of " + importer + ": " + why);
            reported = true;
        }
        // seen reports each DLL at most once per importer, even when it appears more than once
        // among the imports.
        std::unordered_set<std::u16string> seen;
        for (const std::string& dll : imports) {
            const std::u16string folded = fold_case(import_name_units(dll));
            // The tests run in order: repeated import, system DLL, the importer's folder, the
            // archive's top.
            if (!seen.insert(folded).second || is_windows_system_dll(dll) ||
                packed.count(fold_case(folder_of(entry)) + folded) != 0 || packed.count(folded) != 0)
                continue;
            report(strict, importer + " imports " + printable_path(dll) + ", which is neither packed nor part of Windows");
            reported = true;
        }
    }
    // Without strict, problems are only warnings and the check passes.
    return !(strict && reported);
}
