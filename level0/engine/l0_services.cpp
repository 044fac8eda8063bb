// Binding of the level-0 engine to the processor foundation: the level-0
// message and display catalogues, and the random generator with its law
// draws.  The engine's own records are kept here, next to the code that
// reports them.
#include "level0/engine/l0_services.h"

#include <cstdarg>
#include <cstdio>

#include "level0/engine/law_draw.h"
#include "level0/engine/rng.h"
#include "support/messages/message_catalogue.h"

// Loading a compiled rules file (the other TLM_ records of the engine belong
// to the level-0 table of the catalogue).
const MESSAGE_ROW engine_records[] = {
    {"TLMSEQ_error_in_loading_rir", SEVERITY_ERROR, "Erreur lors du chargement du fichier RIR",
     "Error during loading of the RIR file."},
    {"TLMSEQ_error_rir_visit_limit", SEVERITY_ERROR,
     "L'instruction %u du fichier RIR réutilise ses sous-expressions au point qu'une évaluation "
     "visiterait plus de %llu instructions (limite : le nombre d'instructions du fichier plus 65536)",
     "Instruction %u of the RIR file reuses its sub-expressions so often that one evaluation would visit "
     "more than %llu instructions (limit: the file's number of instructions plus 65536)."},
    {nullptr, 0, nullptr, nullptr},
};
const char* l0_display_text_in(MESSAGE_NAME key, unsigned language)
{
    return level0_display.text(MESSAGE_KEY(key), language);
}

const char* l0_display_text(MESSAGE_NAME key) { return level0_display.text(MESSAGE_KEY(key), 0); }

unsigned l0_language() { return level0_catalogue.language(); }
void l0_set_language(unsigned language) { level0_catalogue.set_language(language); }

bool l0_report(MESSAGE_NAME key, ...)
{
    va_list args;
    va_start(args, key);
    const bool error = level0_catalogue.report_v(MESSAGE_FULL, MESSAGE_KEY(key), args);
    va_end(args);
    return error;
}

bool l0_report_plain(MESSAGE_NAME key, ...)
{
    va_list args;
    va_start(args, key);
    const bool error = level0_catalogue.report_v(MESSAGE_PLAIN, MESSAGE_KEY(key), args);
    va_end(args);
    return error;
}

bool l0_report_main(MESSAGE_NAME key, ...)
{
    va_list args;
    va_start(args, key);
    const bool error = main_catalogue.report_v(MESSAGE_FULL, MESSAGE_KEY(key), args);
    va_end(args);
    return error;
}

void l0_register_messages(const MESSAGE_ROW* rows) { level0_catalogue.add_records(rows); }

uint32_t l0_error_count() { return level0_catalogue.error_count; }
namespace {
uint32_t assertion_count = 0;
} // namespace

uint32_t l0_report_count()
{
    return level0_catalogue.error_count + level0_catalogue.warning_count + assertion_count;
}
const char* l0_last_key() { return message_key_text(level0_catalogue.last_key); }

void tlm_assertion_failed(const char* source, unsigned line, const char* expression)
{
    ++assertion_count;
    std::fprintf(stderr, "%s line %u: Assertion <%s> failed\n", source, line, expression);
}

XML_NODE* l0_answer_node() { return level0_catalogue.answer_node; }

double l0_uniform_draw() { return current_generator != nullptr ? current_generator->draw() : 0.0; }

MESSAGE_NAME l0_draw_from_law(int32_t kind, const double* parameters, uint32_t count, bool as_delay,
                              double* accumulator)
{
    return draw_from_law(kind, parameters, count, as_delay ? 1 : 0, accumulator);
}
