// UTF-16LE text as PE images store it (resource names, version record
// strings), turned into UTF-8 for the tools that read images.
#pragma once
#include <string>

#include "tools/pe/byte_view.h"

// UTF-16LE units to UTF-8; an odd trailing byte is dropped and an unpaired
// surrogate becomes U+FFFD.
std::string utf16le_to_utf8(byte_view units);
