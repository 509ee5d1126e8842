/*
 * Checks that a file is a PE executable, not a DLL, built for x86-64 or x86 and for the GUI or
 * console subsystem. It fills program_facts for the caller. This code writes *why only for
 * program_refused.
 */
#include "ombrix-pack/inputs/program_check.h"

#include <stdio.h>

#include "ombrix-pack/host/file_view.h"
#include "tools/pe/pe_image.h"

namespace {

const uint16_t machine_x86 = 0x014C;
const uint16_t subsystem_gui = 2;
const uint16_t subsystem_console = 3;

// A 16-bit value gives at most six characters plus the terminator, which fits the 8-byte buffer;
// 0x14c gives "0x014c".
std::string hex4(uint16_t value) {
    char text[8];
    snprintf(text, sizeof text, "0x%04x", value);
    return text;
}

}  // namespace

program_check_result check_program(byte_view file, program_facts* facts, std::string* why) {
    pe_image image;
    if (parse_pe_image(file, &image, why) != pe_parsed || (image.characteristics & pe_characteristic_dll) != 0)
        return program_not_executable;
    // The facts are filled before the refusals, so a refused program still reports its machine and
    // subsystem kind.
    facts->machine = image.machine;
    facts->console = image.subsystem == subsystem_console;
    if (image.machine != pe_machine_x86_64 && image.machine != machine_x86) {
        *why = "it is a program for another processor (machine " + hex4(image.machine) +
               "); 64-bit Windows on x86-64 starts x86-64 and x86 programs";
        return program_refused;
    }
    if (image.subsystem != subsystem_gui && image.subsystem != subsystem_console) {
        *why = "it is not a desktop program (subsystem " + std::to_string(image.subsystem) +
               "; a program runs in the GUI or the console subsystem)";
        return program_refused;
    }
    return program_ok;
}

program_check_result check_program_file(const std::string& path, program_facts* facts, std::string* why) {
    file_view view;
    if (!open_file_view(path, &view, why)) return program_not_executable;
    const program_check_result result = check_program(view.bytes, facts, why);
    close_file_view(&view);
    return result;
}
