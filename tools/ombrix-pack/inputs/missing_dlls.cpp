/*
 * Warns or fails when a packed DLL, or the packed program, imports a DLL that is neither in the
 * archive nor a Windows system DLL. Every entry's name is case-folded into a set. Then each
 * entry's import names are read from its PE image, in memory or through a file view. Each name is
 * tested against that set twice: joined to the importer's folder, and at the archive root. With
 * strict, every report is an error and the result is false.
 */
#include "ombrix-pack/inputs/missing_dlls.h"

#include <string>
#include <unordered_set>

#include "ombrix-pack/common/case_fold.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/file_view.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/inputs/system_dlls.h"
#include "tools/pe/pe_imports.h"

namespace {

// not_a_dll also covers files that cannot be opened or parsed: they are skipped without a message.
enum import_reading { not_a_dll, imports_read, imports_unreadable };

// The imports of a DLL, or of the program packed as it is; other files (data,
// other executables) are skipped quietly.
import_reading read_imports_of(byte_view bytes, bool program, std::vector<std::string>* names, std::string* why) {
    pe_image image;
    std::string ignored;
    // The parse error text is dropped: a file that is not a PE image is just not a DLL. The
    // program entry is read even without the DLL flag.
    if (parse_pe_image(bytes, &image, &ignored) != pe_parsed ||
        (!program && (image.characteristics & pe_characteristic_dll) == 0))
        return not_a_dll;
    return read_import_names(bytes, image, names, why) ? imports_read : imports_unreadable;
}

import_reading read_entry_imports(const pack_entry& entry, std::vector<std::string>* names, std::string* why) {
    if (entry.in_memory) {
        const byte_view bytes = {reinterpret_cast<const unsigned char*>(entry.content.data()), entry.content.size()};
        return read_imports_of(bytes, entry.program, names, why);
    }
    file_view view;
    // Collecting read it; the writer reports what changed since.
    if (!open_file_view(entry.path, &view, why)) return not_a_dll;
    const import_reading result = read_imports_of(view.bytes, entry.program, names, why);
    close_file_view(&view);
    return result;
}

// Import names are ANSI; as UTF-16 for comparing with archive names.
std::u16string import_name_units(const std::string& name) {
    std::u16string units;
    if (utf8_to_utf16(name, &units)) return units;
    units.clear();
    for (unsigned char c : name) units.push_back(c);
    return units;
}

// directories {"bin", "x"} give u"bin\\x\\", the prefix an archive name beside the importer would
// carry.
std::u16string folder_of(const pack_entry& entry) {
    std::u16string folder;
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
    // Full archive names are folded, so lookups below must fold both parts the same way.
    for (const pack_entry& entry : entries) packed.insert(fold_case(entry.name));
    bool reported = false;
    for (const pack_entry& entry : entries) {
        std::vector<std::string> imports;
        std::string why;
        const import_reading reading = read_entry_imports(entry, &imports, &why);
        const std::string importer = printable_path(utf16_to_utf8(entry.name));
        if (reading == imports_unreadable) {
            report(strict, "cannot read the imports of " + importer + ": " + why);
            reported = true;
        }
        // An import listed twice by one importer is reported once.
        std::unordered_set<std::u16string> seen;
        for (const std::string& dll : imports) {
            const std::u16string folded = fold_case(import_name_units(dll));
            // For an entry "bin\\app.dll" importing "FOO.dll", the folded forms of "bin\\foo.dll"
            // and "foo.dll" are both looked up; either match, or a system DLL, means no report.
            if (!seen.insert(folded).second || is_windows_system_dll(dll) ||
                packed.count(fold_case(folder_of(entry)) + folded) != 0 || packed.count(folded) != 0)
                continue;
            report(strict, importer + " imports " + printable_path(dll) + ", which is neither packed nor part of Windows");
            reported = true;
        }
    }
    // Without strict, reports are warnings and the result stays true.
    return !(strict && reported);
}
