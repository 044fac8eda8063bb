// The expression-text entry over the shared scanner and the level-1 grammar.
#include "level1/parse/expression_text.h"

#include <string>

#include "level1/parse/tlm1_grammar.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Turns one expression text into a node index by running the level-1 grammar without a parser
// object. A null or empty text is reported and ends there; otherwise the process-wide grammar and
// scanner state is bound first, the input is set, the grammar runs, and the state is released
// after accepted and failed parses alike.
bool empty_text(const char* text)
{
    if (text != nullptr && text[0] != '\0')
        return false;
    main_catalogue.report(msg::SCAN_no_string_to_parse);
    return true;
}

// The grammar's state for a text read without a parser object.
void bind_text(SYMBOL_TAB* names, TLM1_EXPRESSION_TAB* expressions, TEXT_MODE mode)
{
    level1_parse.parser = nullptr;
    level1_parse.names = names;
    level1_parse.expressions = expressions;
    level1_parse.catalogue = &main_catalogue;
    level1_parse.mode = mode;
    level1_parse.result = 0;
    level1_parse.equation_unknowns = false;
    scan_catalogue = &main_catalogue;
    scan_symbols = names;
    scan_level0 = false;
    scan_actions = false;
}

void release_text(uint32_t depth)
{
    yy_set_input(nullptr, nullptr);
    scan_actions = false;
    level1_parse.equation_unknowns = false;
    level1_parse.name_list.clear();
    main_catalogue.pop_context_to(depth);
}

} // namespace

uint32_t parse_expression_text(TLM1_EXPRESSION_TAB& expressions, const char* text, SYMBOL_TAB* names,
                               TEXT_MODE mode)
{
    if (empty_text(text))
        return 0;
    const uint32_t depth = main_catalogue.context_depth();
    bind_text(names, &expressions, mode);
    if (mode == TEXT_TERM || mode == TEXT_CONSTANT_TERM) {
        // With a null file the second argument is the text itself, where TLM_GENERAL_PARSER::parse
        // passes a file name.
        yy_set_input(nullptr, text);
    } else {
        // The word in the language the scanner reads, so that it is a keyword.
        const MESSAGE_KEY word(mode == TEXT_FORMULA ? msg::INST_op_name_formula : msg::INST_op_name_then);
        std::string working = keyword_catalogue.text(word, static_cast<uint32_t>(yy_parse_mode()));
        working += ' ';
        working += text;
        level1_parse.equation_unknowns = mode == TEXT_FORMULA;
        yy_set_input(nullptr, working.c_str());
        // Both action modes start with the same word; this flag separates them for the scanner.
        scan_actions = mode == TEXT_ACTION_KEYWORDS;
    }
    // Both tests are needed: after an error the grammar may recover and still return 0, and
    // scan_error then tells that the text was bad.
    const bool accepted = parse_level1() == 0 && scan_error == 0;
    const uint32_t result = accepted ? level1_parse.result : 0;
    release_text(depth);
    return result;
}
