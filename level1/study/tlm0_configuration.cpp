// Configuration records: their description, manual rules, assignments and
// reliability data; their resolution in a study, their verification, their
// application and their XML form.
#include "level1/study/tlm0_configuration.h"
#include "level1/inst/fiab_instantiation.h"

#include <cstring>

#include "level1/check/fiab_verify.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/check/tlm1_environment.h"
#include "level1/check/tlm1_variable_verify.h"
#include "level1/kb/kb_xml.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/study/study_messages.h"
#include "level1/text/display_text.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// The role of a design variable, which a check-only pass alone sets.
constexpr uint8_t DESIGN_ROLE = 2;
// What TLM1_VARIABLE::constant_kind gives for a design constant.
constexpr uint32_t DESIGN_CONSTANT = 2;
// The variable flag of a value set by the rule of a flag configuration.
constexpr uint32_t VARIABLE_SET_BY_FLAG_RULE = VARIABLE_NOT_EVALUATED;

// The text of a name, "" for 0.
const char* name_text(const SYMBOL_TAB& names, uint32_t name) { return name != 0 ? names.text(name) : ""; }

// Objects that the OD algorithms deduce carry one of these prefixes; they
// are replaced at each run, so a value given to them would be lost.
bool has_deduced_object_prefix(const char* name)
{
    // The comparison is case-sensitive and covers exactly three characters: "BO_" alone matches,
    // "BO" and "bo_x" do not.
    return std::strncmp(name, "BO_", 3) == 0 || std::strncmp(name, "OD_", 3) == 0;
}

// A child tag whose text is the name's, empty for 0.
void add_name_or_empty(XML_NODE* parent, const char* tag, const SYMBOL_TAB& names, uint32_t name)
{
    // The tag is written even without a name, so a reader of the XML finds it in every record.
    parent->add_child(tag, name_text(names, name));
}

// Works on node indices rather than nodes, so that calls can be nested to build a tree from the
// inside out.
uint32_t binary(TLM1_EXPRESSION_TAB& table, const TLM1_OPERATOR& op, uint32_t left, uint32_t right)
{
    return table.make_binary(&op, table.node(left), table.node(right)).index();
}

// The value a variable stands for before a flag changes it: its present
// value, else the neutral literal of its domain.
uint32_t present_or_neutral_value(TLM1_EXPRESSION_TAB& table, const TLM1_VARIABLE& variable)
{
    // Index 0 means that the variable has no value yet.
    if (const uint32_t present = variable.value.latest(); present != 0)
        return present;
    switch (variable.domain()) {
    case DOMAIN_BOOLEAN:
        return table.false_node().index();
    case DOMAIN_INTEGER:
        return table.integer_zero_node().index();
    case DOMAIN_REAL:
        return table.real_zero_node().index();
    default:
        return table.make_leaf(&qop_symbol_access, 1).index();
    }
}

} // namespace

// ---------------------------------------------------------------- resolution

uint32_t TLM0_CONFIG_ASSOCIATION::designated_object(SYMBOL_TAB& names)
{
    // Object 0 stands for the global object. The name found is stored in the record, so code that
    // uses target.object directly, such as the calls to find_variable_access() below, must run
    // after resolve().
    if (object == 0)
        object = names.intern(display_word(msg::INST_GLOBAL_OBJ_keyword));
    return object;
}

// Finds the object and then the variable in it. On failure *variable_found is null, but
// *object_found is set once the object itself was found. With report false a missing object or
// variable is passed over silently, which the instantiation and application passes rely on.
bool TLM0_CONFIG_ASSOCIATION::resolve(TLM1_ENVIRONNEMENT& env, TLM1_OBJECT** object_found,
                                      TLM1_VARIABLE** variable_found, bool report)
{
    SYMBOL_TAB& names = *env.name_table;
    *object_found = nullptr;
    *variable_found = nullptr;
    TLM1_OBJECT* holder = env.object_table->find(designated_object(names));
    if (holder == nullptr) {
        if (report)
            main_catalogue.report(msg::CONFIG_object_not_defined, names.text(object));
        return false;
    }
    *object_found = holder;
    // Both conditions are needed: an object that merely has such a prefix but was not made by an
    // algorithm is accepted. This refusal is reported even when report is false.
    if (holder->kind() == OBJECT_OF_ALGORITHM && has_deduced_object_prefix(names.text(object))) {
        main_catalogue.report(msg::CONFIG_OD_modif_loosed, name_text(names, variable), names.text(object));
        return false;
    }
    *variable_found = holder->variables.find(variable);
    if (*variable_found == nullptr) {
        if (report)
            main_catalogue.report(msg::CONFIG_variable_not_defined, name_text(names, variable),
                                  names.text(object));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- records

uint32_t TLM0_CONFIGURATION::set_description(uint32_t label_id, const SYMBOL_TAB& names)
{
    // The first description stays; a second one is reported and not stored.
    if (label == 0) {
        label = label_id;
        return 0;
    }
    return main_catalogue.report(msg::CONFIG_description_defined_twice, names.text(label),
                                 names.text(label_id))
               ? 1
               : 0;
}

// Nothing is resolved or compared here: object may be 0 for the global object, and a second
// assignment to the same variable is kept as well. The order of the calls is the order in which
// assignments are later verified and applied.
void TLM0_CONFIGURATION::add_assignment(uint32_t object, uint32_t variable, const FILE_READ_ELT& position,
                                        uint32_t value)
{
    TLM0_CONFIG_AFFECTATION assignment;
    assignment.target.set(object, variable);
    assignment.file = position.file;
    assignment.line = position.line;
    assignment.source_value = value;
    assignments.add(assignment);
}

// A rule already listed is reported and not added, so the table holds each name once.
uint32_t TLM0_CONFIGURATION::add_manual_rule(uint32_t rule_name, const SYMBOL_TAB& names)
{
    if (has_manual_rule(rule_name))
        return main_catalogue.report(msg::CONFIG_manual_rule_defined_twice, names.text(rule_name)) ? 1 : 0;
    manual_rules.add(rule_name);
    return 0;
}

// Tables here count from 1 to nb_cur() inclusive.
bool TLM0_CONFIGURATION::has_manual_rule(uint32_t rule_name) const
{
    for (uint32_t i = 1; i <= manual_rules.nb_cur(); ++i)
        if (*manual_rules.element(i) == rule_name)
            return true;
    return false;
}

// A duplicate is only a warning: the data are added all the same and the result is always 0. Every
// equal record already held gives its own warning, so a third record for one failure warns twice.
uint32_t TLM0_CONFIGURATION::add_config_fiab(const TLM0_CONFIG_FIAB& data, const SYMBOL_TAB& names)
{
    for (uint32_t i = 1; i <= fiab_assignments.nb_cur(); ++i) {
        const TLM0_CONFIG_ASSOCIATION& held = fiab_assignments.element(i)->target;
        if (held.object == data.target.object && held.variable == data.target.variable)
            main_catalogue.report(msg::CONFIG_config_fiab_defined_twice_on_same_object_failure,
                                  name_text(names, data.target.variable),
                                  name_text(names, data.target.object));
    }
    fiab_assignments.add(data);
    return 0;
}

// ---------------------------------------------------------------- verification

namespace {

// The target of an assignment resolved, with reports, under the context of
// the assignment (its position, variable and object), which stays pushed
// for the life of the record.
struct CHECKED_TARGET {
    // Members are initialised in the order of their declaration, not of this list. The object's
    // name must be settled before the context quotes it, and the context must be pushed before
    // resolve() runs, so that its reports appear under it.
    CHECKED_TARGET(TLM1_ENVIRONNEMENT& env, TLM0_CONFIG_ASSOCIATION& target, const FILE_READ_ELT& position,
                   MESSAGE_NAME context_key)
        : names(*env.name_table), object_name(target.designated_object(names)),
          context(main_catalogue, name_text(names, position.file), position.line, MESSAGE_KEY(context_key),
                  name_text(names, target.variable), names.text(object_name)),
          resolved(target.resolve(env, &object, &variable, true))
    {
    }

    // Not const, because designated_object() may have to enter the global object's name.
    SYMBOL_TAB& names;
    const uint32_t object_name;
    const MESSAGE_CONTEXT_GUARD context;
    // These two must be declared before resolved: their null initialisers would otherwise run
    // after resolve() and wipe out what it found.
    TLM1_OBJECT* object = nullptr;
    TLM1_VARIABLE* variable = nullptr;
    const bool resolved;
};

} // namespace

// Checks the value as one for the target variable, with the target's object current, and keeps the
// outcome in the record for instantiate() and set_value().
uint32_t TLM0_CONFIG_AFFECTATION::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const CHECKED_TARGET checked(env, target, FILE_READ_ELT(file, line), msg::VER_in_verify_config_value);
    if (!checked.resolved)
        return 1;
    // Puts the environment back on every way out, since the current object is changed just below.
    const TLM1_ENVIRONMENT_GUARD restore(env);
    env.set_current_object(checked.object);
    DEFERRED_EXPRESSION values{source_value, resolution, resolved_value};
    const uint32_t errors = verify_values(env, *checked.variable, values, true);
    // Copied back even when errors were found, so the record reflects what the verification left
    // in each of the three forms.
    source_value = values.read;
    resolution = values.verified;
    resolved_value = values.resolved;
    return errors;
}

uint32_t TLM0_CONFIG_FIAB::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    const CHECKED_TARGET checked(env, target, *this, msg::VER_in_verify_config_fiab);
    if (!checked.resolved)
        return 1;
    const TLM1_VARIABLE& failure = *checked.variable;
    // Two targets are refused: a variable that is not a failure, and a failure that has no
    // reliability data to overload. Otherwise the name is empty, and its null text means no
    // refusal.
    const MESSAGE_NAME refusal = failure.kind != VARIABLE_FAILURE ? msg::CONFIG_variable_is_not_a_failure
                                 : failure.fiab_data() == nullptr
                                     ? msg::CONFIG_overload_non_fiabilistic_failure
                                     : MESSAGE_NAME{};
    if (refusal.text != nullptr)
        return main_catalogue.report(refusal, name_text(checked.names, target.variable),
                                     checked.names.text(checked.object_name))
                   ? 1
                   : 0;
    const TLM1_ENVIRONMENT_GUARD restore(env);
    env.set_current_object(checked.object);
    // The global function is named explicitly because this member hides it. It works on the record
    // itself, with the failure's own data as the base.
    return ::verify(env, static_cast<TLM_FIAB_DATA&>(*this), failure.fiab_data());
}

// Goes through all assignments and then all reliability data without stopping at an error, and
// returns the total.
uint32_t TLM0_CONFIGURATION::verify(TLM1_VERIF_ENVIRONNEMENT& env)
{
    SYMBOL_TAB& names = *env.name_table;
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, name_text(names, file), line,
                                        msg::VER_in_verify_configuration, name_text(names, name));
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= assignments.nb_cur(); ++i) {
        TLM0_CONFIG_AFFECTATION& assignment = *assignments.element(i);
        const uint32_t assignment_errors = assignment.verify(env);
        errors += assignment_errors;
        // The test below concerns flags only. An assignment that already failed is passed over, so
        // that an unresolved target is not reported a second time.
        if (kind != CONFIG_KIND_FLAG || assignment_errors != 0)
            continue;
        // A design constant keeps one value for the whole study: a flag may not switch it.
        TLM1_OBJECT* object = nullptr;
        TLM1_VARIABLE* variable = nullptr;
        // Resolved again because the assignment's verify() returns only a count and not the
        // variable.
        if (assignment.target.resolve(env, &object, &variable, true) &&
            variable->constant_kind() == DESIGN_CONSTANT &&
            main_catalogue.report(msg::VER_flag_modif_concept_const, names.text(variable->name),
                                  names.text(object->name), name_text(names, name)))
            ++errors;
    }
    for (uint32_t i = 1; i <= fiab_assignments.nb_cur(); ++i)
        errors += fiab_assignments.element(i)->verify(env);
    return errors;
}

// ---------------------------------------------------------------- instantiation

uint32_t TLM0_CONFIG_AFFECTATION::instantiate(TLM0_INST_ENVIRONNEMENT& env, bool check_only)
{
    TLM1_OBJECT* object = nullptr;
    TLM1_VARIABLE* variable = nullptr;
    // A target that cannot be resolved adds no error here; reporting a missing one is the work of
    // verify().
    if (!target.resolve(env, &object, &variable, false))
        return 0;
    // The check-only pass works on design variables alone.
    if (check_only && variable->role != DESIGN_ROLE)
        return 0;
    const TLM1_ENVIRONMENT_GUARD restore(env);
    env.set_current_object(object);
    DEFERRED_EXPRESSION values{source_value, resolution, resolved_value};
    const uint32_t errors = resolve_deferred_expression(values, env);
    // Only the resolved form is stored; the forms as read and as verified stay as verify() left
    // them.
    resolved_value = values.resolved;
    return errors;
}

uint32_t TLM0_CONFIG_FIAB::instantiate(TLM0_INST_ENVIRONNEMENT& env)
{
    TLM1_OBJECT* object = nullptr;
    TLM1_VARIABLE* failure = nullptr;
    // As for assignments, an unresolved target is passed over without counting an error.
    if (!target.resolve(env, &object, &failure, false))
        return 0;
    const TLM1_ENVIRONMENT_GUARD restore(env);
    env.set_current_object(object);
    return ::instantiate(env, static_cast<TLM_FIAB_DATA&>(*this), target.variable);
}

// Resolves the assigned values first and the reliability data second. The check-only pass ends
// after the assignments and leaves the reliability data alone.
uint32_t TLM0_CONFIGURATION::instantiate(TLM0_INST_ENVIRONNEMENT& env, bool check_only)
{
    SYMBOL_TAB& names = *env.name_table;
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, name_text(names, file), line,
                                        msg::CONFIG_in_instanciating_configuration, name_text(names, file));
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= assignments.nb_cur(); ++i)
        errors += assignments.element(i)->instantiate(env, check_only);
    if (check_only)
        return errors;
    // Set only while the reliability data of a flag configuration are instantiated, and cleared
    // afterwards so that it does not carry over to the next configuration using this environment.
    env.reduce = kind == CONFIG_KIND_FLAG ? 1 : 0;
    for (uint32_t i = 1; i <= fiab_assignments.nb_cur(); ++i)
        errors += fiab_assignments.element(i)->instantiate(env);
    env.reduce = 0;
    return errors;
}

// ---------------------------------------------------------------- application

uint32_t TLM0_CONFIG_AFFECTATION::set_value(TLM1_ENVIRONNEMENT& env, bool check_only, bool base_pass,
                                            uint32_t flag)
{
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, name_text(*env.name_table, file), line,
                                        msg::CONFIG_in_set_value, name_text(*env.name_table, file),
                                        static_cast<int>(line));
    TLM1_OBJECT* object = nullptr;
    TLM1_VARIABLE* variable = nullptr;
    if (!target.resolve(env, &object, &variable, false))
        return 0;
    // Two cases leave the variable as it is: a check-only pass on a variable that is not a design
    // one, and a base configuration on a variable that already has a study value, which takes
    // precedence over the base.
    if ((check_only && variable->role != DESIGN_ROLE) ||
        (base_pass && (variable->flags & VARIABLE_STUDY_VALUE) != 0))
        return 0;
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    uint32_t configured = value();
    // Under a flag the value becomes conditional. With a present value of 5, a configured value of
    // 7 and flag F, the variable receives "if F then 7 else 5".
    if (flag != 0) {
        // Has to be read before set_configured_value() below changes the variable.
        const uint32_t otherwise = present_or_neutral_value(table, *variable);
        // The operator takes two operands, so both branches travel as one pair in the right-hand
        // one.
        configured = binary(table, *TLM1_OPERATOR::if_operator_for_domain(variable->domain()), flag,
                            binary(table, qop_free_separation, configured, otherwise));
    }
    return variable->set_configured_value(FILE_READ_ELT(file, line), configured);
}

// Without a flag the whole record is merged into the failure's instantiated data. Under a flag
// only the replaced failure is applied, in a form that depends on the flag.
void TLM0_CONFIG_FIAB::apply(TLM1_ENVIRONNEMENT& env, uint32_t flag)
{
    TLM1_OBJECT* object = nullptr;
    TLM1_VARIABLE* failure = nullptr;
    if (!target.resolve(env, &object, &failure, false))
        return;
    TLM0_FIAB_DATA* instantiated = failure->instantiated_fiab_data();
    // With no instantiated data on the failure there is nothing to change.
    if (instantiated == nullptr)
        return;
    if (flag == 0) {
        instantiated->merge_for_study(*this);
        return;
    }
    if (replaced_failure == 0)
        return;
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    // Without an earlier replacement the failure stands for itself. resolve() has run by now, so
    // target.object is no longer 0 even for the global object.
    const uint32_t old = instantiated->replaced_failure != 0
                             ? instantiated->replaced_failure
                             : table.find_variable_access(target.variable, target.object);
    const uint32_t not_flag = table.make_unary(&qop_boolean_not, table.node(flag)).index();
    // For failure f, replacement r and flag F this gives (f and not F) or (r and F). A second flag
    // G with replacement s takes that whole expression as its old part, so s holds whenever G is
    // true, whatever F is.
    instantiated->replaced_failure =
        binary(table, qop_boolean_or, binary(table, qop_boolean_and, old, not_flag),
               binary(table, qop_boolean_and, replaced_failure, flag));
}

// Configurations other than flags set their values outright. A flag configuration makes them
// depend on its variable, either through one rule when a stage is given or through a conditional
// value in each variable when stage is 0.
uint32_t TLM0_CONFIGURATION::apply(TLM1_ENVIRONNEMENT& env, bool check_only, uint32_t stage)
{
    SYMBOL_TAB& names = *env.name_table;
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, name_text(names, file), line,
                                        msg::CONFIG_in_applying_configuration, name_text(names, file));
    uint32_t errors = 0;
    if (kind != CONFIG_KIND_FLAG) {
        // In a check-only pass a base configuration also reaches design variables that have a
        // study value.
        const bool base_pass = kind == CONFIG_KIND_BASE && !check_only;
        for (uint32_t i = 1; i <= assignments.nb_cur(); ++i)
            errors += assignments.element(i)->set_value(env, check_only, base_pass, 0);
        if (!check_only)
            for (uint32_t i = 1; i <= fiab_assignments.nb_cur(); ++i)
                fiab_assignments.element(i)->apply(env, 0);
        return errors;
    }
    // A flag takes no part in the check-only pass, and has no effect until its variable has been
    // declared in an object.
    if (check_only || flag_object == 0)
        return 0;
    TLM1_OBJECT* flag_holder = env.object_table->find(flag_object);
    if (flag_holder == nullptr)
        return 0;
    // The flag variable has the configuration's own name in the flag object.
    const uint32_t flag = env.expression_table->find_variable_access(name, flag_object);
    // The stage decides only how assignments are carried out; reliability data are made
    // conditional on the flag in both cases.
    if (stage != 0) {
        errors += apply_as_rule(env, *flag_holder, flag, stage);
    } else {
        for (uint32_t i = 1; i <= assignments.nb_cur(); ++i)
            errors += assignments.element(i)->set_value(env, false, false, flag);
    }
    for (uint32_t i = 1; i <= fiab_assignments.nb_cur(); ++i)
        fiab_assignments.element(i)->apply(env, flag);
    return errors;
}

// The actions are chained in the order of the assignments, the earlier ones on the left.
uint32_t TLM0_CONFIGURATION::apply_as_rule(TLM1_ENVIRONNEMENT& env, TLM1_OBJECT& flag_holder, uint32_t flag,
                                           uint32_t stage)
{
    SYMBOL_TAB& names = *env.name_table;
    TLM1_EXPRESSION_TAB& table = *env.expression_table;
    // Index 0 means no action so far.
    uint32_t actions = 0;
    for (uint32_t i = 1; i <= assignments.nb_cur(); ++i) {
        TLM0_CONFIG_AFFECTATION& assignment = *assignments.element(i);
        TLM1_OBJECT* object = nullptr;
        TLM1_VARIABLE* variable = nullptr;
        // An unresolved target is left out of the rule, and the other assignments still go in.
        if (!assignment.target.resolve(env, &object, &variable, false))
            continue;
        // Comes after resolve(), which replaces an object of 0 by the global object's name.
        const uint32_t access =
            table.find_variable_access(assignment.target.variable, assignment.target.object);
        const uint32_t action = binary(table, qop_assignation, access, assignment.value());
        // Marked here, one variable at a time, before it is known whether the rule will be
        // accepted.
        variable->flags |= VARIABLE_SET_BY_FLAG_RULE;
        // Three assignments a, b and c give ((a, b), c).
        actions = actions == 0 ? action : binary(table, qop_action_separation, actions, action);
    }
    // With no usable assignment no rule is made, and this is not an error.
    if (actions == 0)
        return 0;
    // The rule takes its position and its name from the configuration, so reports on it can lead
    // back there.
    TLM1_INTER_RULE rule(*this, name);
    // Actions, condition and stage are all set before the count is tested, so that each can report
    // its own errors; the rule enters the object only if none did.
    uint32_t errors = rule.set_then(actions, names);
    errors += rule.set_condition(flag, names);
    errors += rule.set_stage(stage, names);
    if (errors == 0)
        errors += flag_holder.declare_inter_rule(rule, names);
    return errors;
}

// ---------------------------------------------------------------- XML form

void TLM0_CONFIG_AFFECTATION::write_xml(XML_NODE* parent, const SYMBOL_TAB& names,
                                        const TLM1_EXPRESSION_TAB& expressions) const
{
    XML_NODE* element = parent->add_child("AFFECTATION");
    add_name_or_empty(element, "OBJECT", names, target.object);
    add_name_or_empty(element, "VARIABLE", names, target.variable);
    // The value is written as it was read, not in its verified or resolved form.
    add_expression_child(element, "VALUE", names, expressions, source_value);
}

void TLM0_CONFIG_FIAB::write_xml(XML_NODE* parent, const SYMBOL_TAB& names,
                                 const TLM1_EXPRESSION_TAB& expressions) const
{
    XML_NODE* element = parent->add_child("AFFECT_FIAB");
    add_name_or_empty(element, "OBJECT", names, target.object);
    add_name_or_empty(element, "FAILURE", names, target.variable);
    // Qualified because this class's own write_xml() hides the base one. It adds the reliability
    // data inside the element that already names the object and the failure.
    TLM_FIAB_DATA::write_xml(element, names, expressions, XML_FIAB_MODELS);
}

// Writes either the full record or the short form for a tree, which exists for flags only and
// leaves out the kind and the assignments.
void TLM0_CONFIGURATION::write_xml(XML_NODE* parent, const SYMBOL_TAB& names,
                                   const TLM1_EXPRESSION_TAB& expressions, uint32_t selection) const
{
    // Only the three lowest bits count, and they must equal exactly 1: 9 selects the tree form, 3
    // does not.
    const bool tree_form = (selection & 7u) == 1u;
    if (tree_form && kind != CONFIG_KIND_FLAG)
        return;
    XML_NODE* element = parent->add_child(tree_form ? "FLAG" : "CONFIGURATION");
    add_name_child(element, "NAME", names, name);
    if (!tree_form) {
        element->add_child("TYPE", configuration_kind_name(kind));
        for (uint32_t i = 1; i <= assignments.nb_cur(); ++i)
            assignments.element(i)->write_xml(element, names, expressions);
    }
    add_name_child(element, "LABEL", names, label);
    for (uint32_t i = 1; i <= fiab_assignments.nb_cur(); ++i)
        fiab_assignments.element(i)->write_xml(element, names, expressions);
}

const char* configuration_kind_name(uint32_t kind)
{
    // Indexed directly by kind, so the order must follow the CONFIG_KIND_ values. The range test
    // below keeps other numbers from reading outside the array and gives "UNKNOWN" for them.
    static const char* const kind_names[] = {"", "PROFIL", "BASE", "SURCHARGE", "VARIANTE", "DRAPEAU"};
    return kind >= CONFIG_KIND_PROFILE && kind <= CONFIG_KIND_FLAG ? kind_names[kind] : "UNKNOWN";
}
