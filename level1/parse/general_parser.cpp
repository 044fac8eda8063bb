// The refusing defaults of the parser action interface and the parse driver.
#include "level1/parse/general_parser.h"

#include <tuple>

#include "level1/expr/tlm1_expression.h"
#include "level1/parse/tlm1_grammar.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// Drives a level-1 parse of an open stream and supplies the refusing operations that subclasses
// override. The driver publishes this object and its tables in the process-wide grammar and
// scanner state, runs the grammar, which calls back into the operations, then detaches itself. A
// refused construct is reported and clears ok_, which the driver reads once the grammar has
// returned.
TLM_GENERAL_PARSER::TLM_GENERAL_PARSER(SYMBOL_TAB* names, TLM1_EXPRESSION_TAB* expressions)
    : names_(names), expressions_(expressions)
{
}

void TLM_GENERAL_PARSER::use_system(uint32_t) {}

// Every default refuses its construct; the arguments are not looked at.
#define TLM_PARSER_REFUSE(operation, parameters, arguments, kinds, construct)                                \
    void TLM_GENERAL_PARSER::operation parameters                                                            \
    {                                                                                                        \
        (void)std::forward_as_tuple arguments;                                                               \
        report_not_allowed(msg::SCAN_instruction_not_allowed, MESSAGE_KEY(construct));                       \
    }
// Expands to one member function per row; the begin_type row, for example, reports
// SCAN_instruction_not_allowed with the word of INST_type_keyword.
TLM_PARSER_OPERATIONS(TLM_PARSER_REFUSE)
#undef TLM_PARSER_REFUSE

void TLM_GENERAL_PARSER::report_not_allowed(MESSAGE_KEY key, MESSAGE_KEY construct)
{
    MESSAGE_CATALOGUE& catalogue =
        level1_parse.catalogue != nullptr ? *level1_parse.catalogue : main_catalogue;
    const uint32_t language = catalogue.display != nullptr ? catalogue.display->language : LANGUAGE_UNSET;
    const char* word = keyword_catalogue.text(construct, language);
    // The leading :: picks the scanner's file symbol, as inside this class the plain name finds
    // the member function scan_file.
    const char* file = ::scan_file != 0 && scan_symbols != nullptr ? scan_symbols->text(::scan_file) : "";
    catalogue.report(key, word, file, static_cast<int>(scan_line));
    mark_failed();
}

uint32_t TLM_GENERAL_PARSER::node_index(uint32_t node) const
{
    // With 5 nodes in the table, 5 gives 5 and 6 gives 0; without a table the answer is 0 for
    // every number.
    return expressions_ != nullptr && node <= expressions_->nb_cur() ? node : 0;
}

TLM1_EXPRESSION TLM_GENERAL_PARSER::expression(uint32_t index) const
{
    return expressions_ != nullptr ? expressions_->node(index) : TLM1_EXPRESSION{};
}

bool TLM_GENERAL_PARSER::parse(FILE* file, const char* file_name)
{
    level1_parse.mode = TEXT_DECLARATIONS;
    level1_parse.catalogue = &main_catalogue;
    level1_parse.parser = this;
    level1_parse.names = names_;
    level1_parse.expressions = expressions_;
    level1_parse.equation_unknowns = false;
    level1_parse.result = 0;
    ok_ = true;

    scan_catalogue = &main_catalogue;
    scan_symbols = names_;
    scan_level0 = false;
    scan_actions = false;
    // The language the text fixes is kept in the keyword catalogue, and
    // becomes the message language while that is undetermined.
    scan_language_word = &keyword_catalogue.language;
    const uint32_t depth = main_catalogue.context_depth();
    yy_set_parse_mode(static_cast<int32_t>(keyword_catalogue.language));
    yy_set_input(file, file_name);

    const int result = parse_level1();
    // A refusing operation does not stop the grammar, it only clears ok_, so all three are tested.
    const bool accepted = result == 0 && scan_error == 0 && ok_;

    keyword_catalogue.language = static_cast<uint32_t>(yy_parse_mode());
    if (message_display.language == LANGUAGE_UNSET)
        message_display.language = keyword_catalogue.language;
    yy_set_input(nullptr, nullptr);
    main_catalogue.pop_context_to(depth);
    level1_parse.parser = nullptr;
    level1_parse.equation_unknowns = false;
    level1_parse.name_list.clear();
    // bind_text does not set this pointer, so it is cleared here to keep a later expression text
    // from reaching the keyword catalogue's language through it.
    scan_language_word = nullptr;
    return accepted;
}
