#include "ombrix-pack/rc_writer.h"

// Inside an rc string a backslash starts a C escape and a quote is written
// twice; the UTF-8 bytes pass as they are (the template sets code page 65001).
static std::string rc_string(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '"') out += "\"\"";
        else out += c;
    }
    return out;
}

static bool field_value(const std::string& name, const image_texts& texts, const std::string& icon_path,
                        const std::string& manifest_path, std::string* value) {
    if (name == "COMPANY") *value = rc_string(texts.company);
    else if (name == "PRODUCT") *value = rc_string(texts.product);
    else if (name == "INTERNAL_NAME") *value = rc_string(texts.internal_name);
    else if (name == "VERSION_COMMA") *value = version_comma(texts.version);
    else if (name == "VERSION_TEXT") *value = version_dotted(texts.version);
    else if (name == "ICON_PATH") *value = rc_string(icon_path);
    else if (name == "MANIFEST_PATH") *value = rc_string(manifest_path);
    else return false;
    return true;
}

// A field is @NAME@ with NAME of capitals and underscores, as in CMake's
// configure_file; any other '@' is plain text.
static size_t field_end(const std::string& text, size_t open) {
    size_t at = open + 1;
    while (at < text.size() && ((text[at] >= 'A' && text[at] <= 'Z') || text[at] == '_')) ++at;
    return at > open + 1 && at < text.size() && text[at] == '@' ? at : std::string::npos;
}

bool fill_rc_template(const std::string& rc_template, const image_texts& texts, const std::string& icon_path,
                      const std::string& manifest_path, std::string* rc, std::string* why) {
    rc->clear();
    size_t at = 0;
    while (at < rc_template.size()) {
        const size_t open = rc_template.find('@', at);
        if (open == std::string::npos) break;
        const size_t close = field_end(rc_template, open);
        if (close == std::string::npos) {
            rc->append(rc_template, at, open + 1 - at);
            at = open + 1;
            continue;
        }
        rc->append(rc_template, at, open - at);
        const std::string name = rc_template.substr(open + 1, close - open - 1);
        std::string value;
        if (!field_value(name, texts, icon_path, manifest_path, &value)) {
            *why = "unknown field @" + name + "@";
            return false;
        }
        *rc += value;
        at = close + 1;
    }
    if (at < rc_template.size()) rc->append(rc_template, at, std::string::npos);
    return true;
}
