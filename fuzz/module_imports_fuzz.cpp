// The launcher's reader of a module's imports (process/module_imports.h)
// over arbitrary bytes: it ends, reads nothing outside them (the
// sanitizers), gives only names of the rule, and reads an image's imports
// exactly when the tools' PE reader (tools/pe/) does, within its limits:
// the same names in the same order.
#include <string.h>

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "process/module_imports.h"
#include "tools/pe/pe_image.h"
#include "tools/pe/pe_imports.h"

static bool collect(const char* name, void* context) {
    const size_t length = strlen(name);
    FUZZ_CHECK(length > 0 && length < import_name_capacity);
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    }
    static_cast<std::vector<std::string>*>(context)->push_back(name);
    return true;
}

// The two readers hold names and tables to the same rules, but for their
// limits: the tools' takes names up to 260 bytes and any number of
// descriptors.
static bool within_launcher_limits(const std::vector<std::string>& names) {
    if (names.size() > import_descriptors_most) return false;
    for (const std::string& name : names)
        if (name.size() >= import_name_capacity) return false;
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> names;
    const bool read = visit_module_imports(data, size, collect, &names);
    FUZZ_CHECK(names.size() <= import_descriptors_most);
    const byte_view file = {data, size};
    pe_image image;
    std::string why;
    std::vector<std::string> tool_names;
    const bool tool_read =
        parse_pe_image(file, &image, &why) == pe_parsed && read_import_names(file, image, &tool_names, &why);
    if (read) FUZZ_CHECK(tool_read && names == tool_names);
    if (tool_read && within_launcher_limits(tool_names)) FUZZ_CHECK(read);
    return 0;
}
