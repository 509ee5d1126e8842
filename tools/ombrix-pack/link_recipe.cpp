/*
 * Parses the kit's link recipe line by line into a link_recipe. parse_link_recipe splits the text
 * into lines and skips blank and # lines. read_line splits each line at its first space and looks
 * the key up in key_table. apply_line then stores the value: single settings through set_once,
 * list settings appended in order. After the last line, the three required settings are checked.
 */
#include "ombrix-pack/link_recipe.h"

namespace {

enum recipe_key { key_compiler, key_resource_compiler, key_resource_flag, key_link_flag, key_link_file, key_library };

struct key_form {
    const char* name;
    recipe_key key;
};

// Keys match by exact name only; any other key is rejected as unknown.
const key_form key_table[] = {
    {"compiler", key_compiler},       {"resource-compiler", key_resource_compiler},
    {"resource-flag", key_resource_flag}, {"link-flag", key_link_flag},
    {"link-file", key_link_file},     {"library", key_library},
};

// A kit file is named, never reached by a path: the kit is one folder.
bool is_plain_name(const std::string& name) {
    // Rejects any slash and the two directory names, so a link-file names an entry directly inside
    // the kit folder.
    return name.find('/') == std::string::npos && name != "." && name != "..";
}

bool set_once(std::string* setting, const std::string& value, const char* key, std::string* why) {
    // An empty setting counts as unset. read_line refuses empty values, so a second line for the
    // same key is always caught.
    if (!setting->empty()) {
        *why = std::string("a second ") + key;
        return false;
    }
    *setting = value;
    return true;
}

bool apply_line(recipe_key key, const std::string& value, link_recipe* recipe, std::string* why) {
    switch (key) {
        case key_compiler: return set_once(&recipe->compiler, value, "compiler", why);
        case key_resource_compiler: return set_once(&recipe->resource_compiler, value, "resource-compiler", why);
        case key_resource_flag: recipe->resource_flags.push_back(value); return true;
        case key_link_flag: recipe->link_flags.push_back(value); return true;
        case key_link_file:
            if (!is_plain_name(value)) {
                *why = "link-file '" + value + "' is not a file name inside the kit";
                return false;
            }
            recipe->link_files.push_back(value);
            return true;
        case key_library: recipe->libraries.push_back(value); return true;
    }
    return false;
}

bool read_line(const std::string& line, link_recipe* recipe, std::string* why) {
    // Only the first space splits. "link-flag -a b" gives the name link-flag and the value "-a b".
    // A line with no space gets an empty value.
    const size_t space = line.find(' ');
    const std::string name = line.substr(0, space);
    const std::string value = space == std::string::npos ? std::string() : line.substr(space + 1);
    for (const key_form& form : key_table) {
        if (name != form.name) continue;
        if (value.empty()) {
            *why = name + " has no value";
            return false;
        }
        return apply_line(form.key, value, recipe, why);
    }
    *why = "unknown setting '" + name + "'";
    return false;
}

}  // namespace

bool parse_link_recipe(const std::string& text, link_recipe* recipe, std::string* why) {
    *recipe = link_recipe();
    size_t start = 0;
    // number counts every line, blank and comment lines included, so an error names the line as it
    // stands in the text.
    for (int number = 1; start < text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // end+1 steps past the newline; at the text's end it passes size and ends the loop, so a
        // trailing newline adds no line.
        start = end + 1;
        // Only a # in the first column marks a comment. A line starting with a space splits into
        // an empty name and fails as an unknown setting.
        if (line.empty() || line[0] == '#') continue;
        if (!read_line(line, recipe, why)) {
            *why = "line " + std::to_string(number) + ": " + *why;
            return false;
        }
    }
    // Checked in this order, so a recipe missing several settings names only the first.
    if (recipe->compiler.empty()) *why = "it names no compiler";
    else if (recipe->resource_compiler.empty()) *why = "it names no resource-compiler";
    else if (recipe->link_files.empty()) *why = "it names no link-file";
    else return true;
    return false;
}

// Replaces both tools whatever the recipe named: the prefix x86_64-w64-mingw32- gives
// x86_64-w64-mingw32-g++. Flags, files and libraries are kept.
void use_toolchain_prefix(const std::string& prefix, link_recipe* recipe) {
    recipe->compiler = prefix + "g++";
    recipe->resource_compiler = prefix + "windres";
}
