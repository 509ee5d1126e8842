// The archive name rules over arbitrary names. Odd first byte: the rest is
// a Linux path ('/' between components) given to the packer's make_entry;
// even: the rest is a UTF-16LE name given to entry_name_is_valid. Accepted
// names are checked against the rules written out again here; refused ones
// must get a reason in words.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "ombrix-pack/inputs/entry_names.h"
#include "payload/entry_name.h"

static bool forbidden(char16_t unit) {
    return unit < 0x20 || std::u16string(u"<>:\"/|?*").find(unit) != std::u16string::npos;
}

static char16_t upper(char16_t unit) { return unit >= u'a' && unit <= u'z' ? char16_t(unit - 32) : unit; }

static bool is_device(const std::u16string& component) {
    std::u16string stem;
    for (char16_t unit : component.substr(0, component.find(u'.'))) stem.push_back(upper(unit));
    while (!stem.empty() && (stem.back() == u' ' || stem.back() == u'.')) stem.pop_back();
    if (stem == u"CON" || stem == u"PRN" || stem == u"AUX" || stem == u"NUL") return true;
    return stem.size() == 4 && (stem.compare(0, 3, u"COM") == 0 || stem.compare(0, 3, u"LPT") == 0) &&
           std::u16string(u"0123456789\u00b9\u00b2\u00b3").find(stem[3]) != std::u16string::npos;
}

static void check_accepted(const std::u16string& name) {
    FUZZ_CHECK(!name.empty() && name.size() < entry_name_capacity);
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != u'\\') {
            FUZZ_CHECK(!forbidden(name[i]));
            continue;
        }
        std::u16string component = name.substr(start, i - start);
        FUZZ_CHECK(!component.empty() && component != u"." && component != u"..");
        FUZZ_CHECK(component.back() != u'.' && component.back() != u' ');
        FUZZ_CHECK(!is_device(component));
        start = i + 1;
    }
}

static void check_refused(const std::u16string& name) {
    std::string reason = describe_invalid_name(name);
    FUZZ_CHECK(!reason.empty());
    FUZZ_CHECK(reason != "Windows cannot create a file of that name");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if ((data[0] & 1) == 0) {
        std::u16string name = fuzz_units(data + 1, size - 1);
        if (entry_name_is_valid(name.data(), name.size())) check_accepted(name);
        else check_refused(name);
        return 0;
    }
    std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> components(1);
    for (char c : path) {
        if (c == '/') components.emplace_back();
        else components.back().push_back(c);
    }
    pack_entry entry;
    if (make_entry(components, path, &entry)) {
        check_accepted(entry.name);
        FUZZ_CHECK(entry.directories.size() + 1 == components.size());
    }
    return 0;
}
