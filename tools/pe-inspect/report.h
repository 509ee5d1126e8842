// The line-oriented report ombrix-pe-inspect prints: "key: value" lines in
// a fixed order, one item per line, except the manifest text, which comes
// verbatim between "manifest-begin" and "manifest-end". An image the
// packer wrote also shows its constants, "constant: name=value".
#pragma once
#include <string>

#include "tools/pe/byte_view.h"

// Builds the report for the bytes of a whole PE32+ file. Returns false with
// a one-line reason in *error, and *report untouched, when any part the
// report covers is malformed.
bool build_report(byte_view file, std::string* report, std::string* error);
