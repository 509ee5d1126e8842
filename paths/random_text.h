// The random part of the extraction directory's name.
#pragma once
#include <stdint.h>

#include "base/text16.h"

enum { random_text_length = 11 };

// The seed: both halves of the counter and of the address of the variable
// that holds it, and the process id, XORed; 0 becomes 1. The address brings
// the process's address-space randomisation into the mix.
uint32_t random_seed(uint64_t counter, uint32_t process_id, uint64_t counter_address);

// Eight xorshift32 steps from seed, the low byte of each, as 11 characters
// of the URL-safe base64 alphabet, no padding, then a terminator
// (out holds 12 units).
void random_text_from_seed(uint32_t seed, unit16* out);

// True when c is a character random_text_from_seed can write.
bool is_random_text_unit(unit16 c);
