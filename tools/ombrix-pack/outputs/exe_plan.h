// Everything about an executable that does not depend on its payload,
// settled before anything is compressed: its texts, where it unpacks, the
// kit's stub, and its resources (icon, version record, manifest, splash
// picture), from the options, the program it packs as it is
// (image/program_look.h), or the kit.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "ombrix-pack/image/image_texts.h"
#include "ombrix-pack/image/program_look.h"
#include "ombrix-pack/image/resource_section.h"
#include "ombrix-pack/image/stub_image.h"
#include "ombrix-pack/inputs/collect_entries.h"
#include "ombrix-pack/inputs/pack_inputs.h"
#include "ombrix-pack/outputs/exe_settings.h"

struct exe_plan {
    stub_image stub;
    image_texts texts;
    image_extraction extraction;
    std::vector<resource_entry> resources;
    uint64_t payload_room;  // the largest payload the image can hold
    // What the image took from the program packed as it is, in words for
    // the summary ("its console subsystem, icon, ..."); empty for a module.
    std::string taken;
    // Neither --company nor the program's version record named a maker:
    // {COMPANY} gives the product's text.
    bool company_is_product = false;
};

// Needs the settings and sources as parsed and the output's path. Makes
// every cheap check (texts, version, extraction folder, kit, stub, icon,
// manifest, splash picture), records the kit's files and the others read
// in inputs, and fills plan. Fails, reported, on any refusal.
bool plan_exe(const exe_settings& settings, const pack_sources& sources, const std::string& output, exe_plan* plan,
              pack_inputs* inputs);

// Doubts about an executable that passed every check, said before it is
// written: a name Windows does not start as a program (Explorer opens a
// file without .exe with another program, or asks which), and a folder
// named by the product twice because {COMPANY} fell back to it. The
// version record's CompanyName gets the same fallback without a word:
// Windows' file properties do not show it.
void report_plan_doubts(const exe_plan& plan, const std::string& output);
