// An application's own manifest, checked before it replaces the kit's:
// the manifests applications use pass, and what Windows could not parse is
// refused with the fault and its line.
#include <string>

#include <gtest/gtest.h>

#include "file_bytes.h"
#include "ombrix-pack/inputs/manifest_check.h"

namespace {

TEST(manifest_check, accepts_real_manifests_and_names_the_first_fault) {
    // Accepted rows cover the kit's own manifest, a leading UTF-8 byte-order mark with CRLF line
    // ends, a prefixed root, entity and character references, and CDATA.
    struct row {
        const char* what;
        std::string text;
        const char* refusal;  // part of the reason; nullptr: accepted
    } const rows[] = {
        {"the kit's own", file_bytes(LAUNCHER_MANIFEST), nullptr},
        {"elevation",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\r\n"
         "<assembly xmlns='urn:schemas-microsoft-com:asm.v1' manifestVersion='1.0'>\r\n"
         "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\"><security><requestedPrivileges>"
         "<requestedExecutionLevel level=\"requireAdministrator\" uiAccess=\"false\"/>"
         "</requestedPrivileges></security></trustInfo></assembly>",
         nullptr},
        {"prefixed root, comments, references, CDATA",
         "<!-- made by hand -->\n<asmv1:assembly xmlns:asmv1='urn:schemas-microsoft-com:asm.v1' "
         "manifestVersion='1.0'><description>A &amp; B &#233; &#x4E2D; <![CDATA[<raw>]]></description>"
         "</asmv1:assembly>\n<!-- end -->\n",
         nullptr},
        {"empty", "", "no root element"},
        {"not UTF-8", "<assembly>\xC3</assembly>", "not UTF-8"},
        {"NUL inside", std::string("<assembly>\0</assembly>", 22), "NUL"},
        {"another root", "<configuration></configuration>", "root element is <configuration>"},
        {"unclosed root", "<assembly>\n<a/>\n", "<assembly> is not closed"},
        {"crossed tags", "<assembly><a><b></a></b></assembly>", "</a> closes <b>"},
        {"unquoted value", "<assembly manifestVersion=1.0/>", "'manifestVersion' is not quoted"},
        {"attribute twice", "<assembly a='1' a='2'/>", "'a' is given twice"},
        {"unknown entity", "<assembly>&nbsp;</assembly>", "unknown reference '&nbsp;'"},
        {"bare ampersand", "<assembly>A & B</assembly>", "'&' starts no reference"},
        {"two roots", "<assembly/><assembly/>", "text after the root element"},
        {"document type", "<!DOCTYPE assembly><assembly/>", "document type declaration"},
        {"comment not closed", "<assembly><!-- x</assembly>", "a comment is not closed"},
        {"'<' in a value", "<assembly a='<'/>", "'<' inside the value"},
        {"fault's line", "<assembly>\n\n<a b='1'c='2'/></assembly>", "(line 3)"},
    };
    for (const row& r : rows) {
        std::string why;
        const bool ok = check_manifest(r.text, &why);
        if (r.refusal == nullptr) {
            EXPECT_TRUE(ok) << r.what << ": " << why;
        } else {
            EXPECT_FALSE(ok) << r.what;
            // The "NUL inside" row is built with an explicit length of 22 (10 + 1 + 11), so the
            // NUL stays in the string rather than ending it.
            EXPECT_NE(why.find(r.refusal), std::string::npos) << r.what << ": " << why;
        }
    }
}

}  // namespace
