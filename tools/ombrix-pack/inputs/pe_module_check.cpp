/*
 * Decides whether a module's bytes form a PE DLL that exports run_code, and reports the image's
 * machine and, on refusal, a reason. check_pe_module_file maps the file, hands its bytes to
 * check_pe_module and unmaps it. check_pe_module parses the headers first, then tests the DLL
 * flag, then looks up the export.
 */
#include "ombrix-pack/inputs/pe_module_check.h"

#include "ombrix-pack/host/file_view.h"
#include "tools/pe/pe_exports.h"
#include "tools/pe/pe_image.h"

pe_check_result check_pe_module(byte_view file, uint16_t* machine, std::string* why) {
    pe_image image;
    switch (parse_pe_image(file, &image, why)) {
        case pe_parsed: break;
        case pe_parse_not_pe: return pe_not_pe;
        case pe_parse_malformed: return pe_malformed;
    }
    *machine = image.machine;
    // The machine is stored before this test, so a caller gets it even for pe_not_dll or a missing
    // export.
    if ((image.characteristics & pe_characteristic_dll) == 0) {
        *why = "it is a PE image but not a DLL";
        return pe_not_dll;
    }
    switch (find_pe_export(file, image, "run_code", why)) {
        case pe_export_found: return pe_ok;
        case pe_export_missing: {
            std::string mangled;
            // A missing plain export may still be present under a C++ mangled name; the hint is
            // appended to the reason find_pe_export already wrote.
            if (find_mangled_pe_export(file, image, "run_code", &mangled))
                *why += ", only the C++ name " + mangled + ": declare run_code extern \"C\" (docs/application.md)";
            return pe_no_run_code;
        }
        case pe_export_malformed: return pe_malformed;
    }
    return pe_malformed;
}

pe_check_result check_pe_module_file(const std::string& path, uint16_t* machine, std::string* why) {
    file_view view;
    if (!open_file_view(path, &view, why)) {
        *why = "cannot read it: " + *why;
        return pe_malformed;
    }
    const pe_check_result result = check_pe_module(view.bytes, machine, why);
    close_file_view(&view);
    return result;
}
