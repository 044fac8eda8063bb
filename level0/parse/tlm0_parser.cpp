// The level-0 parse and compile drivers: they bind the grammar to the tables
// it fills, set up the scanner, run the parser, and clean up after it on
// every path (scanner input released, work records emptied, the message
// contexts of an unfinished item removed).
#include "level0/parse/tlm0_parser.h"

#include <cstdio>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_compiled.h"
#include "level0/parse/parse_actions.h"
#include "level0/parse/parse_verify.h"
#include "level0/parse/tlm0_grammar.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_catalogue.h"
#include "support/system/sysutil.h"
#include "support/system/temporary_output.h"

namespace {

void bind(PARSE_PARAM& context, PARSE_EXPR_TAB& expressions, SYMBOL_TAB& symbols)
{
    tlm0_context = &context;
    tlm0_expressions = &expressions;
    tlm0_symbols = &symbols;
}

void unbind()
{
    tlm0_context = nullptr;
    tlm0_expressions = nullptr;
    tlm0_symbols = nullptr;
}

// Runs the parser over the input already chosen; its result.
int run_parser() { return tlm0_yyparse(); }

} // namespace

void parse_stream(PARSE_PARAM& context, FILE* file, const char* name)
{
    bind(context, context.expressions, context.symbols);
    scan_catalogue = &level0_catalogue;
    scan_language_word = &level0_keyword_catalogue.language;
    scan_level0 = true;
    scan_symbols = &context.symbols;
    init_group_sets(context);

    const uint32_t depth = level0_catalogue.context_depth();
    yy_set_parse_mode(static_cast<int32_t>(level0_keyword_catalogue.language));
    yy_set_input(file, name);
    parse_result = 0;
    if (run_parser() != 0) {
        // The contexts of an item left unfinished; the caller's own stay.
        level0_catalogue.pop_context_to(depth);
    } else {
        rename_standard_groups(context);
    }
    yy_set_input(nullptr, nullptr);
    tlm0_release_work_records();
    unbind();
}

uint32_t parse_tlm0_expression(PARSE_EXPR_TAB& expressions, SYMBOL_TAB& symbols, const char* text)
{
    // Whatever paragraphs the text holds go into the declaration tables of a
    // scratch context and are dropped with it.
    PARSE_PARAM scratch(0);
    bind(scratch, expressions, symbols);
    scan_catalogue = &level0_catalogue;
    scan_symbols = &symbols;
    scan_level0 = true;
    parse_result = 0;
    yy_set_input(nullptr, text != nullptr ? text : "");

    const uint32_t depth = level0_catalogue.context_depth();
    level0_catalogue.push_context_unlocated(msg::SCAN_in_parsing);
    // The start rule is reduced before the token after the expression is
    // read: an error there leaves an expression number in parse_result.
    const bool accepted = run_parser() == 0;
    level0_catalogue.pop_context_to(depth);

    yy_set_input(nullptr, nullptr);
    tlm0_release_work_records();
    unbind();
    return accepted ? parse_result : 0;
}

bool parse_tlm0_file(PARSE_PARAM& context, const char* file_name)
{
    // A folder opens as a stream whose first read fails: it is refused like
    // a file that does not open.
    FILE* file = file_exists(file_name) ? std::fopen(file_name, "r") : nullptr;
    if (file == nullptr)
        return !l0_report(msg::ALL_file_cant_be_open, file_name);
    const uint32_t errors = l0_error_count();
    parse_stream(context, file, file_name);
    std::fclose(file);
    if (l0_error_count() != errors)
        return false;
    return verify(context, file_name);
}

bool compile_tlm0_model(PARSE_PARAM& context, const char* file_name)
{
    if (context.symbols.pool_size() == 0)
        return !l0_report(msg::VER_error_empty_model);
    TEMPORARY_OUTPUT output(file_name);
    BINFILE stream;
    TLM_SECTION_FILE sections(stream);
    const uint32_t errors = l0_error_count();
    if (!output.ready() || !stream.open_write(output.path()))
        return !l0_report(msg::ALL_file_cant_be_open, file_name);
    sections.write_header();
    context.write_compiled(sections);
    sections.write_header();
    return close_rules_file(stream, output, errors);
}

bool compile_level0_text(const char* text_file, const char* rules_file, uint8_t fold_level)
{
    PARSE_PARAM context(fold_level);
    return parse_tlm0_file(context, text_file) && compile_tlm0_model(context, rules_file);
}
