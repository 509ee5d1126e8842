// The kit folder a run reads the launcher's parts from: the stub images an
// executable is written from (image/kit_files.h), and the runner a program
// is packed with (inputs/runner_entry.h).
#pragma once
#include <string>

// given (--kit), or the kit installed beside the packer
// (host/install_layout.h). False, reported, when neither is there.
bool locate_kit(const std::string& given, std::string* kit);
