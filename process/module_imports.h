// The DLLs a PE image imports, read from its file's bytes: when the
// application module won't load for a missing DLL, the launcher names the
// one neither its folder nor Windows has (missing_dll.h). Pure and
// bounds-checked, so it builds natively for unit tests and fuzzing.
#pragma once
#include <stddef.h>

// Room for one DLL name, terminator included: Windows' longest file name.
enum { import_name_capacity = 256 };
// The most import descriptors read, far more than a module has: a table
// with no end in sight is taken as damaged.
enum { import_descriptors_most = 4096 };

// Gets each name in turn; returns false to stop the walk.
typedef bool (*import_visitor)(const char* name, void* context);

// Calls visit(name, context) for each DLL named in the import directory of
// the PE32 or PE32+ image whose file is bytes[0..size) (not the delay-load
// directory), in table order, until visit returns false. Each name is 1 to
// import_name_capacity - 1 bytes, none of them a control character.
// Reads only inside bytes, within the raw data of the section each part
// lies in, and ends for any input. True when the table was walked to its
// end (an image without an import directory has no names) or visit
// stopped it; false when the bytes are no PE image, the table or a name
// lies outside the file's section data, the table holds more than
// import_descriptors_most descriptors, or a name breaks the rule above:
// the names before it have been visited.
bool visit_module_imports(const unsigned char* bytes, size_t size, import_visitor visit, void* context);
