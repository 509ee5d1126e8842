// build_command_line against the splitting the child's runtime applies:
// any argument vector, built into one line and split again, comes back
// unchanged. The input is UTF-16LE; zero units separate the arguments.
// The first argument is a module path, so it holds no quotation mark,
// blank, tab or control character.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "process/command_line.h"
#include "split_command_line.h"

static std::u16string as_module_path(const std::u16string& text) {
    std::u16string out;
    for (char16_t unit : text) {
        if (unit != u'"' && unit != u' ' && unit != u'\t' && unit >= 0x20) out.push_back(unit);
    }
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::u16string> arguments(1);
    for (char16_t unit : fuzz_units(data, size)) {
        if (unit == 0) arguments.emplace_back();
        else arguments.back().push_back(unit);
    }
    arguments[0] = as_module_path(arguments[0]);
    // Each unit takes at most two units once escaped, each argument two
    // quotation marks and a separator: beyond that the build aborts by
    // design, which the unit tests cover.
    size_t worst = 1;
    for (const std::u16string& argument : arguments) worst += 2 * argument.size() + 3;
    if (worst > command_line_capacity) return 0;

    std::vector<const unit16*> pointers;
    for (const std::u16string& argument : arguments) pointers.push_back(argument.c_str());
    std::vector<unit16> line(command_line_capacity, 0x7777);
    build_command_line(line.data(), line.size(), static_cast<int>(pointers.size()), pointers.data());
    std::u16string built(line.data());
    FUZZ_CHECK(built.size() < command_line_capacity);
    std::vector<std::u16string> split = split_command_line(built);
    FUZZ_CHECK(split == arguments);
    return 0;
}
