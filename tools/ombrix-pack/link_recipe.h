// The kit's launcher.link: how a launcher image is made (tools, flags, the
// kit's objects and archives, system libraries). The packer holds no link
// recipe of its own; it runs what this file says.
#pragma once
#include <string>
#include <vector>

struct link_recipe {
    std::string compiler;                      // assembles and links
    std::string resource_compiler;             // compiles launcher.rc
    std::vector<std::string> resource_flags;   // in order
    std::vector<std::string> link_flags;       // in order
    std::vector<std::string> link_files;       // kit file names, in order
    std::vector<std::string> libraries;        // linked as -lNAME, in order
};

// Reads the recipe's "key value" lines (blank and # lines skipped). Fails,
// with *why naming the line, on an unknown key, a key without a value, a
// second compiler or resource compiler, a link file that is not a plain
// name inside the kit, or a recipe without compiler, resource compiler or
// link file.
bool parse_link_recipe(const std::string& text, link_recipe* recipe, std::string* why);

// Another mingw-w64 of the same major version, named by its tool prefix
// ("x86_64-w64-mingw32-", or a path ending in one): the recipe's compiler
// becomes PREFIXg++ and its resource compiler PREFIXwindres.
void use_toolchain_prefix(const std::string& prefix, link_recipe* recipe);
