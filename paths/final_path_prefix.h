#pragma once
#include "base/text16.h"

// Rewrites a final path as the system reports it into the usual form, in
// place: \\?\C:\dir\file becomes C:\dir\file and \\?\UNC\server\share\file
// becomes \\server\share\file. Any other form (a volume named by its GUID)
// keeps its prefix.
void strip_final_path_prefix(unit16* path);
