// Binding of the level-0 engine to the processor foundation.  Until the
// message catalogue and the keyword tables are in the tree, this file holds a
// minimal stand-in for each: the display texts of the level-0 keys the engine
// prints and an error counter.
#include "l0_services.h"

#include "support/law_draw.h"
#include "support/rng.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct display_row {
    const char* key;
    const char* french;
    const char* english;
};

// Stand-in only: the level-0 keyword table owns these texts.
const display_row stand_in_texts[] = {
    {"TLM0_ET", "ET", "AND"},
    {"TLM0_OU", "OU", "OR"},
    {"TLM0_NON", "NON", "NOT"},
    {"TLM0_AU_MOINS", "AU_MOINS", "AT_LEAST"},
    {"TLM0_PARMI", "PARMI", "WITHIN"},
    {"TLM0_DATE_COURANTE", "DATE_COURANTE", "CURRENT_DATE"},
    {"TLM0_INTEGRALE", "INTEGRALE", "INTEGRAL"},
    {"TLM0_DEJA_REALISE", "DEJA_REALISE", "ALREADY_REALIZED"},
    {"TLM0_TEMPS_DE_SEJOUR", "TEMPS_DE_SEJOUR", "STATE_TIME"},
    {"TLM0_d_boolean", "BOOLEEN", "BOOLEAN"},
    {"TLM0_d_integer", "ENTIER", "INTEGER"},
    {"TLM0_d_real", "REEL", "REAL"},
    {"TLM0_d_symbol", "SYMBOLIQUE", "SYMBOL"},
    {"TLM0_VRAI", "VRAI", "TRUE"},
    {"TLM0_FAUX", "FAUX", "FALSE"},
    {"TLM0_ctm", "T_C", "C_T"},
    {"TLM0_ctm_m", "T_C_M", "C_T_M"},
};

unsigned current_language = 0;
uint32_t error_count = 0;
std::string last_key;

bool report_common(const char* key)
{
    last_key = key ? key : "";
    bool info = std::strcmp(last_key.c_str(), "TLM_free_info") == 0 ||
                std::strcmp(last_key.c_str(), "TLM_no_modified_attr") == 0;
    if (!info)
        ++error_count;
    return !info;
}

} // namespace

const char* l0_display_text_in(const char* key, unsigned language)
{
    for (const auto& row : stand_in_texts)
        if (std::strcmp(row.key, key) == 0)
            return language == 2 ? row.english : row.french;
    return "Undefined message";
}

const char* l0_display_text(const char* key) { return l0_display_text_in(key, current_language); }

unsigned l0_language() { return current_language; }
void l0_set_language(unsigned language) { current_language = language; }

bool l0_report(const char* key, ...) { return report_common(key); }
bool l0_report_plain(const char* key, ...) { return report_common(key); }
uint32_t l0_error_count() { return error_count; }
const char* l0_last_key() { return last_key.c_str(); }

void tlm_assertion_failed(const char* source, unsigned line, const char* expression)
{
    std::fprintf(stderr, "%s line %u: Assertion <%s> failed\n", source, line, expression);
}

double l0_uniform_draw() { return current_generator != nullptr ? current_generator->draw() : 0.0; }

const char* l0_draw_from_law(int32_t kind, const double* parameters, uint32_t count, bool as_delay,
                             double* accumulator)
{
    return draw_from_law(kind, parameters, count, as_delay ? 1 : 0, accumulator);
}
