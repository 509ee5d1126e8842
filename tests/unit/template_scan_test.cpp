/*
 * Tests the scanner that splits a path template into literal, placeholder and unclosed pieces, and
 * checks the placeholder table against its enumeration. describe turns one scan into a single line
 * of text, so that each table row can compare a whole split at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "paths/template_scan.h"
#include "test_text.h"

namespace {

// The pieces of a template, one letter a piece: L literal, P placeholder
// (with its name, or ? when unknown), U unclosed; each with its text.
std::string describe(const char* template_ascii) {
    text16 text = t16(template_ascii);
    std::string out;
    for (const unit16* p = text.c_str(); *p != 0;) {
        template_piece piece;
        // next_template_piece returns the point just after the piece it filled, so the loop steps
        // through the text until the terminator.
        p = next_template_piece(p, &piece);
        if (!out.empty()) out += " ";
        switch (piece.kind) {
            case template_literal: out += "L"; break;
            case template_placeholder:
                out += "P";
                out += piece.which == placeholder_unknown ? "?" : placeholder_name(piece.which);
                break;
            case template_unclosed: out += "U"; break;
        }
        out += "'" + narrow(text16(piece.text, piece.length)) + "'";
    }
    return out;
}

}  // namespace

// As the rows show, an empty or unknown name still forms one placeholder piece, and a '{' met
// inside a name ends the earlier text as unclosed and starts a new piece.
TEST(template_scan, splits_literals_placeholders_and_unclosed_braces) {
    struct row {
        const char* template_text;
        const char* pieces;
    } rows[] = {
        {"{TEMP}\\onefile_{PID}", "PTEMP'{TEMP}' L'\\onefile_' PPID'{PID}'"},
        {"{cache_dir}\\x", "PCACHE_DIR'{cache_dir}' L'\\x'"},
        {"{TIME_US}{TIME}", "PTIME_US'{TIME_US}' PTIME'{TIME}'"},
        {"{}", "P?'{}'"},
        {"{NOPE}", "P?'{NOPE}'"},
        {"{TEMPX}", "P?'{TEMPX}'"},
        {"a}b", "L'a}b'"},
        {"{TEMP", "U'{TEMP'"},
        {"x{a{PID}", "L'x' U'{a' PPID'{PID}'"},
        {"{{", "U'{' U'{'"},
    };
    for (const row& r : rows) EXPECT_EQ(r.pieces, describe(r.template_text)) << r.template_text;
}

// The one table of placeholders (paths/placeholders.h): a row per
// placeholder, in the enumeration's order, each name its own.
TEST(placeholders, the_table_has_a_row_per_placeholder_in_order) {
    // Walks every value below placeholder_unknown; a row whose units are digits or random text
    // must have a nonzero most, and fewest must never exceed most.
    for (int i = 0; i < placeholder_unknown; ++i) {
        const placeholder_row& row = placeholder_row_of(static_cast<placeholder>(i));
        EXPECT_EQ(i, static_cast<int>(row.which)) << row.name;
        text16 braced = t16((std::string("{") + row.name + "}").c_str());
        template_piece piece;
        next_template_piece(braced.c_str(), &piece);
        EXPECT_EQ(row.which, piece.which) << row.name << " is found by its name";
        bool shaped = row.units == units_digits || row.units == units_random_text;
        EXPECT_EQ(shaped, row.most > 0) << row.name;
        EXPECT_LE(row.fewest, row.most) << row.name;
    }
}
