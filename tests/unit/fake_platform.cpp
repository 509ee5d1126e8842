#include "fake_platform.h"

#include <stdlib.h>
#include <string.h>

#include <map>
#include <vector>

#include "base/handoff_env.h"
#include "paths/template_platform.h"

// The launcher keeps every value copy for good; the fake owns them instead,
// so tests and fuzzers stay free of leaks.
static std::vector<unit16*> handed_out;
static std::map<std::string, std::basic_string<unit16>> environment;

// Longest value the Windows environment holds.
enum { value_limit = 32767 };

fake_platform fake;

void reset_fake_platform() {
    fake.temp_path = U16("C:\\Users\\u\\AppData\\Local\\Temp\\");
    fake.temp_fails = false;
    fake.profile_folder = U16("C:\\Users\\u");
    fake.local_appdata_folder = U16("C:\\Users\\u\\AppData\\Local");
    fake.shell_folder_fails = false;
    fake.has_program = true;
    fake.program = U16("C:\\Apps\\Tool.exe");
    fake.process_id = 4242;
    fake.system_time = 133000000001234567;
    fake.performance_counter = 987654321;
    environment.clear();
    for (unit16* copy : handed_out) free(copy);
    handed_out.clear();
}

// GetTempPathW's contract: the length, or the size needed without writing.
uint32_t platform_temp_path(unit16* out, uint32_t capacity) {
    if (fake.temp_fails) return 0;
    uint32_t n = static_cast<uint32_t>(fake.temp_path.size());
    if (n + 1 > capacity) return n + 1;
    memcpy(out, fake.temp_path.c_str(), (n + 1) * sizeof(unit16));
    return n;
}

// A folder of 260 units or more can't come from the shell: taken as failure.
bool platform_shell_folder(int csidl, unit16* out) {
    const std::basic_string<unit16>& folder = csidl == csidl_profile ? fake.profile_folder : fake.local_appdata_folder;
    if (fake.shell_folder_fails || folder.size() >= shell_folder_capacity) return false;
    memcpy(out, folder.c_str(), (folder.size() + 1) * sizeof(unit16));
    return true;
}

const unit16* platform_program_text() { return fake.has_program ? fake.program.c_str() : nullptr; }
uint32_t platform_process_id() { return fake.process_id; }
int64_t platform_system_time() { return fake.system_time; }
int64_t platform_performance_counter() { return fake.performance_counter; }

unit16* get_environment_value(const char* name) {
    auto found = environment.find(name);
    if (found == environment.end() || found->second.empty() || found->second.size() > value_limit) return nullptr;
    const std::basic_string<unit16>& value = found->second;
    unit16* copy = static_cast<unit16*>(malloc((value.size() + 1) * sizeof(unit16)));
    if (copy == nullptr) return nullptr;
    memcpy(copy, value.c_str(), (value.size() + 1) * sizeof(unit16));
    handed_out.push_back(copy);
    return copy;
}

void set_environment_value(const char* name, const unit16* value) { environment[name] = value; }
void unset_environment_value(const char* name) { environment.erase(name); }
