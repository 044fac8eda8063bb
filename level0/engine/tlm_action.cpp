// Application and printing of affectations, and the initialisation of an
// attribute on its first read.
#include "level0/engine/tlm_action.h"

#include <algorithm>

#include "level0/engine/attr_index.h"
#include "level0/engine/eval_expr.h"
#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_model.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

// Applies affectations to attribute values by their 1-based number, prints them as level-0 text,
// and reads attributes, computing an initial value on the first read. Assignments and equation
// systems both go through ATTR_VALUES, which evaluates, stores and solves. Evaluating an initial
// expression can come back to attribute_value for another attribute, so init_state and init_depth_
// track the chain in progress.
bool affectation_list_contains(const TLM_AFFECTATION_LIST& list, uint32_t number)
{
    return std::find(list.begin(), list.end(), number) != list.end();
}

bool TLM_AFFECTATION_TAB::apply(uint32_t number, ATTR_VALUES& values)
{
    if (number < 1 || number > size())
        return false;
    const TLM_AFFECTATION& a = (*this)[number - 1];
    switch (a.kind) {
    case AFFECTATION_ASSIGNMENT: {
        TLM_VALUE v;
        // The expression is evaluated before the target is looked up; an unset result or a missing
        // target gives false without storing anything.
        values.value_of_expression(v, a.value);
        if (v.kind == OPERAND_UNSET)
            return false;
        TLM_ATTRIBUTE* target = values.expressions()->attribute(a.object, a.attribute);
        if (target == nullptr)
            return false;
        values.set_value(*target, v);
        return true;
    }
    case AFFECTATION_SOLVE_SYSTEM:
        return values.solve_system(a.value);
    default:
        // The call is virtual, so a derived table can handle kinds of its own.
        return apply_unknown(a, values);
    }
}

bool TLM_AFFECTATION_TAB::apply_list(const TLM_AFFECTATION_LIST& list, TLM_AFFECTATION_TAB& table,
                                     ATTR_VALUES& values)
{
    bool ok = true;
    // apply stands left of && so that it runs even when ok is already false; the other order would
    // skip the affectations after a failure.
    for (uint32_t n : list)
        ok = table.apply(n, values) && ok;
    return ok;
}

bool TLM_AFFECTATION_TAB::apply_unknown(const TLM_AFFECTATION& a, ATTR_VALUES& values)
{
    tlm_assertion_failed("tlm_action", 45, "affectation_nature_unknown");
    TLM_VALUE discarded;
    values.value_of_expression(discarded, a.value);
    return false;
}

void TLM_AFFECTATION_TAB::print_list(const TLM_AFFECTATION_LIST& list, std::ostream& out,
                                     const TLM_EXPR_TAB& expressions, const TLM_AFFECTATION_TAB& affectations,
                                     const std::vector<TLM_SYSTEM>* systems)
{
    const SYMBOL_TAB* names = expressions.names();
    auto text = [names](uint32_t symbol) { return tlm_symbol_text(names, symbol); };
    bool first = true;
    for (uint32_t n : list) {
        if (!first)
            out << ',';
        first = false;
        // The comma is already written, so a number outside the table leaves an empty place: 1, 9,
        // 2 with three affectations prints two commas in a row.
        if (n < 1 || n > affectations.size())
            continue;
        const TLM_AFFECTATION& a = affectations[n - 1];
        if (a.kind == AFFECTATION_ASSIGNMENT) {
            auto [object_name, attribute_name] = expressions.attribute_names(a.object, a.attribute);
            out << text(attribute_name) << '(' << text(object_name) << ")<--";
            if (a.value >= 1 && a.value <= expressions.count())
                expressions.print_instruction(out, expressions.at(a.value), true);
        } else if (a.kind == AFFECTATION_SOLVE_SYSTEM) {
            out << "RESOUDRE ";
            if (systems != nullptr && a.value >= 1 && a.value <= systems->size())
                out << text((*systems)[a.value - 1].name);
        }
    }
}

void ATTR_VALUES::attribute_value(TLM_VALUE& out, TLM_ATTRIBUTE& a)
{
    // The paths below that find no value leave this default, still marked as a constant.
    out = TLM_VALUE();
    out.kind = OPERAND_CONSTANT;
    const SYMBOL_TAB* names = expressions_ != nullptr ? expressions_->names() : nullptr;
    const char* name = tlm_symbol_text(names, a.name);
    switch (a.init_state) {
    case INIT_DONE:
        switch (value_class(a.domain)) {
        case CLASS_BOOLEAN:
            out.boolean = get_bit(a.place) ? 1 : 0;
            break;
        case CLASS_REAL:
            out.real = get_real(a.place);
            break;
        case CLASS_INTEGER:
        case CLASS_SYMBOL:
            out.words[0] = get_word(a.place);
            break;
        default:
            tlm_assertion_failed("eval_expr", 330, "incorrect_domain");
            break;
        }
        break;
    case INIT_RUNNING:
        l0_report(msg::TLM_init_loop, name);
        break;
    case INIT_NOT_DONE: {
        // An initial expression number of 0 means there is none. The state stays INIT_NOT_DONE, so
        // another read before an assignment reports again.
        if (a.initial == 0) {
            l0_report(msg::TLM_attr_used_before_init, name);
            break;
        }
        // Evaluation recurses once per attribute of the chain.
        const uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        // The outermost initialisation records its frame address, from which nested ones measure
        // the stack used.
        if (init_depth_ == 0)
            init_stack_base_ = frame;
        // Two limits end a long chain: the number of nested initialisations and the stack bytes
        // used. The subtraction assumes a stack that grows downwards, and the first comparison
        // keeps it from wrapping.
        if (init_depth_ >= MAX_INIT_DEPTH ||
            (init_stack_base_ > frame && init_stack_base_ - frame > MAX_INIT_STACK)) {
            l0_report(msg::TLM_init_loop, name);
            break;
        }
        // Marked before evaluation, so that a cycle is caught: if a reads b and b reads a, the
        // second read of a finds INIT_RUNNING and reports the loop.
        a.init_state = INIT_RUNNING;
        TLM_VALUE v;
        ++init_depth_;
        const bool ok = evaluate_checked(a.initial, v);
        --init_depth_;
        if (!ok) {
            a.init_state = INIT_FAILED;
            break;
        }
        set_value(a, v);
        out = v;
        // The copy also brought the kind that evaluation gave; readers get a constant, as in the
        // INIT_DONE case.
        out.kind = OPERAND_CONSTANT;
        break;
    }
    // After a failed initialisation, later reads give the default value without a new report.
    default:
        break;
    }
}
