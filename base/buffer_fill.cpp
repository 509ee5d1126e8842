/*
 * Classifies a length result: 0 failed, capacity or more cut off, otherwise filled.
 */
#include "base/buffer_fill.h"

buffer_fill buffer_fill_of(uint32_t returned, uint32_t capacity) {
    if (returned == 0) return buffer_failed;
    if (returned >= capacity) return buffer_cut_off;
    return buffer_filled;
}
