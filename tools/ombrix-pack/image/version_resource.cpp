/*
 * Serialises a VS_VERSIONINFO tree. block writes one node (length, value length, kind, UTF-16 key,
 * value, children) and fills in its length afterwards. version_resource nests the string table and
 * the VarFileInfo translation under the root, and the fixed part from fixed_info is the root's
 * value.
 */
#include "ombrix-pack/image/version_resource.h"

#include <vector>

#include "ombrix-pack/common/le_bytes.h"
#include "ombrix-pack/common/utf8_text.h"

namespace {

enum { binary_value = 0, text_value = 1 };

const uint32_t fixed_signature = 0xFEEF04BD;
const uint32_t fixed_structure_version = 0x00010000;

// Adds a terminating zero unit, so u"ab" gives 6 bytes.
std::string utf16_bytes(const std::u16string& units) {
    std::string out;
    for (char16_t unit : units) append_le(&out, unit, 2);
    append_le(&out, 0, 2);
    return out;
}

// One block: its length, the value's length, the value's kind, the key,
// the value and the children, each of the last three 32-bit aligned. The
// length covers everything but the padding after the last child.
std::string block(const std::u16string& key, int kind, const std::string& value, uint16_t value_length,
                  const std::vector<std::string>& children) {
    std::string out;
    // Placeholder for the length, overwritten once the block is complete.
    append_le(&out, 0, 2);
    append_le(&out, value_length, 2);
    append_le(&out, kind, 2);
    out += utf16_bytes(key);
    // Pads after the key even when the value is empty, so the value or the first child starts
    // 32-bit aligned.
    pad_to(&out, 4);
    out += value;
    for (const std::string& child : children) {
        pad_to(&out, 4);
        out += child;
    }
    // Measured before any trailing pad, so the length leaves out the padding that a parent inserts
    // before the next child.
    put_le(&out, 0, out.size(), 2);
    return out;
}

std::string string_block(const std::u16string& key, const std::string& utf8_value) {
    std::u16string value;
    utf8_to_utf16(utf8_value, &value);
    // A text value's length counts UTF-16 units including the terminator, not bytes: "1.0" gives
    // 4.
    return block(key, text_value, utf16_bytes(value), static_cast<uint16_t>(value.size() + 1), {});
}

std::string fixed_info(const image_version& version) {
    const uint32_t most = (uint32_t(version.parts[0]) << 16) | version.parts[1];
    const uint32_t least = (uint32_t(version.parts[2]) << 16) | version.parts[3];
    std::string out;
    // Thirteen words, 52 bytes: signature, structure version, the version as file and then product
    // version, flags mask, flags, OS, type, subtype and the two date words.
    for (uint32_t field : {fixed_signature, fixed_structure_version, most, least, most, least, 0x3Fu, 0u, 0x4u, 0x1u,
                           0u, 0u, 0u})
        append_le(&out, field, 4);
    return out;
}

}  // namespace

std::string version_resource(const image_texts& texts) {
    const std::string version = version_dotted(texts.version);
    const std::string table = block(u"000004b0", text_value, "", 0,
                                    {string_block(u"CompanyName", texts.company),
                                     string_block(u"ProductName", texts.product),
                                     string_block(u"FileDescription", texts.product),
                                     string_block(u"ProductVersion", version), string_block(u"FileVersion", version),
                                     string_block(u"OriginalFilename", texts.internal_name + ".exe"),
                                     string_block(u"InternalName", texts.internal_name)});
    std::string translation;
    // The translation value: two 16-bit words, 4 bytes, the value length its block gives.
    append_le(&translation, 0x0000, 2);
    append_le(&translation, 0x04B0, 2);
    const std::string variables =
        block(u"VarFileInfo", text_value, "", 0, {block(u"Translation", binary_value, translation, 4, {})});
    const std::string fixed = fixed_info(texts.version);
    // The root's value length is in bytes (52 for the fixed part), unlike a text value's count of
    // units.
    return block(u"VS_VERSION_INFO", binary_value, fixed, static_cast<uint16_t>(fixed.size()),
                 {block(u"StringFileInfo", text_value, "", 0, {table}), variables});
}
