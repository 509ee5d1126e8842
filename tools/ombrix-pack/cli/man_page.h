// ombrix-pack(1), written from the option table and the usage texts that
// --help shows, so the manual never differs from the tool.
#pragma once
#include <string>

// The manual page in man(7) markup, for the given version of the tool.
std::string pack_man_page(const char* version);
