// The private folder an executable is built in: generated sources, objects
// and tool logs, none of which the user should ever see half-made.
#pragma once
#include <string>

// With keep empty, creates a fresh private folder below $TMPDIR (or /tmp),
// removed should SIGINT, SIGTERM or SIGHUP stop the packer; otherwise
// creates the folder keep, which must not exist yet and is kept whatever
// happens. Stores its absolute path in *path. Fails, reported, when it
// cannot be created.
bool make_work_dir(const std::string& keep, std::string* path);

// Removes the fresh folder and all it holds; quietly does its best.
void remove_work_dir(const std::string& path);
