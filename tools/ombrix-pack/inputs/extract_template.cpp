#include "ombrix-pack/inputs/extract_template.h"

#include <stdio.h>

#include <initializer_list>
#include <vector>

#include "folders/run_mark_text.h"
#include "ombrix-pack/common/text_units.h"
#include "ombrix-pack/common/utf8_text.h"
#include "paths/template_scan.h"
#include "payload/entry_name.h"

const char default_extract_template[] = "{TEMP}\\onefile_{PID}_{TIME_US}_{RANDOM}";
const char default_cache_template[] = "{CACHE_DIR}\\{COMPANY}\\{PRODUCT}\\{VERSION}";

namespace {

// Stand-ins for what the placeholders give at run time: a rooted folder for
// the three that start a template, plain names for the rest. Only the shape
// of the result is checked, never these values.
const char16_t sample_root[] = u"C:\\R";

const int literal_text = -1;

struct template_use {
    bool placeholder[placeholder_unknown + 1] = {};
    bool literal_root = false;  // it starts with a drive or a UNC path
    std::u16string relative;    // the expansion after its root
    // For each unit of relative, the placeholder that gave it, or
    // literal_text.
    std::vector<int> source;
};

std::u16string utf16_of(const std::string& text) {
    std::u16string out;
    utf8_to_utf16(text, &out);
    return out;
}

std::u16string sample_value(placeholder which, const template_texts& texts) {
    const placeholder_row& row = placeholder_row_of(which);
    if (row.role == role_root) return sample_root;
    if (row.role != role_image_text) return u"x";
    switch (row.detail) {
        case text_company: return utf16_of(texts.company);
        case text_product: return utf16_of(texts.product);
        default: return utf16_of(texts.version);
    }
}

bool plays(placeholder which, placeholder_role role) { return placeholder_row_of(which).role == role; }

// The placeholders that play one of roles (every one when roles is
// empty), in braces and in the table's order, joined by separator and the
// last two by last_separator: "{TEMP}, {HOME} or {CACHE_DIR}".
std::string placeholders_playing(std::initializer_list<placeholder_role> roles, const char* separator = ", ",
                                 const char* last_separator = " and ") {
    std::vector<std::string> names;
    for (int i = 0; i < placeholder_unknown; ++i) {
        const placeholder which = static_cast<placeholder>(i);
        bool plays_one = roles.size() == 0;
        for (placeholder_role role : roles) plays_one = plays_one || plays(which, role);
        if (plays_one) names.push_back(std::string("{") + placeholder_name(which) + "}");
    }
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? last_separator : separator) + names[i];
    return text;
}

// The placeholders whose value differs on every run.
std::string run_placeholders() { return placeholders_playing({role_run_process, role_run_random, role_run_time}); }

// "C:\" or "\\server\share": how much of text is the root, or 0.
size_t literal_root_length(const std::u16string& text) {
    if (text.size() >= 3 && ((text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z') && text[1] == ':' &&
        text[2] == '\\')
        return 3;
    if (text.size() >= 3 && text[0] == '\\' && text[1] == '\\' && text[2] != '\\') {
        size_t server_end = text.find(u'\\', 2);
        if (server_end == std::u16string::npos || server_end + 1 >= text.size()) return 0;
        size_t share_end = text.find(u'\\', server_end + 1);
        return share_end == std::u16string::npos ? text.size() : share_end + 1;
    }
    return 0;
}

bool scan(const std::u16string& text, const template_texts& texts, template_use* use, std::string* why) {
    std::u16string expanded;
    bool first = true;
    bool rooted = false;
    for (const char16_t* p = text.c_str(); *p != 0; first = false) {
        template_piece piece;
        p = as_char16(next_template_piece(as_units(p), &piece));
        const std::u16string written(as_char16(piece.text), piece.length);
        if (piece.kind == template_unclosed) {
            *why = "'" + utf16_to_utf8(written) + "' has no closing brace";
            return false;
        }
        if (piece.kind == template_literal) {
            size_t root = first ? literal_root_length(written) : 0;
            if (first) {
                rooted = root > 0;
                use->literal_root = rooted;
            }
            expanded += written.substr(root);
            use->source.insert(use->source.end(), written.size() - root, literal_text);
            continue;
        }
        if (piece.which == placeholder_unknown) {
            *why = "unknown placeholder " + utf16_to_utf8(written) + " (known: " + placeholders_playing({}, " ", " ") +
                   ")";
            return false;
        }
        use->placeholder[piece.which] = true;
        if (first && plays(piece.which, role_root)) {
            rooted = true;
            continue;
        }
        const std::u16string value = sample_value(piece.which, texts);
        expanded += value;
        use->source.insert(use->source.end(), value.size(), piece.which);
    }
    if (!rooted) {
        *why = "it must start with " + placeholders_playing({role_root}, ", ", ", ") +
               ", a drive (C:\\) or a UNC path (\\\\server\\share), so that it names the same absolute folder "
               "wherever the program is started from";
        return false;
    }
    // The root's own backslash, if the template wrote one after it.
    if (!expanded.empty() && expanded[0] == '\\') {
        expanded.erase(0, 1);
        use->source.erase(use->source.begin());
    }
    use->relative = expanded;
    return true;
}

// True when a used placeholder plays one of the roles.
bool uses_role(const bool* used, std::initializer_list<placeholder_role> roles) {
    for (int i = 0; i < placeholder_unknown; ++i) {
        for (placeholder_role role : roles) {
            if (used[i] && plays(static_cast<placeholder>(i), role)) return true;
        }
    }
    return false;
}

bool varies_per_run(const bool* used) {
    return uses_role(used, {role_run_random, role_run_process, role_run_time});
}

// Marks in used the placeholders that text names.
void mark_placeholders(const std::u16string& text, bool* used) {
    for (const char16_t* p = text.c_str(); *p != 0;) {
        template_piece piece;
        p = as_char16(next_template_piece(as_units(p), &piece));
        if (piece.kind == template_placeholder) used[piece.which] = true;
    }
}

// A fresh folder is made, and removed after the run, as the template's last
// component; the sweep of abandoned runs lists its parent and knows a run's
// folder by that component's shape. So everything that varies between runs
// belongs there, enough of it to make the folder unique, and nothing whose
// value the sweep can't know.
bool check_fresh_folder_leaf(const std::u16string& text, std::string* why) {
    const size_t last_backslash = text.rfind(u'\\');
    const size_t leaf_start = last_backslash == std::u16string::npos ? 0 : last_backslash + 1;
    bool parent_used[placeholder_unknown + 1] = {};
    bool used[placeholder_unknown + 1] = {};
    mark_placeholders(text.substr(0, leaf_start), parent_used);
    mark_placeholders(text.substr(leaf_start), used);
    if (varies_per_run(parent_used)) {
        *why = run_placeholders() +
               " belong in the last folder name: the launcher removes that folder after each run and finds "
               "abandoned ones beside it, so the folders above it must stay the same";
        return false;
    }
    const bool unique = uses_role(used, {role_run_random}) ||
                        (uses_role(used, {role_run_process}) && uses_role(used, {role_run_time}));
    if (!unique) {
        *why = "two running copies would share, and delete, one folder: use " +
               placeholders_playing({role_run_random}) + ", or " + placeholders_playing({role_run_process}) +
               " with " + placeholders_playing({role_run_time}, ", ", " or ") +
               "; to unpack once and keep the folder, use --cache";
        return false;
    }
    if (uses_role(used, {role_root, role_program})) {
        *why = "the last folder name may hold text, " +
               placeholders_playing({role_run_process, role_run_random, role_run_time, role_image_text}) +
               " only: the launcher must know its own folders by that name";
        return false;
    }
    return true;
}

// " in the literal text" or " in what {PRODUCT} gives ('A/B')": where a
// unit of the expansion came from.
std::string origin_of(int source, const template_texts& texts) {
    if (source == literal_text) return " in the template's text";
    const placeholder which = static_cast<placeholder>(source);
    const placeholder_row& row = placeholder_row_of(which);
    const bool defaulted = row.role == role_image_text && row.detail == text_company && texts.company_is_product;
    return std::string(" in what {") + placeholder_name(which) + "} gives ('" +
           utf16_to_utf8(sample_value(which, texts)) + "'" +
           (defaulted ? ", the product's text: no --company was given" : "") + ")";
}

bool refused_character(char16_t c) {
    return c < 0x20 || (c < 0x80 && std::u16string(u"<>:\"|?*").find(c) != std::u16string::npos);
}

// How many units the unit at of the expansion stands for at the least: a
// placeholder that varies between runs is written as one unit and takes
// its fewest; text and the image's texts are there as they are.
size_t fewest_units(const template_use& use, size_t at) {
    const int source = use.source[at];
    if (source == literal_text) return 1;
    const placeholder_row& row = placeholder_row_of(static_cast<placeholder>(source));
    return row.role == role_image_text || row.role == role_root ? 1 : row.fewest;
}

// The first folder name of the expansion that Windows refuses, and why,
// naming the part of the template that wrote it: a character, a dot or
// blank at its end, a device name, or a length past what Windows takes
// however short the placeholders that vary turn out (in the default mode
// with the run mark's suffix on the last name: the mark lies beside the
// run folder, named as it with the suffix). Empty when every name is one
// Windows accepts one by one (the whole may still be too long).
std::string bad_folder_name(const template_use& use, const template_texts& texts, bool cached) {
    const std::u16string& text = use.relative;
    const size_t suffix = text16_length(run_mark_suffix);
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(u'\\', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string name = text.substr(start, end - start);
        const std::string shown = utf16_to_utf8(name);
        const int last = end > start ? use.source[end - 1] : literal_text;
        if (name.empty()) {
            if (end == text.size() && start == 0) return "";
            return end == text.size() ? "it ends in a backslash" : "it has an empty folder name (two backslashes)";
        }
        for (size_t i = start; i < end; ++i) {
            const char16_t c = text[i];
            if (c == u'/')
                return "'/'" + origin_of(use.source[i], texts) +
                       ": a Windows path separates its folders with '\\', and a folder name can't hold '/'";
            if (refused_character(c)) {
                char unit[16];
                snprintf(unit, sizeof unit, c < 0x20 ? "U+%04X" : "'%c'", static_cast<unsigned>(c));
                return std::string("the character ") + unit + origin_of(use.source[i], texts) +
                       ": Windows refuses it in a folder name";
            }
        }
        if (name == u"." || name == u"..")
            return "the folder name '" + shown + "'" + origin_of(last, texts) + " leaves the folder it is in";
        if (name.back() == u'.' || name.back() == u' ')
            return "the folder name '" + shown + "'" + origin_of(last, texts) +
                   " ends in a dot or blank, which Windows drops";
        if (entry_component_is_device_name(as_units(name.c_str()), name.size()))
            return "the folder name '" + shown + "'" + origin_of(last, texts) + " is a device name to Windows";
        size_t length = 0;
        for (size_t i = start; i < end; ++i) length += fewest_units(use, i);
        const std::string shortened = utf16_to_utf8(name.substr(0, 24)) + (name.size() > 24 ? "..." : "");
        const std::string at_least = std::to_string(length) + " UTF-16 units long";
        if (length > longest_name_units)
            return "the folder name '" + shortened + "' is at least " + at_least + ", and Windows takes at most " +
                   std::to_string(longest_name_units) + " in one name";
        if (end == text.size() && !cached && length + suffix > longest_name_units)
            return "the last folder name '" + shortened + "' is at least " + at_least +
                   ": the run mark beside it adds '" + utf16_to_utf8(as_char16(run_mark_suffix)) +
                   "', and Windows takes at most " + std::to_string(longest_name_units) + " in one name";
        start = end + 1;
    }
    return "";
}

}  // namespace

bool check_extract_template(const std::string& template_text, bool cached, bool shared_root_allowed,
                            const template_texts& texts, std::string* why) {
    std::u16string text;
    if (template_text.empty() || !utf8_to_utf16(template_text, &text)) {
        *why = template_text.empty() ? "it is empty" : "it is not valid UTF-8";
        return false;
    }
    template_use use;
    if (!scan(text, texts, &use, why)) return false;
    const bool* used = use.placeholder;
    if (uses_role(used, {role_program})) {
        *why = placeholders_playing({role_program}) +
               " give the program's path as it was typed, so the folder would depend on how the program was "
               "started (a relative path, another drive letter or spelling)";
        return false;
    }
    if (use.literal_root && !shared_root_allowed) {
        *why = "it starts with a drive or a UNC path, where on a default Windows installation other users of the "
               "machine may create and change files: the launcher would run what they put there. Start it with " +
               placeholders_playing({role_root}, ", ", " or ") +
               ", or pass --allow-shared-root to use such a place all the same";
        return false;
    }
    if (!use.relative.empty()) {
        *why = bad_folder_name(use, texts, cached);
        if (why->empty() && !entry_name_is_valid(as_units(use.relative.c_str()), use.relative.size()))
            *why = "its folders are longer than a path inside the launcher's folder may be";
        if (!why->empty()) return false;
    }
    const bool varies = varies_per_run(used);
    if (cached && varies) {
        *why = "with --cache the folder must be the same on every start: " + run_placeholders() + " can't be used";
        return false;
    }
    if (cached) return true;
    return check_fresh_folder_leaf(text, why);
}

bool template_uses_company(const std::string& template_text) {
    std::u16string text;
    if (!utf8_to_utf16(template_text, &text)) return false;
    bool used[placeholder_unknown + 1] = {};
    mark_placeholders(text, used);
    for (int i = 0; i < placeholder_unknown; ++i) {
        const placeholder_row& row = placeholder_row_of(static_cast<placeholder>(i));
        if (used[i] && row.role == role_image_text && row.detail == text_company) return true;
    }
    return false;
}
