/*
 * Checks a manifest's well-formedness with a small XML scanner and searches it for what the kit's
 * manifest declares. check_manifest first refuses UTF-16, text that is not UTF-8, and NUL bytes.
 * It then drives one xml_reader cursor through the prolog, the element tree and whatever follows
 * it. Each reading step advances r.at, and on a fault calls fail, which writes *why with the line
 * number and returns false for the caller to pass on. manifest_omissions does no parsing: it only
 * searches the raw bytes for marker strings.
 */
#include "ombrix-pack/inputs/manifest_check.h"

#include <string.h>

#include <vector>

#include "ombrix-pack/common/utf8_text.h"

namespace {

// text is held by reference, so the string must outlive the reader.
struct xml_reader {
    const std::string& text;
    size_t at;
    std::string* why;
};

bool fail(xml_reader* r, const std::string& what) {
    size_t line = 1;
    for (size_t i = 0; i < r->at && i < r->text.size(); ++i) line += r->text[i] == '\n';
    *r->why = what + " (line " + std::to_string(line) + ")";
    return false;
}

bool at_end(const xml_reader& r) { return r.at >= r.text.size(); }
// Near the end of the text, the shorter remainder does not match a longer prefix.
bool starts(const xml_reader& r, const char* prefix) { return r.text.compare(r.at, strlen(prefix), prefix) == 0; }

void skip_space(xml_reader* r) {
    while (!at_end(*r) && strchr(" \t\r\n", r->text[r->at]) != nullptr) ++r->at;
}

// Names as manifests use them: ASCII letters, digits and "_:.-", or any
// character beyond ASCII; the first not a digit, '.' or '-'.
bool name_char(char c, bool first) {
    // Bytes of 0x80 and above pass one by one, so UTF-8 names, already validated as a whole, are
    // accepted without decoding.
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':') return true;
    return !first && ((c >= '0' && c <= '9') || c == '.' || c == '-');
}

bool read_name(xml_reader* r, std::string* name) {
    const size_t start = r->at;
    while (!at_end(*r) && name_char(r->text[r->at], r->at == start)) ++r->at;
    if (r->at == start) return fail(r, "a name was expected");
    *name = r->text.substr(start, r->at - start);
    return true;
}

// After '&': a known entity or a character reference, up to its ';'.
bool read_reference(xml_reader* r) {
    // The cursor is just past '&'. For "&amp;" ref is "amp"; for "&#x41;" it is "#x41", checked as
    // hex from index 2; for "&#65;" it is checked as decimal from index 1.
    const size_t end = r->text.find(';', r->at);
    // A ';' more than 10 characters on is refused, so a bare '&' is reported where it stands
    // instead of reaching a distant ';'.
    if (end == std::string::npos || end - r->at > 10) return fail(r, "'&' starts no reference ending in ';'");
    const std::string ref = r->text.substr(r->at, end - r->at);
    static const char* const known[] = {"amp", "lt", "gt", "quot", "apos"};
    bool ok = false;
    for (const char* name : known) ok |= ref == name;
    if (!ok && ref.size() > 1 && ref[0] == '#') {
        const bool hex = ref[1] == 'x';
        const size_t digits = hex ? 2 : 1;
        // "&#x;" gives ref "#x", whose size 2 is not above 2, so a reference with no digits is
        // refused.
        ok = ref.size() > digits && ref.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789", digits) ==
                                        std::string::npos;
    }
    if (!ok) return fail(r, "unknown reference '&" + ref + ";'");
    r->at = end + 1;
    return true;
}

// Up to the closing text, which is skipped too.
bool skip_past(xml_reader* r, const char* close, const char* what) {
    // On failure the cursor is not moved, so the reported line is where the unclosed construct
    // begins.
    const size_t end = r->text.find(close, r->at);
    if (end == std::string::npos) return fail(r, std::string(what) + " is not closed");
    r->at = end + strlen(close);
    return true;
}

// Comments and processing instructions, which may stand between elements.
bool read_misc(xml_reader* r, bool* read) {
    *read = true;
    // *read tells the caller whether something was consumed; the callers loop until nothing more
    // is.
    if (starts(*r, "<!--")) return skip_past(r, "-->", "a comment");
    if (starts(*r, "<?")) return skip_past(r, "?>", "a processing instruction");
    *read = false;
    return true;
}

bool read_attributes(xml_reader* r, bool* empty_element) {
    std::vector<std::string> names;
    for (;;) {
        // before marks where this round started. If no space was skipped and the tag does not end,
        // the next attribute touches the previous one: in <a x="1"y="2"> the y is refused.
        const size_t before = r->at;
        skip_space(r);
        if (at_end(*r)) return fail(r, "a tag is not closed");
        if (starts(*r, "/>")) {
            r->at += 2;
            *empty_element = true;
            return true;
        }
        if (r->text[r->at] == '>') {
            ++r->at;
            *empty_element = false;
            return true;
        }
        if (r->at == before) return fail(r, "attributes must be separated by white space");
        std::string name;
        if (!read_name(r, &name)) return false;
        // Names are compared whole, so "a:x" and "b:x" count as different attributes.
        for (const std::string& seen : names)
            if (seen == name) return fail(r, "the attribute '" + name + "' is given twice");
        names.push_back(name);
        skip_space(r);
        if (at_end(*r) || r->text[r->at] != '=') return fail(r, "the attribute '" + name + "' has no '='");
        ++r->at;
        skip_space(r);
        if (at_end(*r) || (r->text[r->at] != '"' && r->text[r->at] != '\''))
            return fail(r, "the value of '" + name + "' is not quoted");
        const char quote = r->text[r->at++];
        // Inside a value, '<' is refused and each '&' must begin a reference, which read_reference
        // consumes through its ';'.
        while (!at_end(*r) && r->text[r->at] != quote) {
            if (r->text[r->at] == '<') return fail(r, "'<' inside the value of '" + name + "'");
            if (r->text[r->at++] == '&' && !read_reference(r)) return false;
        }
        if (at_end(*r)) return fail(r, "the value of '" + name + "' is not closed");
        ++r->at;
    }
}

// From the root's '<' to the end of its closing tag.
bool read_element_tree(xml_reader* r, std::string* root) {
    // Needs the cursor on the root's '<'. open is the stack of elements not yet closed; the loop
    // runs until it is empty again. An empty root such as <assembly/> ends it after one pass.
    std::vector<std::string> open;
    do {
        if (at_end(*r)) return fail(r, "the element <" + open.back() + "> is not closed");
        const char c = r->text[r->at];
        bool misc = false;
        // Text between tags is skipped unchecked, apart from its references.
        if (c != '<') {
            ++r->at;
            if (c == '&' && !read_reference(r)) return false;
            continue;
        }
        if (!read_misc(r, &misc)) return false;
        if (misc) continue;
        if (starts(*r, "<![CDATA[")) {
            if (!skip_past(r, "]]>", "a CDATA section")) return false;
            continue;
        }
        if (starts(*r, "<!")) return fail(r, "a declaration ('<!') inside the document");
        if (starts(*r, "</")) {
            r->at += 2;
            std::string name;
            if (!read_name(r, &name)) return false;
            // A closing tag must match the innermost open element, so <a><b></a> fails here.
            if (name != open.back())
                return fail(r, "</" + name + "> closes <" + open.back() + ">");
            skip_space(r);
            if (at_end(*r) || r->text[r->at] != '>') return fail(r, "</" + name + " is not closed by '>'");
            ++r->at;
            open.pop_back();
            continue;
        }
        ++r->at;
        std::string name;
        bool empty_element = false;
        if (!read_name(r, &name) || !read_attributes(r, &empty_element)) return false;
        // Only the first start tag, met while the stack is empty, is recorded as the root.
        if (open.empty()) *root = name;
        if (!empty_element) open.push_back(name);
    } while (!open.empty());
    return true;
}

std::string local_name(const std::string& name) {
    // "asm:assembly" gives "assembly"; a name without a colon is returned as it is.
    const size_t colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// A byte order mark of UTF-16, either order; without one, a '<' followed by
// a zero byte, as UTF-16 writes ASCII.
bool starts_with_utf16_mark(const std::string& bytes) {
    if (bytes.size() < 2) return false;
    const unsigned char a = static_cast<unsigned char>(bytes[0]), b = static_cast<unsigned char>(bytes[1]);
    // '<' followed by 0 is '<' in UTF-16 little-endian, and 0 followed by '<' is the big-endian
    // form.
    return (a == 0xFF && b == 0xFE) || (a == 0xFE && b == 0xFF) || (a == '<' && b == 0) || (a == 0 && b == '<');
}

// What the kit's manifest says that an application's may leave out, and
// what leaving it out does: the element's name, and the words.
struct kit_manifest_part {
    const char* mark;
    const char* omission;
};

// Each mark is searched for as a plain substring, not as a parsed element.
const kit_manifest_part kit_manifest_parts[] = {
    {"supportedOS",
     "declares no supported systems (<compatibility> with <supportedOS>): Windows then treats the program as one "
     "written for Vista, and reports it an older version"},
    {"Microsoft.Windows.Common-Controls",
     "has no dependency on the common controls version 6: its buttons, lists and dialogs get the old look"},
    {"requestedExecutionLevel",
     "requests no execution level (asInvoker): Windows may take it for an installer by its name and ask to "
     "elevate it, and redirects its writes to protected folders"},
};

}  // namespace

std::vector<std::string> manifest_omissions(const std::string& bytes) {
    std::vector<std::string> omissions;
    for (const kit_manifest_part& part : kit_manifest_parts)
        if (bytes.find(part.mark) == std::string::npos) omissions.push_back(part.omission);
    return omissions;
}

bool check_manifest(const std::string& bytes, std::string* why) {
    std::u16string units;
    // UTF-16 is tested first so that such a file gets the specific advice rather than the plain
    // "not UTF-8" message.
    if (starts_with_utf16_mark(bytes)) {
        *why = "it is UTF-16 text (as some Windows tools write it): save it as UTF-8";
        return false;
    }
    if (!utf8_to_utf16(bytes, &units)) {
        *why = "it is not UTF-8 text";
        return false;
    }
    // Checked after decoding, since the UTF-8 test alone does not refuse a NUL byte.
    if (bytes.find('\0') != std::string::npos) {
        *why = "it holds a NUL character";
        return false;
    }
    xml_reader r = {bytes, 0, why};
    // A UTF-8 byte order mark is skipped; the declaration is recognised only right after it, or at
    // the very start.
    if (starts(r, "\xEF\xBB\xBF")) r.at = 3;
    if (starts(r, "<?xml") && !skip_past(&r, "?>", "the XML declaration")) return false;
    for (bool misc = true; misc;) {
        skip_space(&r);
        if (!read_misc(&r, &misc)) return false;
    }
    // Any '<!' here that is not a comment, such as a DOCTYPE, is refused before the tree is read.
    if (starts(r, "<!")) return fail(&r, "a document type declaration is not allowed");
    if (at_end(r) || r.text[r.at] != '<') return fail(&r, "no root element: the text must start with '<assembly'");
    std::string root;
    if (!read_element_tree(&r, &root)) return false;
    // After the root, only white space, comments and processing instructions may follow; anything
    // else fails below.
    for (bool misc = true; misc;) {
        skip_space(&r);
        if (!read_misc(&r, &misc)) return false;
    }
    if (!at_end(r)) return fail(&r, "text after the root element's end");
    if (local_name(root) != "assembly") {
        *why = "its root element is <" + root + ">, not <assembly>";
        return false;
    }
    return true;
}
