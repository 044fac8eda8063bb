// The instantiation of an object's equations and their emission into the
// level-0 tables: the formula reduced for the object, decomposed into its
// linear terms over the unknowns in the order they were met, and stored as
// their canonical sum = 0.0; then one row of the equation's system, whose
// right-hand side is minus the constant term.
#include <cstdint>

#include "level0/engine/tlm_compiled.h"
#include "level1/check/object_control_messages.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/inst/equation_instantiation.h"
#include "level1/inst/equation_messages.h"
#include "level1/kb/tlm1_equation.h"
#include "operators/compilation_messages.h"
#include "operators/op_compilation.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// The index of the hashed node with the words of node `index`; `index`
// itself when no hashed node has them (a literal computed at run time).
uint32_t hashed_index(const TLM1_EXPRESSION_TAB& table, uint32_t index)
{
    // The lookup never inserts, so an unknown's index is normalised here without adding a node to
    // the table.
    const uint32_t found = table.find(table.key_at(index));
    return found != 0 ? found : index;
}

// One unknown of a level-0 equation: where it is stored and the number of its
// compiled coefficient; false after a report.
bool compile_term(const TLM1_EXPRESSION_TAB& table, const LINEAR_TERM& term, TLM0_INST_ENVIRONNEMENT& env,
                  TLM_COMPILED_TERM& out)
{
    // The unknown's mark stands over the variable access that stores it.
    TLM1_EXPRESSION unknown = table.node(term.unknown);
    if (unknown.op().access_kind() == ACCESS_UNKNOWN)
        unknown = unknown.operand1();
    TLM_OPERAND place;
    if (unknown.op().compile(unknown, env, place) == DOMAIN_ERROR)
        return false;
    // A term needs an object and an attribute to stand on, so an operand that compiled to another
    // kind is reported with its source text and rejected.
    if (place.kind != OPERAND_ATTRIBUTE) {
        const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(unknown, env.name_table);
        main_catalogue.report(msg::INST_no_level0_instruction, text.text() != nullptr ? text.text() : "");
        return false;
    }
    out.object = place.first();
    out.attribute = place.second();
    out.coefficient = expression_to_level0(table.node(term.coefficient), env);
    // A coefficient number of 0 counts as failure, which makes emit_level0 abandon the whole
    // equation.
    return out.coefficient != 0;
}

} // namespace

// Errors are added to the equation's existing count, which is not reset here: a count already
// above zero on entry keeps the formula from being decomposed and rebuilt, even if this pass meets
// no error.
uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env, TLM1_EQUATION& equation)
{
    const SYMBOL_TAB& names = *env.name_table;
    const char* equation_name = names.text(equation.name);
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, equation.file != 0 ? names.text(equation.file) : "",
                                        equation.line, msg::INST_in_equation_instanciation, equation_name);
    // Emptied before anything can fail, so that an equation without a formula or with an error
    // ends with no terms, which emit_level0 takes as nothing to emit.
    equation.linear_terms.truncate(0);
    if (equation.condition != 0)
        equation.error_count += env.instantiate_expression(equation_name, equation, equation.condition,
                                                           msg::INST_op_name_condition);
    if (equation.formula != 0) {
        env.terms.truncate(0);
        // The first term is the place of the constant and must be added before any unknown:
        // collect_linear_terms reads element 1 as the constant and the unknowns from 2 on.
        env.terms.add(TLM1_LINEAR_TERM{});
        equation.error_count +=
            env.instantiate_expression(equation_name, equation, equation.formula, msg::INST_op_name_formula);
        // The formula is tested again because the instantiation above may have changed its index.
        if (equation.error_count == 0 && equation.formula != 0)
            equation.error_count += collect_linear_terms(env, equation);
        if (equation.error_count == 0 && equation.formula != 0)
            rebuild_formula(env, equation);
    }
    return equation.error_count;
}

uint32_t collect_linear_terms(TLM0_INST_ENVIRONNEMENT& env, TLM1_EQUATION& equation)
{
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    const uint32_t errors = table.node(equation.formula).linear_terms(env, env.terms, true);
    if (errors != 0)
        return errors;
    // The loop starts at 1, so the constant is folded along with the coefficients. A coefficient
    // whose value is not known stays as it is.
    if (env.reduce != 0)
        for (uint32_t i = 1; i <= env.terms.nb_cur(); ++i) {
            uint32_t& coefficient = env.terms.element(i)->coefficient;
            uint32_t value = 0;
            if (coefficient != 0 && table.node(coefficient).constant_value(env, value) && value != 0)
                coefficient = value;
        }
    equation.linear_terms.truncate(0);
    const uint32_t constant = env.terms.element(1)->coefficient;
    // A folded coefficient can be a private literal, which no lookup finds; looking up its words
    // again gives the hashed node, so that equal coefficients share one index. The entry is added
    // even when there is no constant, to keep the unknowns starting at 2.
    equation.linear_terms.add(
        LINEAR_TERM{0, constant != 0 ? table.find_or_insert(table.key_at(constant)) : 0});
    for (uint32_t i = 2; i <= env.terms.nb_cur(); ++i) {
        const TLM1_LINEAR_TERM& term = *env.terms.element(i);
        // The test is on the node index, not on the value: 0 means that the unknown got no
        // coefficient, while a coefficient folded to the literal 0.0 has an index and keeps its
        // term.
        if (term.coefficient != 0)
            equation.linear_terms.add(LINEAR_TERM{hashed_index(table, term.unknown),
                                                  table.find_or_insert(table.key_at(term.coefficient))});
    }
    return 0;
}

void rebuild_formula(TLM0_INST_ENVIRONNEMENT& env, TLM1_EQUATION& equation)
{
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    // Starts as no node, which tests false, so the first term becomes the sum without a plus in
    // front.
    TLM1_EXPRESSION sum;
    for (uint32_t i = 2; i <= equation.linear_terms.nb_cur(); ++i) {
        const LINEAR_TERM& t = *equation.linear_terms.element(i);
        if (t.coefficient == 0)
            continue;
        const TLM1_EXPRESSION unknown = table.node(t.unknown);
        // Comparing indexes is enough because the coefficients are hashed nodes; the real and the
        // integer literal 1 are distinct nodes, hence two tests.
        const bool one = t.coefficient == table.real_one_node().index() ||
                         t.coefficient == table.integer_one_node().index();
        const TLM1_EXPRESSION term =
            one ? unknown : table.make_binary(&qop_real_mul, table.node(t.coefficient), unknown);
        // The sum grows to the left: terms 2.0 of x and 1.0 of y with constant 3.0 give ((2.0 * x)
        // + y) + 3.0 = 0.0.
        sum = sum ? table.make_binary(&qop_real_plus, sum, term) : term;
    }
    if (const uint32_t constant =
            equation.linear_terms.nb_cur() != 0 ? equation.linear_terms.element(1)->coefficient : 0;
        constant != 0)
        sum = sum ? table.make_binary(&qop_real_plus, sum, table.node(constant)) : table.node(constant);
    if (!sum)
        sum = table.real_zero_node();
    equation.formula = table.make_binary(&qop_real_equal, sum, table.real_zero_node()).index();
}

uint32_t emit_level0(TLM0_INST_ENVIRONNEMENT& env, const TLM1_EQUATION& equation)
{
    if (env.level0_tables == nullptr || equation.linear_terms.nb_cur() == 0)
        return 0;
    TLM_COMPILED_TABLES& tables = *env.level0_tables;
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    // The result is the growth of the catalogue's error count, so it includes errors reported by
    // the functions called below.
    const uint32_t before = main_catalogue.error_count;
    TLM_MODEL_SYSTEM* equation_system = tables.systems.find(equation.system);
    if (equation_system == nullptr) {
        main_catalogue.report(msg::VER_object_not_defined,
                              equation.system != 0 ? env.name_table->text(equation.system) : "");
        return main_catalogue.error_count - before;
    }
    // Remembered so that the instructions compiled for an equation that fails halfway can be
    // removed again.
    const uint32_t instructions = tables.instructions.count();
    TLM_COMPILED_EQUATION record;
    record.name = equation.name;
    record.object = env.level0_object != nullptr ? env.level0_object->name : 0;
    record.label = equation.label;
    bool compiled = true;
    if (equation.condition != 0) {
        record.condition = expression_to_level0(table.node(equation.condition), env);
        compiled = record.condition != 0;
    }
    if (compiled) {
        const uint32_t constant = equation.linear_terms.element(1)->coefficient;
        TLM1_EXPRESSION rhs = table.real_zero_node();
        if (constant != 0) {
            const TLM1_EXPRESSION c = table.node(constant);
            // Moving the constant to the right changes its sign: 3.0 becomes -(3.0), while a
            // constant that is already -(3.0) loses its minus and gives 3.0 rather than a double
            // negation.
            rhs = c.key().op == qop_real_unary_minus.id() ? c.operand1()
                                                          : table.make_unary(&qop_real_unary_minus, c);
        }
        record.rhs = expression_to_level0(rhs, env);
        compiled = record.rhs != 0;
    }
    // Stops at the first term that fails to compile.
    for (uint32_t i = 2; compiled && i <= equation.linear_terms.nb_cur(); ++i) {
        const LINEAR_TERM& term = *equation.linear_terms.element(i);
        if (term.coefficient == 0)
            continue;
        TLM_COMPILED_TERM compiled_term;
        compiled = compile_term(table, term, env, compiled_term);
        if (compiled)
            record.terms.push_back(compiled_term);
    }
    if (!compiled) {
        // The record is still local at this point, so cutting the instructions back is the only
        // undoing needed here.
        tables.instructions.truncate(instructions);
        return main_catalogue.error_count - before;
    }
    // Done only once every term has compiled, so a failed equation marks no attribute, and before
    // the record is moved away. Object and attribute numbers count from 1, hence the subtractions.
    for (const TLM_COMPILED_TERM& term : record.terms)
        tables.objects[term.object - 1].attributes[term.attribute - 1].variable = 1;
    tables.equations.push_back(std::move(record));
    // The size after the push is the 1-based number of the new equation.
    equation_system->equations.push_back(static_cast<uint32_t>(tables.equations.size()));
    return main_catalogue.error_count - before;
}
