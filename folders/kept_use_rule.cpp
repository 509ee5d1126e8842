/*
 * Both checks need now strictly after the stored time, so a clock set back makes nothing due.
 */
#include "folders/kept_use_rule.h"

bool kept_folder_unused_long(uint64_t last_use, uint64_t now) {
    return now > last_use && now - last_use >= kept_folder_unused_limit;
}

bool kept_folder_removal_due(uint64_t previous_use, uint64_t now) {
    return now > previous_use && now - previous_use >= kept_folder_removal_interval;
}
