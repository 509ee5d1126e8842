// The module check on hand-built images (every header field under our
// control), on damaged copies of them, and on DLLs from the cross compiler.
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exact_bytes.h"
#include "le_put.h"
#include "ombrix-pack/inputs/pe_module_check.h"
#include "ombrix-pack/inputs/program_check.h"

namespace {

// Run under the sanitizers (scripts/sanitize.sh) on a buffer of exactly
// the image's size, a read past its end fails the test.
pe_check_result check(const std::vector<unsigned char>& bytes) {
    std::string why;
    uint16_t machine = 0;
    exact_bytes image(bytes);
    pe_check_result result = check_pe_module(image.view(), &machine, &why);
    if (result != pe_ok) {
        EXPECT_FALSE(why.empty());
    }
    return result;
}

// Layout: headers in the first 0x200 bytes, one section (RVA 0x1000, file
// offset 0x200, 0x200 bytes) holding the export directory, the name pointer
// table at RVA 0x1040 and the names from RVA 0x1080.
enum { pe_at = 0x40, section_rva = 0x1000, section_file = 0x200 };

struct image_shape {
    bool pe32_plus = true;
    bool dll = true;
    std::vector<std::string> exports = {"run_code"};
};

std::vector<unsigned char> build_image(const image_shape& shape) {
    std::vector<unsigned char> b(0x400, 0);
    b[0] = 'M', b[1] = 'Z';
    put32(&b, 0x3C, pe_at);
    memcpy(&b[pe_at], "PE\0\0", 4);
    const size_t file_header = pe_at + 4, optional = file_header + 20;
    const uint32_t optional_size = shape.pe32_plus ? 0xF0 : 0xE0;
    put16(&b, file_header, shape.pe32_plus ? 0x8664 : 0x14C);
    put16(&b, file_header + 2, 1);
    put16(&b, file_header + 16, optional_size);
    put16(&b, file_header + 18, 0x0002 | (shape.dll ? 0x2000 : 0));
    put16(&b, optional, shape.pe32_plus ? 0x20B : 0x10B);
    const size_t directories = optional + (shape.pe32_plus ? 112 : 96);
    put32(&b, directories - 4, 16);
    put32(&b, directories, section_rva);
    put32(&b, directories + 4, 0x100);
    const size_t section = optional + optional_size;
    memcpy(&b[section], ".edata", 6);
    put32(&b, section + 8, 0x200);
    put32(&b, section + 12, section_rva);
    put32(&b, section + 16, 0x200);
    put32(&b, section + 20, section_file);
    put32(&b, section_file + 24, static_cast<uint32_t>(shape.exports.size()));
    put32(&b, section_file + 32, section_rva + 0x40);
    uint32_t name_rva = section_rva + 0x80;
    for (size_t i = 0; i < shape.exports.size(); ++i) {
        put32(&b, section_file + 0x40 + 4 * i, name_rva);
        memcpy(&b[section_file + (name_rva - section_rva)], shape.exports[i].c_str(), shape.exports[i].size() + 1);
        name_rva += static_cast<uint32_t>(shape.exports[i].size() + 1);
    }
    return b;
}

struct image_case {
    const char* what;
    image_shape shape;
    void (*damage)(std::vector<unsigned char>*);
    pe_check_result expected;
};

void no_damage(std::vector<unsigned char>*) {}

const image_case image_cases[] = {
    {"PE32+ DLL exporting run_code", {}, no_damage, pe_ok},
    {"PE32 DLL exporting run_code", {false, true, {"run_code"}}, no_damage, pe_ok},
    {"run_code after other names", {true, true, {"a", "run_codes", "run_code"}}, no_damage, pe_ok},
    {"near misses only", {true, true, {"run_codex", "run_cod", "Run_code", "_run_code"}}, no_damage, pe_no_run_code},
    {"no exported names", {true, true, {}}, no_damage, pe_no_run_code},
    {"not a DLL", {true, false, {"run_code"}}, no_damage, pe_not_dll},
    {"no MZ", {}, [](std::vector<unsigned char>* b) { (*b)[0] = 'X'; }, pe_not_pe},
    {"no PE signature", {}, [](std::vector<unsigned char>* b) { (*b)[pe_at + 1] = 'X'; }, pe_not_pe},
    {"PE offset past the end", {}, [](std::vector<unsigned char>* b) { put32(b, 0x3C, 0xFFFFFFF0); }, pe_not_pe},
    {"unknown optional header", {}, [](std::vector<unsigned char>* b) { put16(b, pe_at + 24, 0x107); }, pe_malformed},
    {"no export directory", {}, [](std::vector<unsigned char>* b) { put32(b, pe_at + 24 + 112, 0); }, pe_no_run_code},
    {"no data directories", {}, [](std::vector<unsigned char>* b) { put32(b, pe_at + 24 + 108, 0); }, pe_no_run_code},
    {"export directory in no section", {},
     [](std::vector<unsigned char>* b) { put32(b, pe_at + 24 + 112, 0x9000); }, pe_malformed},
    {"section data past the end", {},
     [](std::vector<unsigned char>* b) { put32(b, pe_at + 24 + 0xF0 + 20, 0x7FFFFFF0); }, pe_malformed},
    {"name table past the end", {},
     [](std::vector<unsigned char>* b) { put32(b, section_file + 32, section_rva + 0x1FE); }, pe_malformed},
    {"name count beyond the table", {},
     [](std::vector<unsigned char>* b) { put32(b, section_file + 24, 0xFFFFFFFF); }, pe_malformed},
    {"name pointing outside", {},
     [](std::vector<unsigned char>* b) { put32(b, section_file + 0x40, 0x7FFFFFFF); }, pe_no_run_code},
    {"name cut by the end of the file", {},
     [](std::vector<unsigned char>* b) {
         put32(b, section_file + 0x40, section_rva + 0x1FC);
         memcpy(&(*b)[0x3FC], "run_", 4);
     },
     pe_no_run_code},
};

// A module whose run_code was compiled as C++ exports it mangled: the
// refusal names that export and points at extern "C"; other C++ names
// that merely contain the text do not draw the hint.
TEST(pe_module_check, points_a_mangled_run_code_at_extern_c) {
    struct hint_case {
        std::vector<std::string> exports;
        const char* hint;  // nullptr: none
    } const cases[] = {
        {{"_Z8run_codev"}, "only the C++ name _Z8run_codev: declare run_code extern \"C\""},
        {{"helper", "_ZN3app8run_codeEPKwi"}, "only the C++ name _ZN3app8run_codeEPKwi"},
        {{"_Z18run_code_and_morev", "_Z9run_codexv"}, nullptr},
        {{"run_codex"}, nullptr},
    };
    for (const hint_case& c : cases) {
        image_shape shape;
        shape.exports = c.exports;
        exact_bytes image(build_image(shape));
        std::string why;
        uint16_t machine = 0;
        ASSERT_EQ(check_pe_module(image.view(), &machine, &why), pe_no_run_code) << c.exports[0];
        if (c.hint != nullptr) EXPECT_NE(why.find(c.hint), std::string::npos) << why;
        else EXPECT_EQ(why.find("C++"), std::string::npos) << why;
    }
}

TEST(pe_module_check, classifies_images) {
    for (const image_case& c : image_cases) {
        std::vector<unsigned char> bytes = build_image(c.shape);
        c.damage(&bytes);
        EXPECT_EQ(check(bytes), c.expected) << c.what;
    }
}

// Every cut of a good image is refused.
TEST(pe_module_check, refuses_every_truncation_without_reading_past_it) {
    for (bool pe32_plus : {true, false}) {
        image_shape shape;
        shape.pe32_plus = pe32_plus;
        const std::vector<unsigned char> whole = build_image(shape);
        const size_t needed = section_file + 0x80 + sizeof "run_code";
        for (size_t size = 0; size < needed; ++size)
            EXPECT_NE(check(std::vector<unsigned char>(whole.begin(), whole.begin() + size)), pe_ok) << "size " << size;
    }
}

// Damage anywhere in the headers and tables may change the verdict but
// never leads to a read outside the image (which the sanitizers catch).
TEST(pe_module_check, survives_any_damaged_byte) {
    const std::vector<unsigned char> whole = build_image(image_shape());
    for (size_t at = 0; at < section_file + 0x90; ++at) {
        for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
            std::vector<unsigned char> bytes = whole;
            bytes[at] = value;
            check(bytes);
        }
    }
}

TEST(pe_module_check, checks_files_from_the_cross_compiler) {
    struct file_case {
        const char* path;
        pe_check_result expected;
    } const cases[] = {
        {FIXTURE_RUN_CODE_DLL, pe_ok},
        {FIXTURE_PLAIN_DLL, pe_no_run_code},
        {FIXTURE_NOT_A_PE, pe_not_pe},
        {FIXTURE_RUN_CODE_DLL ".missing", pe_malformed},
    };
    for (const file_case& c : cases) {
        std::string why;
        uint16_t machine = 0;
        EXPECT_EQ(check_pe_module_file(c.path, &machine, &why), c.expected) << c.path << ": " << why;
        if (c.expected == pe_ok) {
            EXPECT_EQ(machine, 0x8664);
        }
    }
}

// An ordinary program, packed as it is: an executable for the GUI or the
// console subsystem that 64-bit Windows starts (x86-64 or x86); a DLL or no
// PE at all is no program, and any other executable is refused with why.
TEST(program_check, tells_programs_from_modules_and_refuses_what_windows_would_not_start) {
    enum { subsystem_at = pe_at + 24 + 68, machine_at = pe_at + 4 };
    struct program_case {
        const char* what;
        bool dll;
        uint16_t machine;
        uint16_t subsystem;
        program_check_result expected;
        bool console;
    } const cases[] = {
        {"x86-64 console program", false, 0x8664, 3, program_ok, true},
        {"x86-64 windowed program", false, 0x8664, 2, program_ok, false},
        {"x86 windowed program", false, 0x014C, 2, program_ok, false},
        {"a DLL", true, 0x8664, 2, program_not_executable, false},
        {"ARM64 program", false, 0xAA64, 2, program_refused, false},
        {"native subsystem", false, 0x8664, 1, program_refused, false},
        {"EFI application", false, 0x8664, 10, program_refused, false},
    };
    for (const program_case& c : cases) {
        image_shape shape;
        shape.dll = c.dll;
        shape.pe32_plus = c.machine == 0x8664 || c.machine == 0xAA64;
        std::vector<unsigned char> bytes = build_image(shape);
        put16(&bytes, machine_at, c.machine);
        put16(&bytes, subsystem_at, c.subsystem);
        exact_bytes image(bytes);
        program_facts facts = {};
        std::string why;
        EXPECT_EQ(c.expected, check_program(image.view(), &facts, &why)) << c.what << ": " << why;
        if (c.expected == program_refused) {
            EXPECT_FALSE(why.empty()) << c.what;
        }
        if (c.expected == program_ok) {
            EXPECT_EQ(c.console, facts.console) << c.what;
        }
    }
    std::string why;
    program_facts facts = {};
    EXPECT_EQ(program_not_executable, check_program_file(FIXTURE_NOT_A_PE, &facts, &why));
    EXPECT_EQ(program_not_executable, check_program_file(FIXTURE_RUN_CODE_DLL, &facts, &why));
}

}  // namespace
