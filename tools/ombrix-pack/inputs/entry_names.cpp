/*
 * Turns path components into the UTF-16 backslash-joined names the archive holds, and explains in
 * words why entry_name_is_valid refuses a name. drop_repeated_files and check_name_clashes both
 * key entries by their case-folded name. The first removes exact repeats of one file. The second
 * refuses any remaining pair that would collide on a case-insensitive file system, including a
 * file whose name equals a directory of another entry.
 */
#include "ombrix-pack/inputs/entry_names.h"

#include <stdio.h>

#include <unordered_map>

#include "ombrix-pack/common/case_fold.h"
#include "ombrix-pack/common/text_units.h"
#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/report.h"
#include "payload/entry_name.h"

// Names go into messages escaped, like paths.
static std::string shown_name(const std::u16string& name) { return printable_path(utf16_to_utf8(name)); }

bool make_entry(const std::vector<std::string>& components, const std::string& path, pack_entry* entry) {
    // Every field is reset because one entry may be built twice, as collect_addition does.
    entry->name.clear();
    entry->directories.clear();
    entry->path = path;
    for (size_t i = 0; i < components.size(); ++i) {
        std::u16string component;
        if (!utf8_to_utf16(components[i], &component)) {
            report_error("%s: the name is not valid UTF-8", printable_path(path).c_str());
            return false;
        }
        // Windows would read a backslash inside a Linux name as a separator.
        if (component.find(u'\\') != std::u16string::npos) {
            report_error("%s: the name contains a backslash, which Windows takes for a directory separator",
                         printable_path(path).c_str());
            return false;
        }
        // Example: {"lib","a.dll"} gives the name lib\a.dll, directories {"lib"} and file_name
        // "a.dll".
        if (i > 0) entry->name += u'\\';
        entry->name += component;
        if (i + 1 < components.size()) {
            entry->directories.push_back(component);
        } else {
            entry->file_name = component;
        }
    }
    // Validity is judged on the whole joined name, so the length limit and every component are
    // covered in one call.
    if (!entry_name_is_valid(as_units(entry->name.data()), entry->name.size())) {
        report_error("%s: cannot be packed as \"%s\": %s", printable_path(path).c_str(),
                     shown_name(entry->name).c_str(), describe_invalid_name(entry->name).c_str());
        return false;
    }
    return true;
}

static std::string describe_component(const std::u16string& component) {
    // The checks run in a fixed order and the first that matches gives the reason.
    if (component.empty()) return "it has an empty path component";
    if (component == u"." || component == u"..") return "it has a \".\" or \"..\" component";
    for (char16_t c : component) {
        if (c < 0x20) {
            char text[80];
            snprintf(text, sizeof text, "it contains the control character U+%04X", static_cast<unsigned>(c));
            return text;
        }
        // The c < 0x80 test limits the lookup to ASCII units.
        if (c < 0x80 && std::u16string(u"<>:\"/|?*").find(c) != std::u16string::npos) {
            return std::string("it contains '") + static_cast<char>(c) + "', which Windows forbids in file names";
        }
    }
    const std::string shown = "\"" + shown_name(component) + "\"";
    if (component.back() == u'.') return shown + " ends in a dot, which Windows drops";
    if (component.back() == u' ') return shown + " ends in a blank, which Windows drops";
    if (entry_component_is_device_name(as_units(component.data()), component.size())) return shown + " is a Windows device name";
    // Reached when no specific reason matches but entry_name_is_valid still refused the component.
    return "Windows cannot create a file of that name";
}

std::string describe_invalid_name(const std::u16string& name) {
    if (name.empty()) return "the name is empty";
    // A name of entry_name_capacity units or more is refused, so the limit reported is
    // entry_name_capacity - 1.
    if (name.size() >= entry_name_capacity) {
        return "the name is " + std::to_string(name.size()) + " UTF-16 units long, above the limit of " +
               std::to_string(entry_name_capacity - 1);
    }
    size_t start = 0;
    // The loop runs to size inclusive so the last component, which has no backslash after it, is
    // also checked.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == u'\\') {
            std::u16string component = name.substr(start, i - start);
            if (!entry_name_is_valid(as_units(component.data()), component.size())) {
                return describe_component(component);
            }
            start = i + 1;
        }
    }
    // Every component passes on its own, so the refusal comes from the whole name.
    return "Windows cannot create a file of that name";
}

void drop_repeated_files(std::vector<pack_entry>* entries) {
    std::unordered_map<std::u16string, size_t> files;
    std::vector<pack_entry> kept;
    for (pack_entry& entry : *entries) {
        // The map holds each folded name's index in kept; emplace leaves the first index in place
        // when the name comes again.
        auto inserted = files.emplace(fold_case(entry.name), kept.size());
        const pack_entry* first = inserted.second ? nullptr : &kept[inserted.first->second];
        // An entry is dropped only when it has the exact same name and the same file identity. A
        // case-only difference or a different file is kept, so check_name_clashes reports it.
        if (first != nullptr && first->name == entry.name && same_identity(first->identity, entry.identity)) continue;
        kept.push_back(std::move(entry));
    }
    entries->swap(kept);
}

bool check_name_clashes(const std::vector<pack_entry>& entries) {
    std::unordered_map<std::u16string, size_t> files;
    for (size_t i = 0; i < entries.size(); ++i) {
        // First pass: two names that fold equal clash, and the message says whether they are
        // identical or differ only in case.
        auto inserted = files.emplace(fold_case(entries[i].name), i);
        if (!inserted.second) {
            const pack_entry& first = entries[inserted.first->second];
            if (first.name == entries[i].name) {
                report_error("%s and %s would both be packed as \"%s\"", printable_path(first.path).c_str(),
                             printable_path(entries[i].path).c_str(), shown_name(first.name).c_str());
            } else {
                report_error("%s and %s would be the same file on Windows: \"%s\" and \"%s\" differ only in case",
                             printable_path(first.path).c_str(), printable_path(entries[i].path).c_str(),
                             shown_name(first.name).c_str(), shown_name(entries[i].name).c_str());
            }
            return false;
        }
    }
    // Second pass, with files now holding every name. Each directory prefix of an entry is looked
    // up, so a\b\c.txt checks "a" and "a\b" against the file names.
    for (const pack_entry& entry : entries) {
        std::u16string prefix;
        for (const std::u16string& directory : entry.directories) {
            if (!prefix.empty()) prefix += u'\\';
            prefix += directory;
            auto found = files.find(fold_case(prefix));
            if (found != files.end()) {
                const pack_entry& file = entries[found->second];
                report_error("%s and %s clash on Windows: \"%s\" would be both a file and the directory holding \"%s\"",
                             printable_path(file.path).c_str(), printable_path(entry.path).c_str(),
                             shown_name(file.name).c_str(), shown_name(entry.name).c_str());
                return false;
            }
        }
    }
    return true;
}
