// The equation systems of OD algorithms.
//
// Building a system instantiates, for every object of the study whose type
// carries rules for the running algorithm, the construction equations of
// that system: each gives one row, the coefficients of its formula over the
// environment's term list, which gathers the unknowns in the order they are
// first met over all rows.  Solving evaluates the rows whose condition
// holds, gives a matrix column to each unknown the first time it has a
// non-zero coefficient, and solves the square system; the solution goes into
// the unknowns' variables as real literals.
#include <sstream>
#include <string>
#include <vector>

#include "level0/engine/tlm_matrix.h"
#include "level1/algo/equation_system.h"
#include "level1/algo/od_messages.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "operators/op_verification.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// With no running algorithm there is no trace level to read, so tracing counts as off. Otherwise
// the system traces need level 4 or more.
bool traced(const TLM1_ENVIRONNEMENT& env)
{
    return env.current_algorithm != nullptr && env.current_algorithm->trace_level >= 4;
}

std::string printed(const TLM1_EXPRESSION_TAB& table, uint32_t node, const SYMBOL_TAB& names)
{
    std::ostringstream out;
    table.node(node).print(out, &names, true);
    return out.str();
}

// The variable an unknown designates, through its unknown markers; null
// when it designates none.
TLM1_VARIABLE* unknown_variable(const TLM1_EXPRESSION_TAB& table, uint32_t unknown, TLM1_ENVIRONNEMENT& env)
{
    // The const is cast away because solve() writes the solution through this pointer, while the
    // tracing code only reads names from it.
    return const_cast<TLM1_VARIABLE*>(
        QOP_VARIABLE_ACCESS::variable_behind_unknowns(table.node(unknown), env));
}

// "variable(object)" of an unknown, or its printed node when it designates no variable.
std::string unknown_text(const TLM1_EXPRESSION_TAB& table, uint32_t unknown, TLM1_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    const TLM1_VARIABLE* variable = unknown_variable(table, unknown, env);
    if (variable == nullptr)
        return printed(table, unknown, names);
    return std::string(names.text(variable->name)) + "(" + names.text(variable->owner) + ")";
}

std::string row_text(const OD_EQUATION_ROW& row, const SYMBOL_TAB& names)
{
    return std::string(names.text(row.equation_name)) + "(" + names.text(row.object_name) + ")";
}

} // namespace

// Leaves the row's coefficients in env.terms and its condition in condition_out, and returns the
// error count. condition_out is written only when a condition is known, so the caller must pass it
// in as 0, which solve() takes as "no condition, row active". A false condition means the caller
// drops the row, and then the contents of env.terms don't matter.
uint32_t instantiate_parts(TLM0_INST_ENVIRONNEMENT& env, OD_EQUATION& equation, uint32_t& condition_out)
{
    const TLM1_EXPRESSION_TAB& table = *env.expression_table;
    const uint32_t false_index = table.false_node().index();
    if (equation.precompilation_condition.resolved == false_index) {
        condition_out = false_index;
        return 0;
    }
    // The term list is shared by all rows of the system. Only the coefficients are zeroed: the
    // unknowns must keep their positions, and an unknown missing from this equation must not
    // inherit the coefficient of the previous row.
    for (uint32_t i = 1; i <= env.terms.nb_cur(); ++i)
        env.terms.element(i)->coefficient = 0;
    const char* owner = env.name_table->text(equation.name);
    uint32_t errors = 0;
    if (equation.condition.verified != 0) {
        uint32_t node = equation.condition.verified;
        // A condition that fails counts: its row would otherwise be always active.
        errors = env.instantiate_expression(owner, equation, node, msg::INST_op_name_condition);
        if (errors == 0)
            condition_out = node;
        // The condition became false for this object, so the formula is not expanded and adds no
        // unknowns to the shared list.
        if (condition_out == false_index)
            return errors;
    }
    if (equation.formula.verified != 0) {
        uint32_t node = equation.formula.verified;
        if (const uint32_t formula_errors =
                env.instantiate_expression(owner, equation, node, msg::INST_op_name_formula);
            formula_errors != 0)
            return errors + formula_errors;
        // Runs after the zeroing above, so the coefficients found here are those of this equation
        // alone. Unknowns not met before lengthen env.terms, which is why later rows can be longer
        // than earlier ones.
        errors += table.node(node).linear_terms(env, env.terms, true);
    }
    return errors;
}

// Returns the number of errors but still keeps the rows it could form. Rows are appended to
// system.rows whereas the unknowns are replaced, so building the same system again needs
// clear_solution() first: old rows would otherwise be read against a term list they were not built
// for.
uint32_t build(TLM0_INST_ENVIRONNEMENT& env, TLM_EQUATION_SYSTEM& system)
{
    const SYMBOL_TAB& names = *env.name_table;
    const TLM1_EXPRESSION_TAB& table = *env.expression_table;
    TLM1_OBJECT_TAB& objects = *env.object_table;
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(system.file), system.line,
                                        msg::OD_in_system_building, names.text(system.name));
    uint32_t errors = 0;
    {
        const SCOPED_VALUE<uint8_t> reduce(env.reduce, 1);
        // The list restarts with one blank term, position 1, which is reserved for the constant.
        // Unknowns therefore begin at position 2, and the loops over them here and in solve() rely
        // on it.
        env.terms.truncate(0);
        env.terms.add(TLM1_LINEAR_TERM{});
        const uint32_t algorithm = env.current_algorithm != nullptr ? env.current_algorithm->name : 0;
        for (uint32_t i = 1; i <= objects.nb_cur(); ++i) {
            // The entry state is tested before the element is fetched, so a released slot is never
            // used as an object.
            if (objects.entry(i)->state == HENTRY_RELEASED)
                continue;
            TLM1_OBJECT& object = *objects.element(i);
            if (object.kind() == OBJECT_ADDED_FOR_INSTANTIATION || object.destroyed())
                continue;
            const TLM1_TYPE* type = env.type_table->find(object.type_name);
            OD_TYPE_RULES* rules = type != nullptr ? find_type_rules(type->od_rules, algorithm) : nullptr;
            if (rules == nullptr)
                continue;
            // Scope and current object belong to one object of the loop. The guards are declared
            // before the two calls that change them, so that nothing carries over to the next
            // object.
            const LEVEL_GUARD scope(env);
            const SCOPED_VALUE<TLM1_OBJECT*> current(env.current_object);
            env.open_scope(object.type_name, object.name);
            env.set_current_object(&object);
            for (uint32_t e = 1; e <= rules->equations.nb_cur(); ++e) {
                OD_EQUATION& equation = *rules->equations.element(e);
                // A type's rules for one algorithm can hold equations of several systems; the
                // system name picks those of this one.
                if (equation.system != system.name)
                    continue;
                const MESSAGE_CONTEXT_GUARD in_equation(main_catalogue, msg::OD_in_building_equation,
                                                        names.text(equation.name), names.text(object.name));
                OD_EQUATION_ROW row;
                row.equation_name = equation.name;
                row.object_name = object.name;
                errors += instantiate_parts(env, equation, row.condition);
                // A row that can never hold is left out here, so solve() does not evaluate it.
                // Other conditions stay in the row and are decided at each solution.
                if (row.condition == table.false_node().index())
                    continue;
                // Coefficients are copied by position: coefficient t belongs to term t. If the
                // first equation meets x and y, its row has 3 entries (constant, x, y); if the
                // second then meets z, its row has 4. The first row is not lengthened, and solve()
                // reads its missing entry as 0.
                for (uint32_t t = 1; t <= env.terms.nb_cur(); ++t)
                    row.coefficients.add(env.terms.element(t)->coefficient);
                system.rows.add(row);
            }
        }
        // Copied after the last row, when the list holds the unknowns of all rows. The system
        // needs its own copy because the next build truncates env.terms.
        system.unknowns = env.terms;
    }
    if (traced(env)) {
        std::string text;
        for (uint32_t r = 1; r <= system.rows.nb_cur(); ++r) {
            const OD_EQUATION_ROW& row = *system.rows.element(r);
            text += "\nEQU " + row_text(row, names);
            text +=
                "\nSI " + (row.condition != 0 ? printed(table, row.condition, names) : std::string("VRAI"));
            const uint32_t constant = row.coefficients.nb_cur() != 0 ? *row.coefficients.element(1) : 0;
            text += "\n   " + (constant != 0 ? printed(table, constant, names) : std::string("0")) + "=";
            bool later = false;
            for (uint32_t k = 2; k <= row.coefficients.nb_cur(); ++k) {
                const uint32_t coefficient = *row.coefficients.element(k);
                if (coefficient == 0)
                    continue;
                text += (later ? " + " : "") + std::string("(") + printed(table, coefficient, names) + ")*" +
                        unknown_text(table, system.unknowns.element(k)->unknown, env);
                later = true;
            }
        }
        main_catalogue.report_text(SEVERITY_INFO, text.c_str());
    }
    return errors;
}

// Returns the number of errors, and writes to the variables only when there are none. Conditions
// and coefficients are evaluated afresh from the built rows, so the set of active rows, the
// columns and the matrix size can differ from one call to the next.
uint32_t solve(TLM0_INST_ENVIRONNEMENT& env, TLM_EQUATION_SYSTEM& system)
{
    const SYMBOL_TAB& names = *env.name_table;
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(system.file), system.line,
                                        msg::OD_in_system_resolution, names.text(system.name));
    // Columns left by an earlier solution must go: an unknown still carrying one would not be
    // counted below, and the square test would be wrong.
    for (uint32_t k = 1; k <= system.unknowns.nb_cur(); ++k)
        system.unknowns.element(k)->column = 0;
    uint32_t errors = 0;
    uint32_t columns = 0;
    // The values of the active rows: minus the constant, then one per unknown.
    std::vector<std::vector<double>> values;
    std::vector<const OD_EQUATION_ROW*> active_rows;
    for (uint32_t r = 1; r <= system.rows.nb_cur(); ++r) {
        OD_EQUATION_ROW& row = *system.rows.element(r);
        const MESSAGE_CONTEXT_GUARD in_equation(main_catalogue, msg::OD_in_building_equation,
                                                names.text(row.equation_name), names.text(row.object_name));
        row.active = 1;
        if (row.condition != 0) {
            uint8_t holds = 0;
            if (table.node(row.condition).boolean_value(env, holds)) {
                row.active = holds;
            } else {
                // A condition without a value takes its row out, but the error counted here also
                // prevents the solution.
                row.active = 0;
                main_catalogue.report(msg::VER_condition_not_evaluable,
                                      printed(table, row.condition, names).c_str());
                ++errors;
            }
        }
        if (row.active == 0)
            continue;
        std::vector<double>& row_values = values.emplace_back();
        active_rows.push_back(&row);
        for (uint32_t k = 1; k <= row.coefficients.nb_cur(); ++k) {
            const uint32_t coefficient = *row.coefficients.element(k);
            double value = 0.0;
            if (coefficient != 0 && !table.node(coefficient).real_value(env, value)) {
                main_catalogue.report(MESSAGE_KEY(k == 1 ? msg::VER_constant_without_value
                                                         : msg::VER_coefficient_without_value),
                                      printed(table, coefficient, names).c_str());
                ++errors;
                // Evaluation goes on with 0 so that the remaining rows can still report their own
                // errors; the count stops the solution later.
                value = 0.0;
            }
            // The formula is taken as equal to zero, so the constant changes sign when it moves to
            // the right-hand side. For 2x + 3y - 12 the row values are 12, 2, 3.
            if (k == 1) {
                row_values.push_back(-value);
                continue;
            }
            row_values.push_back(value);
            // An unknown whose coefficients are zero in all active rows gets no column, and its
            // variable is left as it was. With active rows x + y and y + z, the columns are x 1, y
            // 2, z 3.
            if (value != 0.0 && system.unknowns.element(k)->column == 0)
                system.unknowns.element(k)->column = ++columns;
        }
    }
    const uint32_t order = static_cast<uint32_t>(values.size());
    // Two active rows over three unknowns with a column are refused here. Equal counts do not
    // prove that a solution exists; matrix.solve() reports that separately.
    if (order != columns) {
        main_catalogue.report(msg::VER_not_square_matrix, names.text(system.name), int(order), int(columns));
        ++errors;
    }
    if (traced(env)) {
        std::string text = "\nEQUATIONS ";
        for (const OD_EQUATION_ROW* row : active_rows) {
            text += ';';
            text += row_text(*row, names);
        }
        text += "\nINCONNUES ";
        // Column order can differ from the order of the unknowns list, so each column is looked up
        // to list the unknowns as the matrix has them.
        for (uint32_t c = 1; c <= columns; ++c)
            for (uint32_t k = 2; k <= system.unknowns.nb_cur(); ++k)
                if (system.unknowns.element(k)->column == c) {
                    text += ';';
                    text += unknown_text(table, system.unknowns.element(k)->unknown, env);
                    text += ' ';
                }
        main_catalogue.report_text(SEVERITY_INFO, text.c_str());
    }
    // No active row: nothing to solve, nothing written.
    if (errors != 0 || order == 0)
        return errors;
    // Past the square test, columns equals order, so column - 1 stays within the matrix.
    TLM_MATRIX matrix(order);
    for (uint32_t r = 0; r < order; ++r) {
        const std::vector<double>& row_values = values[r];
        *matrix.rhs(r) = row_values[0];
        // Position k in the 1-based unknowns list is index k - 1 in the row values. A row built
        // before the fourth term was met has 3 values, so for k = 4 index 3 is out of range and
        // the element is 0.
        for (uint32_t k = 2; k <= system.unknowns.nb_cur(); ++k)
            if (const uint32_t column = system.unknowns.element(k)->column; column != 0)
                *matrix.element(r, column - 1) = k - 1 < row_values.size() ? row_values[k - 1] : 0.0;
    }
    // Captures the matrix by reference, so the second call prints it as solve() left it.
    auto trace_matrix = [&] {
        if (!traced(env))
            return;
        std::ostringstream out;
        out << "\n";
        matrix.print(out);
        main_catalogue.report_text(SEVERITY_INFO, out.str().c_str());
    };
    trace_matrix();
    // No variable has been touched yet, so a failed inversion leaves the earlier values in place.
    if (matrix.solve() != 0) {
        main_catalogue.report(msg::VER_system_inversion_error);
        return errors + 1;
    }
    trace_matrix();
    for (uint32_t k = 2; k <= system.unknowns.nb_cur(); ++k) {
        const TLM1_LINEAR_TERM& unknown = *system.unknowns.element(k);
        if (unknown.column == 0)
            continue;
        TLM1_VARIABLE* variable = unknown_variable(table, unknown.unknown, env);
        if (variable == nullptr)
            continue;
        uint32_t literal = variable->value.latest();
        table.real_constant_node(literal, matrix.solution(unknown.column - 1));
        variable->value.resolved = literal;
        variable->state = VARIABLE_INSTANTIATED;
        // Assigned, not combined: flags the variable had before are lost.
        variable->flags = VARIABLE_STUDY_VALUE;
    }
    return errors;
}

// Forgets the rows and unknowns that build() made. Values already written to the variables stay.
void clear_solution(TLM_EQUATION_SYSTEM& system)
{
    system.rows.clear();
    system.unknowns.clear();
}
