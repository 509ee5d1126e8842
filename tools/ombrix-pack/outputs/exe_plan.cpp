#include "ombrix-pack/outputs/exe_plan.h"

#include "ombrix-pack/common/utf8_text.h"
#include "ombrix-pack/host/file_io.h"
#include "ombrix-pack/host/host_paths.h"
#include "ombrix-pack/host/report.h"
#include "ombrix-pack/image/ico_file.h"
#include "ombrix-pack/image/image_writer.h"
#include "ombrix-pack/image/kit_files.h"
#include "ombrix-pack/image/splash_picture.h"
#include "ombrix-pack/image/version_resource.h"
#include "ombrix-pack/inputs/extract_template.h"
#include "ombrix-pack/inputs/kit_folder.h"
#include "ombrix-pack/inputs/manifest_check.h"
#include "ombrix-pack/inputs/program_check.h"
#include "resources/image_constants.h"

namespace {

// The program the first input is, when it is one: what the image may take
// from it.
struct program_source {
    bool is_program = false;
    std::string name;  // its file name, for messages
    program_look look;
};

const char default_version[] = "1.0.0.0";

bool ends_in_exe(const std::string& name) {
    if (name.size() <= 4 || name[name.size() - 4] != '.') return false;
    const char* ending = "exe";
    for (int i = 0; i < 3; ++i)
        if ((name[name.size() - 3 + i] | 0x20) != ending[i]) return false;
    return true;
}

std::string without_exe(std::string name) {
    if (ends_in_exe(name)) name.resize(name.size() - 4);
    return name;
}

// A module's sources have no look of their own; a --payload wrap has no
// sources at all.
bool read_program(const pack_sources& sources, program_source* program) {
    program_facts facts;
    std::string why;
    if (sources.module.empty() || check_program_file(sources.module, &facts, &why) != program_ok) return true;
    program->is_program = true;
    program->name = path_leaf(sources.module);
    return read_program_look(sources.module, &program->look);
}

// The text given with option, or else the program's field of that name,
// or else fallback; checked as the version record takes it, the message
// naming where it came from.
bool pick_text(const std::string& given, const std::string& from_program, const std::string& fallback,
               const char* option, const char* field, std::string* text) {
    *text = !given.empty() ? given : !from_program.empty() ? from_program : fallback;
    std::string why;
    if (check_image_text(*text, &why)) return true;
    if (given.empty() && !from_program.empty())
        report_error("the program's version record has %s '%s', which cannot be used: %s; give %s",
                     field, printable_path(*text).c_str(), why.c_str(), option);
    else
        report_error("%s cannot be used: %s", option, why.c_str());
    return false;
}

bool texts_given(const exe_settings& settings) {
    return !settings.company.empty() || !settings.product.empty() || !settings.app_version.empty() ||
           !settings.internal_name.empty();
}

// The version record's texts: each as given, or the program's, or the
// default from the output's name.
bool plan_texts(const exe_settings& settings, const program_look& look, const std::string& output,
                image_texts* texts) {
    if (settings.app_version.empty() && look.has_version_numbers) {
        for (int i = 0; i < 4; ++i) texts->version.parts[i] = look.version_numbers[i];
    } else if (!parse_image_version(settings.app_version.empty() ? default_version : settings.app_version,
                                    &texts->version)) {
        report_error("--app-version must be %s, not '%s'", image_version_form,
                     printable_path(settings.app_version).c_str());
        return false;
    }
    return pick_text(settings.internal_name, without_exe(look.internal_name), without_exe(path_leaf(output)),
                     "--internal-name", "InternalName", &texts->internal_name) &&
           pick_text(settings.product, look.product, texts->internal_name, "--product", "ProductName",
                     &texts->product) &&
           pick_text(settings.company, look.company, texts->product, "--company", "CompanyName", &texts->company);
}

// The extraction folder's template, checked with the texts it may use.
bool plan_extraction(const exe_settings& settings, const image_texts& texts, bool company_is_product,
                     image_extraction* extraction) {
    extraction->cached = settings.cache;
    extraction->shows_progress = !settings.splash.empty();
    const bool given = !settings.extract_to.empty();
    extraction->folder_template =
        given ? settings.extract_to : settings.cache ? default_cache_template : default_extract_template;
    std::string why;
    std::u16string units;
    if (utf8_to_utf16(extraction->folder_template, &units) && units.size() >= OMBRIX_TEMPLATE_ROOM)
        why = "it is longer than the launcher's " + std::to_string(OMBRIX_TEMPLATE_ROOM - 1) + " UTF-16 units";
    else if (check_extract_template(extraction->folder_template, settings.cache, settings.allow_shared_root,
                                    {texts.company, texts.product, version_dotted(texts.version), company_is_product},
                                    &why))
        return true;
    const std::string shown = printable_path(extraction->folder_template);
    if (given)
        report_error("--extract-to '%s' cannot be used: %s", shown.c_str(), why.c_str());
    else
        report_error("--cache's folder '%s' cannot be used: %s (or give another with --extract-to)", shown.c_str(),
                     why.c_str());
    return false;
}

bool read_kit_file(const std::string& kit, const std::string& name, std::string* bytes, pack_inputs* inputs) {
    const std::string path = join_path(kit, name);
    std::string why;
    if (!record_input_file(path, "the kit file", inputs)) return false;
    if (read_whole_file(path, bytes, &why)) return true;
    report_error("cannot read the kit file %s: %s", printable_path(path).c_str(), why.c_str());
    return false;
}

// The application's manifest in place of the kit's, checked as Windows
// will read it.
bool read_own_manifest(const std::string& path, std::string* manifest, pack_inputs* inputs) {
    std::string why;
    if (!record_input_file(path, "the manifest", inputs)) return false;
    if (!read_whole_file(path, manifest, &why)) {
        report_error("cannot read the manifest %s: %s", printable_path(path).c_str(), why.c_str());
        return false;
    }
    if (!check_manifest(*manifest, &why)) {
        report_error("--manifest %s cannot be used: %s", printable_path(path).c_str(), why.c_str());
        return false;
    }
    for (const std::string& omission : manifest_omissions(*manifest))
        report_warning("--manifest %s %s", printable_path(path).c_str(), omission.c_str());
    return true;
}

// The manifest the image carries: --manifest's, the program's as it is
// (Windows already reads it when it starts the program), or the kit's.
bool plan_manifest(const exe_settings& settings, const program_source& program, const std::string& kit,
                   std::string* manifest, pack_inputs* inputs) {
    if (!settings.manifest.empty()) return read_own_manifest(settings.manifest, manifest, inputs);
    if (program.look.manifest.empty()) return read_kit_file(kit, kit_manifest_file, manifest, inputs);
    *manifest = program.look.manifest;
    return true;
}

bool read_icon(const std::string& path, icon_resources* icons) {
    std::string bytes, why;
    if (!read_whole_file(path, &bytes, &why)) {
        report_error("cannot read the icon %s: %s", printable_path(path).c_str(), why.c_str());
        return false;
    }
    if (read_ico(bytes, icons, &why)) return true;
    report_error("the icon %s cannot be used: %s", printable_path(path).c_str(), why.c_str());
    return false;
}

// The icons the image carries: --icon's, the program's (none when it has
// none), or the kit's.
bool plan_icons(const exe_settings& settings, const program_source& program, const std::string& kit,
                icon_resources* icons, pack_inputs* inputs) {
    if (settings.icon.empty() && program.is_program) {
        *icons = program.look.icons;
        return true;
    }
    const std::string path = settings.icon.empty() ? join_path(kit, kit_default_icon_file) : settings.icon;
    return record_input_file(path, settings.icon.empty() ? "the kit file" : "the icon", inputs) &&
           read_icon(path, icons);
}

// The splash picture, decoded into the resource the launcher shows as it
// is; an empty one without --splash.
bool read_splash(const std::string& path, std::string* picture, pack_inputs* inputs) {
    if (path.empty()) return true;
    std::string bytes, why;
    if (!record_input_file(path, "the splash picture", inputs)) return false;
    if (read_whole_file(path, &bytes, &why) && read_splash_png(bytes, picture, &why)) return true;
    report_error("the splash picture %s cannot be used: %s", printable_path(path).c_str(), why.c_str());
    return false;
}

// The console launcher for --console or a console program, the splash
// launcher, the only one that shows a picture, for --splash, the GUI
// launcher otherwise.
bool choose_stub_kind(const exe_settings& settings, const program_source& program, launcher_kind* kind) {
    const bool console = settings.kind == launcher_console || (program.is_program && program.look.console);
    if (settings.splash.empty()) {
        *kind = console ? launcher_console : launcher_gui;
        return true;
    }
    if (console) {
        // --console with --splash is refused as the options are read.
        report_error("--splash is for a windowed application; the program %s is a console program",
                     printable_path(program.name).c_str());
        return false;
    }
    *kind = launcher_splash;
    return true;
}

// The program's version record as it is, unless an option gives a text of
// the packer's own record.
std::string plan_version_record(const exe_settings& settings, const program_look& look, const image_texts& texts) {
    return !look.version.empty() && !texts_given(settings) ? look.version : version_resource(texts);
}

// "hello.exe's console subsystem, icon, version record and manifest".
std::string taken_from(const exe_settings& settings, const program_source& program) {
    if (!program.is_program) return "";
    std::vector<std::string> taken;
    if (settings.kind != launcher_console || program.look.console)
        taken.push_back(program.look.console ? "console subsystem" : "GUI subsystem");
    if (settings.icon.empty() && !program.look.icons.images.empty()) taken.push_back("icon");
    if (!program.look.version.empty() && !texts_given(settings)) taken.push_back("version record");
    if (settings.manifest.empty() && !program.look.manifest.empty()) taken.push_back("manifest");
    if (taken.empty()) return "";
    std::string text = program.name + "'s ";
    for (size_t i = 0; i < taken.size(); ++i)
        text += (i == 0 ? "" : i + 1 == taken.size() ? " and " : ", ") + taken[i];
    return text;
}

// The stub, the manifest, the icon and the splash picture, each recorded as
// an input; the resources are made now, so a kit, icon, manifest or picture
// that cannot serve is found before anything is compressed.
bool plan_kit(const exe_settings& settings, const pack_sources& sources, const program_source& program,
              exe_plan* plan, pack_inputs* inputs) {
    std::string kit;
    launcher_kind kind;
    if (!locate_kit(sources.kit, &kit) || !choose_stub_kind(settings, program, &kind)) return false;
    inputs->kit = kit;
    const std::string stub_name = stub_file_name(kind);
    const std::string stub_path = join_path(kit, stub_name);
    std::string manifest, splash, why;
    if (!record_input_file(stub_path, "the kit file", inputs)) return false;
    if (!read_stub_image(stub_path, &plan->stub, &why)) {
        report_error("the kit's %s cannot be used: %s", stub_name.c_str(), why.c_str());
        return false;
    }
    icon_resources icons;
    if (!plan_manifest(settings, program, kit, &manifest, inputs) ||
        !plan_icons(settings, program, kit, &icons, inputs) || !read_splash(settings.splash, &splash, inputs))
        return false;
    const std::string version = plan_version_record(settings, program.look, plan->texts);
    plan->resources = image_resources(icons, splash, version, manifest);
    plan->payload_room = image_payload_room(plan->stub, resource_section(plan->resources, 0).size());
    plan->taken = taken_from(settings, program);
    return true;
}

}  // namespace

bool plan_exe(const exe_settings& settings, const pack_sources& sources, const std::string& output, exe_plan* plan,
              pack_inputs* inputs) {
    program_source program;
    if (!read_program(sources, &program)) return false;
    plan->company_is_product = settings.company.empty() && program.look.company.empty();
    return plan_texts(settings, program.look, output, &plan->texts) &&
           plan_extraction(settings, plan->texts, plan->company_is_product, &plan->extraction) &&
           plan_kit(settings, sources, program, plan, inputs);
}

void report_plan_doubts(const exe_plan& plan, const std::string& output) {
    const std::string name = path_leaf(output);
    if (!ends_in_exe(name))
        report_warning("%s does not end in .exe: Windows will not start it from Explorer (name it %s.exe)",
                       printable_path(output).c_str(), printable_path(name).c_str());
    if (plan.company_is_product && template_uses_company(plan.extraction.folder_template))
        report_warning("no --company given: {COMPANY} in the extraction folder's template '%s' is the product's "
                       "text, '%s'; give --company to name that folder after its maker",
                       printable_path(plan.extraction.folder_template).c_str(),
                       printable_path(plan.texts.company).c_str());
}
