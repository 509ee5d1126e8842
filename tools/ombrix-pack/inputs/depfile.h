// The dependency file a build tool reads to know when to pack again: one
// Makefile-style rule, "OUTPUT: INPUT...", that Ninja and Make both read.
#pragma once
#include <string>

#include "ombrix-pack/inputs/pack_inputs.h"

// A path as a Makefile rule holds it: blanks as "\ ", '#' as "\#", '$' as
// "$$".
std::string depfile_escape(const std::string& path);

// The rule naming output and every file and folder of inputs, once each,
// one per continued line. False, with *why, when a path holds a line break,
// which no rule can hold.
bool depfile_rule(const std::string& output, const pack_inputs& inputs, std::string* rule, std::string* why);
