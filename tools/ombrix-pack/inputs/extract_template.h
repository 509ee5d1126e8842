// The extraction folder's template given with --extract-to: checked at pack
// time with the launcher's own template scanner, so a template the launcher
// could not turn into a sound folder never reaches an image.
#pragma once
#include <string>

// The templates a launcher uses when none is given.
extern const char default_extract_template[];  // a fresh folder per run
extern const char default_cache_template[];    // --cache: one folder per payload

// The texts {COMPANY}, {PRODUCT} and {VERSION} (and the two other version
// placeholders) expand to in the image, UTF-8.
struct template_texts {
    std::string company;
    std::string product;
    std::string version;
    bool company_is_product = false;  // no --company: {COMPANY} gives the product's text
};

// True when template_text (UTF-8) expands, on every start, to an absolute
// folder whose names Windows accepts: every placeholder known and closed;
// it starts with {TEMP}, {HOME}, {CACHE_DIR}, or, with shared_root_allowed
// only, a drive ("C:\") or a UNC path ("\\server\share"), places other
// users may write to; it uses none of {PROGRAM}, {PROGRAM_BASE} and
// {PROGRAM_DIR}, which depend on how the program was typed; the texts it
// uses make valid folder names. A
// template for fresh folders (cached false) must make every run's folder
// unique ({RANDOM}, or {PID} with {TIME_US} or {TIME}) in its last
// component, which alone may vary and may use no folder placeholder
// ({TEMP}, {HOME}, {CACHE_DIR}, {PROGRAM...}); one for --cache
// must give the same folder on every start (no {PID}, {RANDOM}, {TIME_US},
// {TIME}). Otherwise false, with *why saying what is wrong.
bool check_extract_template(const std::string& template_text, bool cached, bool shared_root_allowed,
                            const template_texts& texts, std::string* why);

// True when template_text (UTF-8) names {COMPANY}, in any case.
bool template_uses_company(const std::string& template_text);
