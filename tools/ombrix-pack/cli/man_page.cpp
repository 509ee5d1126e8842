#include "ombrix-pack/cli/man_page.h"

#include "ombrix-pack/cli/option_table.h"

namespace {

// Text for roff: a backslash is \e, a dash \- (so that it stays a dash
// when copied), and a line may not start with a control character.
std::string roff_text(const std::string& text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
        line_start = c == '\n';
    }
    return out;
}

// The help's lines made one paragraph: roff fills it to the reader's width.
std::string joined_lines(const char* text) {
    std::string out;
    for (const char* c = text; *c != '\0'; ++c) out += *c == '\n' ? ' ' : *c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// "\fB\-o\fR, \fB\-\-output\fR \fIPATH\fR"
std::string option_heading(const option_row& row) {
    std::string out;
    if (row.short_name != 0) out += "\\fB\\-" + std::string(1, row.short_name) + "\\fR, ";
    out += "\\fB" + roff_text(std::string("--") + row.long_name) + "\\fR";
    if (row.value_name != nullptr) out += " \\fI" + roff_text(row.value_name) + "\\fR";
    return out;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

std::string pack_man_page(const char* version) {
    const usage_texts texts = pack_usage_texts();
    std::string out = ".TH OMBRIX\\-PACK 1 \"\" \"ombrix-onefile " + roff_text(version) + "\" \"User Commands\"\n";
    // Words are never broken at a line's end: options and paths stay whole.
    out += ".nh\n.ad l\n";
    out += ".SH NAME\nombrix\\-pack \\- pack a Windows application into one self-unpacking executable\n";
    out += ".SH SYNOPSIS\n";
    for (size_t i = 0; i < texts.form_count; ++i)
        out += std::string(i == 0 ? "" : ".br\n") + "\\fBombrix\\-pack\\fR " + roff_text(texts.forms[i]) + "\n";
    out += ".SH DESCRIPTION\n" + roff_text(joined_lines(texts.description)) + "\n";
    const option_rows table = pack_option_table();
    for (option_scope scope : {scope_any, scope_exe}) {
        out += ".SH " + upper(scope_heading(scope)) + "\n";
        for (size_t i = 0; i < table.count; ++i) {
            const option_row& row = table.rows[i];
            if (row.scope != scope) continue;
            out += ".TP\n" + option_heading(row) + "\n" + roff_text(joined_lines(row.help)) + "\n";
        }
    }
    out += ".SH NOTES\n" + roff_text(joined_lines(texts.notes)) + "\n";
    out += ".SH SEE ALSO\n\\fBombrix\\-pe\\-inspect\\fR \\-\\-help, which reads a packed executable back; the\n"
           "packaging guide and the application contract, docs/packaging.md and docs/application.md in\n"
           "share/doc/ombrix\\-onefile of the install\n";
    return out;
}
