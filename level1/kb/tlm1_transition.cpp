// Transitions: the law table, the set-once parts, XML and level-1 text.
#include "level1/kb/tlm1_transition.h"

#include <ostream>
#include <string>

#include "level0/engine/vocabulary.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/item_parts.h"
#include "level1/kb/kb_xml.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/variable_messages.h"
#include "level1/text/display_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// clang-format off
const TLM_LAW law_rows[LAW_LAST + 1] = {
    /*  0 unknown  */ {"",      false, LAW_CHECK::none},
    /*  1 INS      */ {"R",     false, LAW_CHECK::probability},
    /*  2 EXP      */ {"R",     false, LAW_CHECK::not_negative},
    /*  3 T_C      */ {"R",     false, LAW_CHECK::not_negative},
    /*  4 WEI      */ {"IRRR",  false, LAW_CHECK::weibull},
    /*  5 CYCLE    */ {"RR",    false, LAW_CHECK::none},
    /*  6 POINT    */ {"RR",    true,  LAW_CHECK::none},
    /*  7 UNI      */ {"RR",    false, LAW_CHECK::none},
    /*  8 TRIANG   */ {"RRR",   false, LAW_CHECK::none},
    /*  9 GUMBEL   */ {"RR",    false, LAW_CHECK::gumbel},
    /* 10 FRECHET  */ {"RRR",   false, LAW_CHECK::none},
    /* 11 PARETO   */ {"RRRR",  false, LAW_CHECK::none},
    /* 12 NORMAL   */ {"RR",    false, LAW_CHECK::none},
    /* 13 ERL      */ {"RI",    true,  LAW_CHECK::none},
    /* 14 LGN      */ {"IRR",   false, LAW_CHECK::shape_1_3},
    /* 15 GAMMA    */ {"IRRR",  false, LAW_CHECK::shape_1_2},
    /* 16 BETA     */ {"RRRR",  false, LAW_CHECK::none},
    /* 17 T_C_M    */ {"R",     false, LAW_CHECK::none},
    /* 18 CYCLE_M  */ {"RR",    false, LAW_CHECK::none},
    /* 19 POINT_M  */ {"RR",    true,  LAW_CHECK::none},
    /* 20 UNI_M    */ {"RR",    false, LAW_CHECK::none},
    /* 21 TRIANG_M */ {"RRR",   false, LAW_CHECK::none},
    /* 22 WEI_M    */ {"IRRR",  false, LAW_CHECK::weibull},
    /* 23 GUMBEL_M */ {"RR",    false, LAW_CHECK::gumbel},
    /* 24 FRECHET_M*/ {"RRR",   false, LAW_CHECK::none},
    /* 25 PARETO_M */ {"RRRR",  false, LAW_CHECK::none},
    /* 26 NORMAL_M */ {"RR",    false, LAW_CHECK::none},
    /* 27 ERLANG_M */ {"RI",    true,  LAW_CHECK::none},
    /* 28 LGN_M    */ {"IRR",   false, LAW_CHECK::shape_1_3},
    /* 29 GAMMA_M  */ {"IRRR",  false, LAW_CHECK::shape_1_2},
    /* 30 BETA_M   */ {"RRRR",  false, LAW_CHECK::none},
    /* 31 TRIANG_C */ {"RRRR",  false, LAW_CHECK::none},
    /* 32 WEI_C    */ {"IRRRR", false, LAW_CHECK::weibull},
    /* 33 GUMBEL_C */ {"RRR",   false, LAW_CHECK::gumbel},
    /* 34 FRECHET_C*/ {"RRRR",  false, LAW_CHECK::none},
    /* 35 PARETO_C */ {"RRRRR", false, LAW_CHECK::none},
    /* 36 NORMAL_C */ {"RRR",   false, LAW_CHECK::none},
    /* 37 LGN_C    */ {"IRRR",  false, LAW_CHECK::shape_1_3},
    /* 38 GAMMA_C  */ {"IRRRR", false, LAW_CHECK::shape_1_2},
    /* 39 BETA_C   */ {"RRRRR", false, LAW_CHECK::none},
};
// clang-format on

// Indentation of a transition's lines: two tabs and two blanks.
constexpr const char* transition_indent = "\t\t  ";

// Value n (1-based) when it is present and has the domain.
const LAW_VALUE* value_of(const LAW_VALUE* values, uint32_t count, uint32_t n, uint32_t domain)
{
    // Positions count from 1, and the test against count comes first, so a value past the end is
    // not read. Null means nothing to check, whether the value is missing or has another domain,
    // and the callers count it as no error.
    return n <= count && values[n - 1].domain == domain ? &values[n - 1] : nullptr;
}

uint32_t check_interval(const LAW_VALUE* v, double low, double high)
{
    // Both bounds are allowed, so 0 and 1 pass as a probability. A NaN fails both comparisons and
    // is reported.
    if (v == nullptr || (v->value >= low && v->value <= high))
        return 0;
    return main_catalogue.report(msg::INST_law_value_out_of_bounds, 1, low, high, v->value);
}

uint32_t check_not_negative(const LAW_VALUE* values, uint32_t count, uint32_t n)
{
    const LAW_VALUE* v = value_of(values, count, n, DOMAIN_REAL);
    // Written as a negated comparison, so zero and a NaN pass here, unlike in check_interval,
    // which reports a NaN.
    if (v == nullptr || !(v->value < 0))
        return 0;
    return main_catalogue.report(msg::INST_law_value_negative, static_cast<int>(n), v->value);
}

} // namespace

// The rows are indexed by code, so their order must follow the law codes. A code above 39, say 40,
// takes row 0 instead of reading past the table.
const TLM_LAW& law_of(uint32_t code) { return law_rows[code <= LAW_LAST ? code : 0]; }

bool law_parameter_domains(uint32_t code, DYNTAB<uint32_t>& domains)
{
    const TLM_LAW& law = law_of(code);
    // The list is emptied first because the loop appends: domains left from an earlier law would
    // otherwise stay in front. Code 14 has the string "IRR" and gives 2, 3, 3; code 0 gives an
    // empty list.
    domains.set_nb(0);
    for (const char* p = law.parameters; *p != '\0'; ++p)
        domains.add(*p == 'I' ? DOMAIN_INTEGER : DOMAIN_REAL);
    // The list describes one group only. Code 6 gives 3, 3 and true: that pair may come again.
    return law.repeat;
}

uint32_t check_law_values(uint32_t code, const LAW_VALUE* values, uint32_t count)
{
    // Fixed positions are enough below, since the laws whose group may repeat all have the check
    // none.
    switch (law_of(code).check) {
    case LAW_CHECK::none:
        return 0;
    case LAW_CHECK::probability:
        return check_interval(value_of(values, count, 1, DOMAIN_REAL), 0.0, 1.0);
    case LAW_CHECK::not_negative: {
        const LAW_VALUE* v = value_of(values, count, 1, DOMAIN_REAL);
        if (v == nullptr || !(v->value < 0))
            return 0;
        return main_catalogue.report(msg::INST_negative_law_value, v->value);
    }
    case LAW_CHECK::weibull:
        // All three checks run and their results are added, so one call can report several values.
        // For an integer 4 followed by the reals -1, 5 and 2, values 1 and 2 are reported; value 3
        // is not looked at. C++ leaves the evaluation order of the operands open, so the order of
        // the messages is not fixed.
        return check_interval(value_of(values, count, 1, DOMAIN_INTEGER), 1.0, 3.0) +
               check_not_negative(values, count, 2) + check_not_negative(values, count, 4);
    case LAW_CHECK::gumbel:
        return check_not_negative(values, count, 1) + check_not_negative(values, count, 2);
    case LAW_CHECK::shape_1_3:
        return check_interval(value_of(values, count, 1, DOMAIN_INTEGER), 1.0, 3.0);
    case LAW_CHECK::shape_1_2:
        return check_interval(value_of(values, count, 1, DOMAIN_INTEGER), 1.0, 2.0);
    }
    return 0;
}

uint32_t TLM1_TRANSITION::set_action(uint32_t action, const SYMBOL_TAB& names)
{
    // The count is kept in the transition and returned whole, so the result includes errors of
    // parts set earlier, not just this call's.
    error_count += replace_part(action_, action, msg::SCAN_action_defined_twice, names, name);
    return error_count;
}

uint32_t TLM1_TRANSITION::set_law(uint32_t code, uint32_t parameter, const SYMBOL_TAB& names)
{
    error_count += replace_part(law_code_, code, msg::SCAN_law_defined_twice, names, name);
    // All three stages are written, not just the one read, so a verified or resolved node of the
    // former law cannot stay beside the new parameter.
    law_parameter_ = {parameter, 0, 0};
    return error_count;
}

uint32_t TLM1_TRANSITION::set_repaired(const TLM_NAME_LIST& list, const SYMBOL_TAB& names)
{
    // Each pair is compared once, so a name listed three times matches as 1-2, 1-3 and 2-3 and is
    // reported three times.
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        for (uint32_t j = i + 1; j <= list.nb_cur(); ++j)
            if (*list.element(i) == *list.element(j))
                error_count +=
                    main_catalogue.report(msg::SCAN_name_used_twice_error, names.text(*list.element(i)));
    repaired_ = list;
    return error_count;
}

void TLM1_TRANSITION::write_xml(XML_NODE* parent, const SYMBOL_TAB& names,
                                const TLM1_EXPRESSION_TAB& expressions) const
{
    XML_NODE* node = parent->add_child("ALTERNATIVE");
    add_name_child(node, "NAME", names, name_id());
    add_name_child(node, "LABEL", names, label);
    if (law_code_ != 0)
        node->add_child("DIST", law_keyword(static_cast<int32_t>(law_code_)));
    // shown_part picks one node out of the three stages. write_text makes the same choice, so both
    // outputs show the same stage.
    add_expression_child(node, "PARAMETER", names, expressions, shown_part(law_parameter_));
    node->add_child("TYPE", transition_kind_keyword(static_cast<int32_t>(kind_)));
    add_expression_child(node, "INDUCING", names, expressions, shown_part(action_));
    // The names are written whatever the kind, while write_text gives them for a repair only.
    for (uint32_t i = 1; i <= repaired_.nb_cur(); ++i)
        add_name_child(node, "REPAIR", names, *repaired_.element(i));
}

void TLM1_TRANSITION::write_text(std::ostream& os, const SYMBOL_TAB& names,
                                 const TLM1_EXPRESSION_TAB& expressions, bool skip_repaired) const
{
    // The line end is written first, so the transition starts on a new line wherever the caller
    // left off.
    os << '\n'
       << transition_indent << transition_kind_keyword(static_cast<int32_t>(kind_)) << ' '
       << expand_nm(name_id(), names);
    if (kind_ == TRANSITION_REPAIR && repaired_.nb_cur() != 0 && !skip_repaired) {
        os << '\n' << transition_indent << display_word(msg::INST_repair_keyword);
        for (uint32_t i = 1; i <= repaired_.nb_cur(); ++i)
            os << ' ' << names.text(*repaired_.element(i));
    }
    write_label(transition_indent, os, names);
    // The law is written only along with its parameters: a law code without a parameter node gives
    // no law line.
    if (const uint32_t parameters = shown_part(law_parameter_); parameters != 0) {
        os << '\n';
        // The start of the line, from the indentation to the law keyword, is built as one string
        // and handed to write_expression. That call gets the opening parenthesis as its last
        // argument and the closing one is written after it, so the two must be changed together.
        std::string law_indent = std::string(transition_indent) + display_word(msg::INST_op_name_law) + ' ' +
                                 law_keyword(static_cast<int32_t>(law_code_));
        TLM1_EXPRESSION_TAB::write_expression(os, &names, expressions, parameters, 70, law_indent.c_str(),
                                              MESSAGE_KEY(msg::INST_op_no_name).symbol, " (");
        os << ")\n";
    }
    if (const uint32_t action = shown_part(action_); action != 0)
        TLM1_EXPRESSION_TAB::write_expression(os, &names, expressions, action, 70, transition_indent,
                                              MESSAGE_KEY(msg::INST_op_transition_action_keyword).symbol,
                                              " ");
}

void TLM1_TRANSITION::take_verification(const TLM1_TRANSITION& verified)
{
    // Only the two expression parts have stages to take; the copy's kind, law code, label and
    // repaired names stay as they are.
    take_verified_stage(law_parameter_, verified.law_parameter_);
    take_verified_stage(action_, verified.action_);
}
