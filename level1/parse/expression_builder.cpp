// The names of the grammar's operators.
#include "level1/parse/expression_builder.h"

const char* grammar_op_name(GRAMMAR_OP op)
{
    // Expanded from the same operator list as the enum, so an operator's value is the index of its
    // name.
    static const char* const names[] = {
#define TLM1_GRAMMAR_OP_NAME(name) #name,
        TLM1_GRAMMAR_OPERATORS(TLM1_GRAMMAR_OP_NAME)
#undef TLM1_GRAMMAR_OP_NAME
    };
    const auto i = static_cast<unsigned>(op);
    return i < sizeof names / sizeof names[0] ? names[i] : "";
}
