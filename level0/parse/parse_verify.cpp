// Verification of a parsed level-0 study; see parse_verify.h.
#include "level0/parse/parse_verify.h"

#include <string>
#include <utility>
#include <vector>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_action.h"
#include "level0/engine/tlm_law.h"
#include "support/messages/message_catalogue.h"

namespace {

// The file named in the message contexts of the current verification.
std::string context_file;

const char* file_of_contexts() { return context_file.c_str(); }

const char* text_of(const PARSE_PARAM& context, uint32_t symbol) { return context.symbols.text(symbol); }

// verify(slot, object, domain): typed, converted, folded and compiled.
bool verify_slot(PARSE_PARAM& context, uint32_t& slot, const PARSE_OBJECT* object, int32_t domain)
{
    return context.expressions.verify_expression(slot, object, domain, true);
}

// The object of a name; null when none.
PARSE_OBJECT* object_named(PARSE_PARAM& context, uint32_t name)
{
    const uint32_t n = context.find_object(name);
    // Numbers in the tables start at 1, which leaves 0 free to mean "no such object".
    return n != 0 ? &context.objects.item(n) : nullptr;
}

// ------------------------------------------------------------ constants

struct ITEM_PAIR {
    uint32_t object;
    uint32_t item;
};

// One attempt at settling a constant: check its expression, convert it to the domain of the item,
// then fold it. False means "not yet" as much as "wrong", since folding can depend on a constant
// that is settled later; verify_constants decides when to stop trying.
bool try_constant(PARSE_PARAM& context, const ITEM_PAIR& pair)
{
    PARSE_OBJECT& object = context.objects.item(pair.object);
    TLM0_PARSE_ITEM& item = object.attributes.item(pair.item);
    if (item.value == 0)
        return true;
    PARSE_EXPR_TAB& expressions = context.expressions;
    if (!expressions.check(item.value, &object))
        return false;
    // An item without a domain takes the nature of its own expression. It is written into the
    // item, so later tries and report_constant see it as the domain of the item.
    if (item.domain == 0)
        item.domain = expressions.node(item.value).nature;
    if (!expressions.convert_to_domain(item.value, item.domain))
        return false;
    // Below fold level 2 a constant counts as settled once it is typed and converted; no folded
    // value is asked of it.
    if (expressions.fold_level() < 2)
        return true;
    return expressions.fold(item.value) != NOT_FOLDED;
}

// Called for the constants still unsettled when verify_constants gives up. It repeats the steps of
// try_constant to find which one fails: if check and conversion both succeed, folding is what
// remains, and the expression is reported as not constant; if conversion fails, the domain is
// named.
void report_constant(PARSE_PARAM& context, const ITEM_PAIR& pair)
{
    PARSE_OBJECT& object = context.objects.item(pair.object);
    TLM0_PARSE_ITEM& item = object.attributes.item(pair.item);
    MESSAGE_CONTEXT_GUARD guard(level0_catalogue, file_of_contexts(), object.line,
                                msg::SCAN_in_verifying_object, text_of(context, object.name));
    PARSE_EXPR_TAB& expressions = context.expressions;
    if (!expressions.check(item.value, &object))
        return;
    const int32_t domain = item.domain != 0 ? item.domain : expressions.node(item.value).nature;
    const int line = static_cast<int>(expressions.node(item.value).line);
    if (expressions.convert_to_domain(item.value, domain))
        l0_report(msg::VER_expr_not_constant, line);
    else
        l0_report(msg::VER_bad_expr_domain, line, tlm_domain_name(domain));
}

// Settles the constants by repeated passes, so that they may be written in any order. With A = B +
// 1, B = C + 1, C = 2, the first pass settles C and leaves A and B; the next settles B, tried
// after A; a third settles A.
bool verify_constants(PARSE_PARAM& context)
{
    std::vector<ITEM_PAIR> pending;
    pending.reserve(128);
    for (uint32_t o = 1; o <= context.objects.nb(); ++o) {
        const PARSE_OBJECT& object = context.objects.item(o);
        for (uint32_t i = 1; i <= object.attributes.nb(); ++i) {
            const TLM0_PARSE_ITEM& item = object.attributes.item(i);
            if (item.is_constant() && item.value != 0 && !try_constant(context, {o, i}))
                pending.push_back({o, i});
        }
    }
    while (!pending.empty()) {
        std::vector<ITEM_PAIR> next;
        for (const ITEM_PAIR& pair : pending)
            if (!try_constant(context, pair))
                next.push_back(pair);
        // A round that settles nothing cannot help the next one, so the loop ends there; constants
        // defined by each other end up here. The sizes must be compared before next is moved into
        // pending. Otherwise pending shrinks at each round, which bounds the loop.
        const bool stuck = next.size() == pending.size();
        pending = std::move(next);
        if (stuck)
            break;
    }
    for (const ITEM_PAIR& pair : pending)
        report_constant(context, pair);
    return pending.empty();
}

// Goes through all names even after an unknown one, so that a single run reports each of them. The
// line given is that of the interface, as the names carry none of their own.
bool verify_interface_names(PARSE_PARAM& context)
{
    bool ok = true;
    for (uint32_t o = 1; o <= context.objects.nb(); ++o) {
        const PARSE_OBJECT& object = context.objects.item(o);
        for (uint32_t i = 1; i <= object.interfaces.nb(); ++i) {
            const PARSE_INTERFACE& interface = object.interfaces.item(i);
            for (uint32_t k = 1; k <= interface.objects.nb(); ++k) {
                const uint32_t name = interface.objects.item(k);
                if (context.find_object(name) == 0) {
                    l0_report(msg::SCAN_not_an_object_name, static_cast<int>(interface.line),
                              text_of(context, name));
                    ok = false;
                }
            }
        }
    }
    return ok;
}

// -------------------------------------------------------------- actions

bool verify_consequent(PARSE_PARAM& context, PARSE_CONSEQUENT& action, const PARSE_OBJECT* object)
{
    bool ok = true;
    PARSE_AFFECTATION affectation;
    // A consequent with an attribute assigns a value to a variable; one without an attribute asks
    // for a system to be solved, and its object field then holds the name of that system.
    if (action.attribute != 0) {
        affectation.kind = AFFECTATION_ASSIGNMENT;
        PARSE_OPERAND name = make_name(action.object, action.attribute, action.line);
        TLM0_PARSE_ITEM* item = context.expressions.resolve_variable(name, object, false, action.line);
        if (item != nullptr) {
            // Marks the target as changed during the study; verify_equation_terms does the same
            // for the unknowns of equations.
            item->modified = 1;
            const int32_t domain = item->domain;
            // The numbers are looked up with the object name held by the operand after
            // resolve_variable, not with action.object as it was written.
            const std::pair<uint32_t, uint32_t> numbers =
                context.expressions.attribute_numbers(name.object_name(), action.attribute);
            // The value is verified against the domain of its target. The affectation must be
            // filled after this call, because verify_slot takes action.value by reference and can
            // replace it.
            ok = verify_slot(context, action.value, object, domain);
            affectation.object = numbers.first;
            affectation.attribute = numbers.second;
            affectation.value = action.value;
        } else {
            ok = false;
        }
    } else {
        affectation.kind = AFFECTATION_SOLVE_SYSTEM;
        const uint32_t system = context.find_system(action.object);
        // For a system, value holds a system number instead of an expression; it is 0 when the
        // name is unknown.
        action.value = system;
        if (system == 0) {
            l0_report(msg::SCAN_unknown_system, static_cast<int>(action.line),
                      text_of(context, action.object));
            ok = false;
        }
        affectation.object = action.object;
        affectation.value = system;
    }
    // An affectation is recorded even when the action failed, so action.affectation is set in
    // every case; the false result is what refuses the study.
    action.affectation = context.affectations.add(affectation);
    return ok;
}

// The call stands before "&& ok" so that it runs whatever the earlier results: each action is
// verified, and its errors reported, even after a failure. The same form is used throughout this
// file.
bool verify_actions(PARSE_PARAM& context, DYNTAB<PARSE_CONSEQUENT>& actions, const PARSE_OBJECT* object)
{
    bool ok = true;
    for (uint32_t i = 1; i <= actions.nb(); ++i)
        ok = verify_consequent(context, actions.item(i), object) && ok;
    return ok;
}

// --------------------------------------------------------- occurrences

// Domain of parameter k (from 1) of a law; 0 for a law that is not known.
int32_t law_parameter_domain(int32_t law, uint32_t k)
{
    switch (law) {
    case 4:
    case 14:
    case 15:
    case 22:
    case 28:
    case 29:
    case 32:
    case 37:
    case 38:
        // For these laws the first parameter is an integer and the others are reals.
        return k == 1 ? DOMAIN_INTEGER : DOMAIN_REAL;
    case 13:
    case 27:
        // Parameters come in pairs, a real and then an integer: four parameters are read as real,
        // integer, real, integer.
        return k % 2 == 1 ? DOMAIN_REAL : DOMAIN_INTEGER;
    default:
        return law >= 1 && law <= 39 ? DOMAIN_REAL : 0;
    }
}

// Checks the number of parameters, then the law, then each parameter in its domain. Parameters are
// left alone when the count or the law is wrong, but the actions are verified in all cases.
bool verify_transition(PARSE_PARAM& context, PARSE_TRANSITION& transition, const PARSE_OBJECT* object)
{
    MESSAGE_CONTEXT_GUARD guard(level0_catalogue, file_of_contexts(), transition.line,
                                msg::SCAN_in_verifying_transition, text_of(context, transition.name));
    bool ok = true;
    const int32_t expected = tlm_law_parameter_count(static_cast<uint32_t>(transition.law));
    const uint32_t given = transition.parameters.nb();
    const int line = static_cast<int>(transition.line);
    bool count_ok = true;
    // A positive count is exact. A negative one, -k, asks for a multiple of k: with -2, five
    // parameters are refused and the message gives 4, the multiple just below, beside 5. Zero sets
    // no condition on the count.
    if (expected > 0 && given != static_cast<uint32_t>(expected)) {
        l0_report(msg::SCAN_error_nb_law_parameters, line, expected, static_cast<int>(given));
        count_ok = false;
    } else if (expected < 0) {
        const uint32_t k = static_cast<uint32_t>(-expected);
        if (given % k != 0) {
            l0_report(msg::SCAN_error_nb_law_parameters, line, static_cast<int>(given - given % k),
                      static_cast<int>(given));
            count_ok = false;
        }
    }
    ok = count_ok;
    if (count_ok) {
        // Domain 0 for the first parameter is how an unknown law shows, and this is tested even
        // when no parameter is given.
        if (law_parameter_domain(transition.law, 1) == 0) {
            l0_report(msg::SCAN_model_unknown_law, line, "");
            ok = false;
        } else {
            for (uint32_t k = 1; k <= given; ++k)
                ok = verify_slot(context, transition.parameters.item(k), object,
                                 law_parameter_domain(transition.law, k)) &&
                     ok;
        }
    }
    return verify_actions(context, transition.actions, object) && ok;
}

// Expression 1.0 - (p1 + ... + pk) of the parameters given (line 0).  Long
// sums are built as balanced trees, so that the depth of the expression stays
// small whatever the number of alternatives.
uint32_t complement_expression(PARSE_EXPR_TAB& expressions, const std::vector<uint32_t>& parameters)
{
    auto operand = [](uint32_t n) { return PARSE_OPERAND::expression(n, 0); };
    std::vector<uint32_t> sums = parameters;
    // Up to 1000 parameters a plain chain is built, ((p1 + p2) + p3) + ..., gathered in sums[0].
    // The resize then keeps that single sum, or leaves an empty list empty, so the pairing loop
    // below has nothing to do.
    if (sums.size() <= 1000) {
        for (size_t i = 1; i < sums.size(); ++i)
            sums[0] = expressions.make_operator(OPC_GEN_PLUS, operand(sums[0]), operand(sums[i]), 0).node();
        sums.resize(std::min<size_t>(sums.size(), 1));
    }
    // Beyond 1000 the terms are added two by two, round after round, an odd last term passing
    // unchanged to the next round. 1001 terms become 501, then 251, and reach a single sum after
    // 10 rounds, against a depth of 1000 for a chain.
    while (sums.size() > 1) {
        std::vector<uint32_t> next;
        for (size_t i = 0; i + 1 < sums.size(); i += 2)
            next.push_back(
                expressions.make_operator(OPC_GEN_PLUS, operand(sums[i]), operand(sums[i + 1]), 0).node());
        if (sums.size() % 2 == 1)
            next.push_back(sums.back());
        sums = std::move(next);
    }
    const PARSE_OPERAND one = make_real_constant(1.0, 0);
    // With nothing to subtract, the complement is the constant 1.0 itself.
    if (sums.empty())
        return expressions.store(one);
    return expressions.make_operator(OPC_GEN_MINUS, one, operand(sums[0]), 0).node();
}

// Verifies the condition, completes and reorders the alternatives when there are several, then
// verifies each transition. Completion comes first so that the parameter it adds is verified with
// the others.
bool verify_occ_rule(PARSE_PARAM& context, PARSE_OCC_RULE& rule)
{
    const PARSE_OBJECT* object = object_named(context, rule.object);
    // When the object is unknown, the contexts fall back on the line of the rule.
    const uint32_t object_line = object != nullptr ? object->line : rule.line;
    MESSAGE_CONTEXT_GUARD guard(level0_catalogue, file_of_contexts(), object_line,
                                msg::SCAN_in_verifying_object, text_of(context, rule.object));
    guard.push(file_of_contexts(), object_line, msg::SCAN_in_verifying_occurrence_rule,
               text_of(context, rule.name));
    bool ok = true;
    if (rule.condition != 0)
        ok = verify_slot(context, rule.condition, object, DOMAIN_BOOLEAN);

    BLOCTAB<PARSE_TRANSITION>& transitions = rule.transitions;
    const uint32_t n = transitions.nb_cur();
    // Two or more transitions are alternatives of one draw, and each must have law 1. Only the
    // last may come without a law (0), to receive the probability left by the others.
    if (n >= 2) {
        bool instantaneous = true;
        for (uint32_t i = 1; i <= n; ++i) {
            const PARSE_TRANSITION& t = *transitions.element(i);
            if (t.law != 1 && !(i == n && t.law == 0)) {
                l0_report(msg::SCAN_transition_not_ins, static_cast<int>(t.line), text_of(context, t.name));
                instantaneous = false;
            }
        }
        PARSE_TRANSITION& last = *transitions.element(n);
        // With first parameters 0.2 and 0.3 before it, the last transition gets law 1 and the
        // parameter 1.0 - (0.2 + 0.3), that is 0.5. This must precede the reordering below, which
        // can move another transition to the last place, and also verify_slot, which can rewrite
        // the parameter slots used here.
        if (instantaneous && last.law == 0) {
            std::vector<uint32_t> parameters;
            for (uint32_t i = 1; i < n; ++i)
                if (transitions.element(i)->parameters.nb() >= 1)
                    parameters.push_back(transitions.element(i)->parameters.item(1));
            last.law = 1;
            last.parameters.add(complement_expression(context.expressions, parameters));
        }
        ok = instantaneous && ok;

        // Failures go after the other alternatives, each group in its order.
        std::vector<PARSE_TRANSITION> ordered;
        ordered.reserve(n);
        // Pass 0 takes the transitions that are not failures, pass 1 the failures: F1, R, F2, S
        // becomes R, S, F1, F2. The copies are written back only once complete, since writing in
        // place would overwrite transitions not yet read.
        for (int pass = 0; pass < 2; ++pass)
            for (uint32_t i = 1; i <= n; ++i)
                if ((transitions.element(i)->kind == TRANSITION_FAILURE) == (pass == 1))
                    ordered.push_back(*transitions.element(i));
        for (uint32_t i = 1; i <= n; ++i)
            *transitions.element(i) = ordered[i - 1];
    }
    for (uint32_t i = 1; i <= n; ++i)
        ok = verify_transition(context, *transitions.element(i), object) && ok;
    return ok;
}

// Bit that a law adds to the law_kinds of a group. Laws 1 and 2 serve as their own bits; law 3
// cannot, as 3 would read as both 1 and 2 present. Any other value, 0 included, gives
// GROUP_LAW_OTHER.
uint32_t law_kind_flag(int32_t law)
{
    if (law == 1 || law == 2)
        return static_cast<uint32_t>(law);
    return law == 3 ? GROUP_LAW_3 : GROUP_LAW_OTHER;
}

// ------------------------------------------------------------ equations

bool verify_equation_systems(PARSE_PARAM& context, const PARSE_EQUATION& equation)
{
    bool ok = true;
    for (uint32_t i = 1; i <= equation.systems.nb(); ++i) {
        const uint32_t name = equation.systems.item(i);
        if (context.find_system(name) == 0) {
            l0_report(msg::SCAN_unknown_system, static_cast<int>(equation.line), text_of(context, name));
            ok = false;
        }
    }
    return ok;
}

// Verifies the condition, the right-hand side and the coefficients, and notes in each resolved
// term the object and attribute numbers of its unknown.
bool verify_equation_terms(PARSE_PARAM& context, PARSE_EQUATION& equation)
{
    const PARSE_OBJECT* object = object_named(context, equation.object);
    bool ok = true;
    if (equation.condition != 0)
        ok = verify_slot(context, equation.condition, object, DOMAIN_BOOLEAN) && ok;
    if (equation.rhs != 0)
        ok = verify_slot(context, equation.rhs, object, DOMAIN_REAL) && ok;
    for (uint32_t i = 1; i <= equation.terms.nb(); ++i) {
        PARSE_TERM& term = equation.terms.item(i);
        PARSE_OPERAND name = make_name(term.object, term.attribute, term.line);
        TLM0_PARSE_ITEM* item = context.expressions.resolve_variable(name, object, false, term.line);
        if (item == nullptr)
            continue;
        const std::pair<uint32_t, uint32_t> numbers =
            context.expressions.attribute_numbers(name.object_name(), term.attribute);
        term.object_number = numbers.first;
        term.attribute_number = numbers.second;
        item->modified = 1;
        // An unknown must be a real variable; its coefficient is verified only in that case.
        if (item->domain == DOMAIN_REAL) {
            ok = verify_slot(context, term.coefficient, object, DOMAIN_REAL) && ok;
        } else {
            l0_report(msg::SCAN_bad_unknown_domain, static_cast<int>(term.line),
                      text_of(context, term.attribute), text_of(context, name.object_name()));
            ok = false;
        }
    }
    return ok;
}

// Adds the equation number to each system it names. verify_equations calls this only after both
// checks have passed, so a system never receives an equation that was refused there.
void attach_equation(PARSE_PARAM& context, const PARSE_EQUATION& equation, uint32_t number)
{
    for (uint32_t i = 1; i <= equation.systems.nb(); ++i) {
        const uint32_t system = context.find_system(equation.systems.item(i));
        if (system != 0)
            context.systems.item(system).equations.add(number);
    }
}

} // namespace

// Runs the five verifications in turn and accepts the study only if each succeeds and no error was
// reported meanwhile. Their results are kept apart and combined at the end, so that a failure in
// one does not hide the messages of the next. Objects come first because constants are folded
// there, before the expressions of stages, equations and rules are verified.
bool verify(PARSE_PARAM& context, const char* file_name)
{
    context_file = file_name != nullptr ? file_name : "";
    // Some errors are reported by work that goes on with a neutral value
    // (folding FACT(13) reports TLM_fact_error and gives 0): they refuse the
    // study as well as a failed check does.
    const uint32_t errors = l0_error_count();
    const bool objects = verify_objects(context);
    const bool stages = verify_stages(context);
    const bool equations = verify_equations(context);
    const bool inter_rules = verify_inter_rules(context);
    const bool occ_rules = verify_occ_rules(context);
    context.set_mark(false);
    return objects && stages && equations && inter_rules && occ_rules && l0_error_count() == errors;
}

// Constants are settled for all objects before any variable is verified, so an initial value may
// use a constant of an object declared further on. The second loop then does the full verification
// of variables, but only compiles the other attributes.
bool verify_objects(PARSE_PARAM& context)
{
    bool ok = verify_interface_names(context);
    ok = verify_constants(context) && ok;
    PARSE_EXPR_TAB& expressions = context.expressions;
    for (uint32_t o = 1; o <= context.objects.nb(); ++o) {
        PARSE_OBJECT& object = context.objects.item(o);
        MESSAGE_CONTEXT_GUARD guard(level0_catalogue, file_of_contexts(), object.line,
                                    msg::SCAN_in_verifying_object, text_of(context, object.name));
        for (uint32_t i = 1; i <= object.attributes.nb(); ++i) {
            TLM0_PARSE_ITEM& item = object.attributes.item(i);
            if (item.value == 0)
                continue;
            if (item.kind == ATTRIBUTE_VARIABLE)
                ok = verify_slot(context, item.value, &object, item.domain) && ok;
            else // typed and folded with the constants
                item.value = expressions.compile(expressions.instructions(), item.value);
        }
    }
    // A type that is used but not declared gets a record holding just its name. find_type is asked
    // again for each object, so several objects of the same type lead to one declaration. Type 0
    // means the object has none.
    for (uint32_t o = 1; o <= context.objects.nb(); ++o) {
        const uint32_t type = context.objects.item(o).type;
        if (type != 0 && context.find_type(type) == 0) {
            PARSE_TYPE record;
            record.name = type;
            context.declare_type(record);
        }
    }
    return ok;
}

// Checks the names and condition of each stage, then fills the list of interaction rules that each
// stage holds.
bool verify_stages(PARSE_PARAM& context)
{
    bool ok = true;
    for (uint32_t s = 1; s <= context.stages.nb(); ++s) {
        PARSE_STAGE& stage = context.stages.item(s);
        for (uint32_t i = 1; i <= stage.names.nb(); ++i) {
            const uint32_t name = stage.names.item(i);
            for (uint32_t j = 1; j < i; ++j)
                if (stage.names.item(j) == name) {
                    l0_report(msg::SCAN_step_name_declared_twice, static_cast<int>(stage.line),
                              text_of(context, name));
                    // One message is enough for each repeated place: A, A, A gives two messages,
                    // for the second and the third, not three.
                    break;
                }
        }
        for (uint32_t i = 1; i <= stage.names.nb(); ++i) {
            const uint32_t name = stage.names.item(i);
            // Looks for the name in the stages other than s. The message is placed at the line of
            // that other stage and identifies it by its first name.
            const uint32_t other = context.find_stage_except(name, s);
            if (other != 0) {
                const PARSE_STAGE& o = context.stages.item(other);
                l0_report(msg::SCAN_step_declared_twice, static_cast<int>(o.line), text_of(context, name),
                          text_of(context, o.names.nb() != 0 ? o.names.item(1) : 0));
                ok = false;
            }
        }
        // A stage belongs to no object, hence the null object given for its condition.
        if (stage.condition != 0)
            ok = verify_slot(context, stage.condition, nullptr, DOMAIN_BOOLEAN) && ok;
    }
    // Turns the link round: rules list stage numbers, and here each stage receives the numbers of
    // its rules. Rule 2 with stages 1 and 3 is added to both. Numbers outside the stage table, 0
    // included, are passed over.
    for (uint32_t r = 1; r <= context.interaction_rules.nb(); ++r) {
        const PARSE_LIST& stages = context.interaction_rules.item(r).stages;
        for (uint32_t i = 1; i <= stages.nb(); ++i) {
            const uint32_t s = stages.item(i);
            if (s >= 1 && s <= context.stages.nb())
                context.stages.item(s).inter_rules.add(r);
        }
    }
    return ok;
}

bool verify_equations(PARSE_PARAM& context)
{
    bool ok = true;
    for (uint32_t e = 1; e <= context.equations.nb(); ++e) {
        PARSE_EQUATION& equation = context.equations.item(e);
        MESSAGE_CONTEXT_GUARD guard(level0_catalogue, file_of_contexts(), equation.line,
                                    msg::SCAN_in_verifying_equation, text_of(context, equation.name));
        // The terms are not looked at when a system is unknown. A refused equation is attached to
        // no system, but the following equations are still verified.
        if (!verify_equation_systems(context, equation) || !verify_equation_terms(context, equation)) {
            ok = false;
            continue;
        }
        attach_equation(context, equation, e);
    }
    return ok;
}

// Verifies the condition and both lists of actions of each rule. Then and else actions are treated
// alike, so a variable assigned in either branch is marked as modified.
bool verify_inter_rules(PARSE_PARAM& context)
{
    bool ok = true;
    for (uint32_t r = 1; r <= context.interaction_rules.nb(); ++r) {
        PARSE_INTER_RULE& rule = context.interaction_rules.item(r);
        const PARSE_OBJECT* object = object_named(context, rule.object);
        const uint32_t object_line = object != nullptr ? object->line : rule.line;
        MESSAGE_CONTEXT_GUARD guard(level0_catalogue, file_of_contexts(), object_line,
                                    msg::SCAN_in_verifying_object, text_of(context, rule.object));
        guard.push(file_of_contexts(), object_line, msg::SCAN_in_verifying_interaction_rule,
                   text_of(context, rule.name));
        if (rule.condition != 0)
            ok = verify_slot(context, rule.condition, object, DOMAIN_BOOLEAN) && ok;
        ok = verify_actions(context, rule.then_actions, object) && ok;
        ok = verify_actions(context, rule.else_actions, object) && ok;
    }
    return ok;
}

// Verifies each rule and, while no rule has failed, notes in its groups the kind of law it uses.
bool verify_occ_rules(PARSE_PARAM& context)
{
    bool all = true;
    for (uint32_t r = 1; r <= context.occurrence_rules.nb(); ++r) {
        PARSE_OCC_RULE& rule = context.occurrence_rules.item(r);
        all = verify_occ_rule(context, rule) && all;
        // After a first failure the remaining rules are still verified for their messages, but
        // groups are no longer marked, as the study is refused anyway.
        if (!all)
            continue;
        // The first transition speaks for the rule: when there are several, verify_occ_rule has
        // accepted them only with law 1 throughout. A rule without transitions counts as law 0.
        const int32_t law = rule.transitions.nb_cur() != 0 ? rule.transitions.element(1)->law : 0;
        if (rule.group_set >= 1 && rule.group_set <= context.group_sets.nb()) {
            const PARSE_LIST& groups = context.group_sets.item(rule.group_set).groups;
            // The flags are combined with "or", because a group can be reached by several rules:
            // one with law 1 and one with law 2 leave both bits set. A group_set outside the table
            // marks nothing.
            for (uint32_t i = 1; i <= groups.nb(); ++i)
                context.groups.item(groups.item(i)).law_kinds |= law_kind_flag(law);
        }
    }
    return all;
}
