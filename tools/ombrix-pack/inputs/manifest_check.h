// An application's own manifest (--manifest), checked before it replaces
// the kit's: Windows refuses to start an image whose manifest it cannot
// parse ("the application has failed to start because its side-by-side
// configuration is incorrect"), so a broken one must not get that far.
#pragma once
#include <string>
#include <vector>

// True when bytes are well-formed UTF-8 XML (an optional byte order mark
// and declaration, comments and processing instructions, then one element
// with every tag closed in order, attributes quoted and unique, entity and
// character references known) whose root element is "assembly" (with or
// without a namespace prefix). Otherwise *why names the first fault and
// its line; a UTF-16 file is refused with the advice to save it as UTF-8.
bool check_manifest(const std::string& bytes, std::string* why);

// Needs a manifest check_manifest accepted. What it leaves out of what the
// kit's manifest says (supported systems, the common controls version 6, an
// execution level), each in words that say what leaving it out does; for
// warnings, since the manifest replaces the kit's whole.
std::vector<std::string> manifest_omissions(const std::string& bytes);
