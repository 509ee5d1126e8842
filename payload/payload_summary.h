// What a cached launcher knows of its payload without decoding it: written
// by the packer beside the image's texts, from the payload it packed or
// wrapped.
#pragma once
#include "base/text16.h"

// The payload's identity: 16 lowercase hex digits, the 64-bit FNV-1a hash
// of the payload's bytes. It names the payload's kept folder, so other
// contents never share a folder.
extern "C" const unit16 payload_identity[];
// The first entry's name: the application module.
extern "C" const unit16 application_module_name[];
// How many files the archive holds, and their sizes added up; the splash
// launcher's progress bar reads the total in both modes, other default-mode
// images hold 0.
extern "C" const unsigned long long payload_entry_count;
extern "C" const unsigned long long payload_content_bytes;
