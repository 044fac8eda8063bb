// The event-tree reader (see event_tree_reader.h).
//
// Objects are held by name id and found again at each use: adding an
// object (another tree named by a gate) may move the objects already held.
#include "server/study/event_tree_reader.h"

#include <cstring>

#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/parse/expression_text.h"
#include "level1/study/tlm0_model.h"
#include "level1/text/token_text.h"
#include "operators/tlm1_operator.h"
#include "server/study/session.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// Kind of the objects an event tree adds to a study.
constexpr OBJECT_KIND TREE_OBJECT_KIND = OBJECT_ADDED_FOR_INSTANTIATION;

// The returned text belongs to the XML node, so it holds only as long as the document does.
const char* child_text(const XML_NODE& element, const char* tag)
{
    const XML_NODE* child = element.find_child(tag);
    return child != nullptr ? child->value() : nullptr;
}

bool is_empty(const char* text) { return text == nullptr || *text == '\0'; }
// A null text equals no word, so the result of child_text can be passed directly and an absent tag
// simply compares false.
bool same(const char* text, const char* word) { return text != nullptr && std::strcmp(text, word) == 0; }
// Both languages are accepted, in upper case only: "true" is neither a true word nor a false word.
bool is_true_word(const char* text) { return same(text, "VRAI") || same(text, "TRUE"); }
bool is_false_word(const char* text) { return same(text, "FAUX") || same(text, "FALSE"); }
std::string or_empty(const char* text) { return text != nullptr ? text : ""; }

// The count follows the report's result, so a message that does not rank as an error adds nothing.
// Use failed instead where the step could not be done at all.
uint32_t counted(bool error) { return error ? 1 : 0; }
// A step that failed counts one error, whatever its report's severity.
uint32_t failed(bool /*reported*/) { return 1; }

// The operator word of the key in the current keyword language.
std::string keyword(MESSAGE_NAME key) { return or_empty(keyword_catalogue.text(key)); }

} // namespace

XML_EIRM_PARSER::XML_EIRM_PARSER(MESSAGE_CATALOGUE* catalogue, TLM0_MODEL* study)
    : XML_Z0MODEL_PARSER(catalogue, study), study_(study)
{
}

// Either source ends in read_document with its load result, so both forms build the tree in the
// same way.
bool XML_EIRM_PARSER::read(const char* file_name) { return read_document(load(file_name)); }

bool XML_EIRM_PARSER::read(std::istream& document) { return read_document(parse_stream(document, true)); }

// Creates the object of the tree, then goes through its gates: each gate declares a variable, and
// the gates of this tree also get rules. Errors are summed, and what was added before an error
// stays in the study.
bool XML_EIRM_PARSER::read_document(bool loaded)
{
    // A load error is counted but does not stop the walk as long as there is a root, so further
    // errors in the same document can still be reported.
    uint32_t errors = counted(!loaded);
    const uint32_t depth = catalogue_->context_depth();
    catalogue_->push_context(file_name_, 0, msg::XML_WHILE_LOADING_EIRM_FILE);
    if (root_ != nullptr && !root_->has_name("TREE")) {
        errors += failed(catalogue_->report(msg::XML_node_not_found, "TREE"));
    } else if (root_ != nullptr) {
        // A given id of 0 marks the root: its name is required, and its type comes from CLASS or
        // else from the study's root type.
        const uint32_t tree =
            tree_object(child_text(*root_, "NAME"), child_text(*root_, "CLASS"), root_->line, 0, errors);
        if (tree != 0) {
            errors += study_->declare_configuration_variables(tree);
            // Counted apart from earlier errors so that only gate errors hold back rules. If the
            // second of three gates fails, the third still gets its variable but no rules, and the
            // rules of the first remain.
            uint32_t loop_errors = 0;
            for (uint32_t i = 1; i <= root_->nb_children(); ++i) {
                const XML_NODE& gate = *root_->child(i);
                if (!gate.has_name("GATE"))
                    continue;
                // A gate without TREE belongs to the current tree, since a null name returns the
                // given id. A gate naming another tree gets that object, created on first use with
                // the current tree's type.
                const uint32_t object =
                    tree_object(child_text(gate, "TREE"), nullptr, gate.line, tree, loop_errors);
                // tree_object has already added an error to loop_errors when it returns 0 here.
                if (object == 0)
                    continue;
                // The third argument separates the tree's own gates from references to other
                // trees, whose gates are declared but get no rules from this document.
                loop_errors += declare_gate_variable(gate, object, object == tree);
                if (object == tree && loop_errors == 0)
                    loop_errors += generate_rules(gate, tree);
            }
            errors += loop_errors;
            if (const char* stage = child_text(*root_, "FLAG_STAGE");
                stage != nullptr && study_->declare_tree_stage(stage) == 0)
                errors += failed(catalogue_->report(msg::XML_STAGE_NOT_DEFINED_IN_BDC, root_->line, stage));
        }
    }
    catalogue_->pop_context_to(depth);
    return errors == 0;
}

// Finds or creates the object for a tree and returns its name id, or 0 when there is none. It
// returns an id and not a pointer because adding another object may move those already held.
uint32_t XML_EIRM_PARSER::tree_object(const char* name, const char* class_text, uint32_t line, uint32_t given,
                                      uint32_t& errors)
{
    uint32_t type = 0;
    if (given == 0) {
        if (name == nullptr)
            errors += counted(catalogue_->report(msg::XML_NO_TREE_NAME_DEFINED, line));
        type = class_text != nullptr ? study_->names.intern(class_text) : study_->root_type;
        if (type == 0)
            errors += counted(catalogue_->report(msg::XML_NO_TYPE_DEFINED, line));
    } else if (const TLM1_OBJECT* object = study_->find_object(given); object != nullptr) {
        type = object->type_name;
    }
    // For a gate this is the current tree; for an unnamed root it is 0, which stops read_document
    // after the error counted above.
    if (name == nullptr)
        return given;
    // The name is checked in its tree form, not as written, so the object's identifier is the
    // converted one.
    const uint32_t symbol = check_tlm_name(symbol_text(tree_name(name)), &name_table);
    if (symbol == 0) {
        ++errors;
        return 0;
    }
    const uint32_t object_name = model_id(symbol);
    const char* type_text = type != 0 ? study_->names.text(type) : "";
    // Several gates may name the same tree, so an existing object is reused. A different type is
    // reported, but the id is still returned and the object keeps its own type.
    if (const TLM1_OBJECT* object = study_->find_object(object_name); object != nullptr) {
        if (object->type_name != type)
            errors += counted(catalogue_->report(msg::XML_NOT_ABLE_TO_CREATE_TREE_OBJECT, line,
                                                 symbol_text(symbol), type_text));
        return object_name;
    }
    // Both conditions matter: the add may report errors, or it may report none and still leave no
    // object to be found under that name.
    if (study_->add_object(TLM1_OBJECT(FILE_READ_ELT(origin_name_, 0), object_name, type, false)) != 0 ||
        study_->find_object(object_name) == nullptr) {
        errors += failed(catalogue_->report(msg::XML_NOT_ABLE_TO_CREATE_TREE_OBJECT, line,
                                            symbol_text(symbol), type_text));
        return 0;
    }
    // Looked up again because the object passed to add_object was a temporary; the kind and the
    // content of the type must go to the one the study holds.
    TLM1_OBJECT* object = study_->find_object(object_name);
    object->set_kind(TREE_OBJECT_KIND);
    errors += object->build_from_type(study_->types, study_->names, study_->domains);
    return object_name;
}

// Both declare_gate_variable and generate_rules come through here, so a gate's variable and its
// rule get the same name. A result of 0 means the name was refused.
uint32_t XML_EIRM_PARSER::gate_identifier(const char* name) const
{
    return check_tlm_name(gate_text(name).c_str(), &name_table);
}

// The name must not be null, as its first character is read. "G1" is kept because 'G' sorts after
// '9', while "12A" is converted to tree form. The signed cast makes bytes from 0x80 up negative,
// so they are converted as well.
std::string XML_EIRM_PARSER::gate_text(const char* name) const
{
    // Digits, most punctuation and the bytes from 0x80 up.
    if (static_cast<signed char>(name[0]) <= '9')
        return symbol_text(tree_name(name));
    return name;
}

// Declares one boolean variable on the object: an effect that is reinitialised for a gate of this
// tree, a failure for a gate of another tree. It only declares; the conditions come from
// generate_rules.
uint32_t XML_EIRM_PARSER::declare_gate_variable(const XML_NODE& gate, uint32_t object, bool of_tree)
{
    uint32_t errors = 0;
    const char* page = child_text(gate, "PAGE");
    // PAGE is optional. Neither of these page errors stops the declaration; they only add to the
    // count, which then holds back the rules.
    if (page != nullptr && !same(page, "STANDARD") && !same(page, "EI") && !same(page, "RM"))
        errors += counted(catalogue_->report(msg::XML_UNKNOWN_PAGE_TYPE, gate.line, page));
    else if (same(page, "RM") && gate.find_child("ASSIGN") == nullptr)
        errors += counted(catalogue_->report(msg::XML_RM_PAGE_WITHOUT_ASSIGN, gate.line));
    const char* name = child_text(gate, "NAME");
    if (name == nullptr)
        return errors + counted(catalogue_->report(msg::XML_NO_GATE_NAME, gate.line));
    // A refused name counts as one error here, without a message of its own.
    const uint32_t symbol = gate_identifier(name);
    if (symbol == 0)
        return errors + 1;

    const FILE_READ_ELT position(origin_name_, 0);
    const uint32_t variable_name = model_id(symbol);
    TLM1_VARIABLE variable(position, variable_name, of_tree ? VARIABLE_EFFECT : VARIABLE_FAILURE);
    errors += variable.set_domain(DOMAIN_BOOLEAN, study_->names);
    // The label is put together from markers in a fixed order, PAGE, then EXTR, then the LABEL
    // text. A STANDARD page gate of another tree with no TYPE and the label "Pump" ends up with
    // "PAGEEXTRPump".
    std::string label = same(page, "STANDARD") ? "PAGE" : "";
    if (of_tree) {
        errors += variable.set_reinitialised(true);
    } else {
        // A gate of another tree may be fixed to true or false by its TYPE and then holds that
        // value. Any other type, or none, leaves it without a value and marks it EXTR.
        const char* type = child_text(gate, "TYPE");
        if (is_true_word(type))
            errors += variable.set_value(position, study_->expressions.true_node().index(), study_->names);
        else if (is_false_word(type))
            errors += variable.set_value(position, study_->expressions.false_node().index(), study_->names);
        else
            label += "EXTR";
    }
    label += or_empty(child_text(gate, "LABEL"));
    // Fetched by id only now, so the pointer is fresh and no object is added while it is in use.
    TLM1_OBJECT* holder = study_->find_object(object);
    if (holder == nullptr)
        return errors + 1;
    errors += holder->declare_variable(variable, study_->names);
    // Set on the variable found in the object's table after the declaration, because the local
    // variable is no longer the one that counts.
    if (!label.empty())
        if (TLM1_VARIABLE* declared = holder->variable_table().find(variable_name); declared != nullptr)
            errors += declared->set_label(study_->names.intern(label.c_str()), study_->names);
    return errors;
}

// Writes one daughter as expression text for daughters_condition to join and parse. It returns
// false only for a tag that is no operand, and then leaves the text alone.
bool XML_EIRM_PARSER::daughter_operand(const XML_NODE& daughter, std::string& operand, uint32_t& errors) const
{
    if (daughter.has_name("FLAG")) {
        operand = or_empty(child_text(daughter, "NAME"));
    } else if (daughter.has_name("TEST")) {
        // EXPR is taken whole and the other tags are ignored. Without it the parts are joined:
        // variable X, object P, operator "=" and value 3 give "X(P)=3".
        if (const char* expression = child_text(daughter, "EXPR"); expression != nullptr) {
            operand = expression;
        } else {
            operand = or_empty(child_text(daughter, "VARIABLE"));
            if (const char* object = child_text(daughter, "OBJECT"); object != nullptr) {
                operand += '(';
                operand += object;
                operand += ')';
            }
            operand += or_empty(child_text(daughter, "OPERATOR")) + or_empty(child_text(daughter, "VALUE"));
        }
    } else if (daughter.has_name("GATE")) {
        // gate_text applies the same conversion as the gate's declaration, so the reference meets
        // the declared variable. A null name must not reach it, hence the test.
        const char* name = child_text(daughter, "NAME");
        operand = is_empty(name) ? "" : gate_text(name);
        if (const char* tree = child_text(daughter, "TREE"); tree != nullptr) {
            operand += '(';
            operand += symbol_text(tree_name(tree));
            operand += ')';
        }
    } else {
        errors += counted(catalogue_->report(msg::XML_TAG_NOT_ALLOWED, daughter.line, daughter.name()));
        return false;
    }
    // The parentheses make the negation cover the whole operand: for "X(P)=3" it applies to the
    // comparison and not to X(P) alone.
    if (is_true_word(child_text(daughter, "NEGATED")))
        operand = keyword(msg::INST_op_not_keyword) + "(" + operand + ")";
    return true;
}

// Builds the condition as text in the current keyword language, then parses it once. It relies on
// gate_type_ and gate_k_, which generate_rules sets just before, and returns 0 when no condition
// could be made.
uint32_t XML_EIRM_PARSER::daughters_condition(const XML_NODE& gate, const XML_NODE& daughters,
                                              uint32_t& errors)
{
    const char* type = symbol_text(gate_type_);
    bool built = true;
    // An unknown type does not return at once: the operands are still read, so their errors are
    // counted and the final report can show the text.
    if (!same(type, "OU") && !same(type, "ET") && !same(type, "K_SUR_N")) {
        errors += counted(catalogue_->report(msg::XML_UNKNOWN_GATE_TYPE, daughters.line, type));
        built = false;
    }
    std::string separator;
    std::string text;
    // A nonzero K selects the counted form. With K at 2 and daughters A, B and C the text is the
    // at-least keyword, 2, the within keyword and "(A, B, C)"; otherwise the operands are joined
    // by the keyword for or, or by the one for and.
    if (gate_k_ != 0) {
        text = keyword(msg::INST_op_at_least_keyword) + " " + symbol_text(gate_k_) + " " +
               keyword(msg::INST_op_within_keyword) + "(";
        separator = ", ";
    } else {
        separator = ' ';
        separator += keyword(same(type, "OU") ? msg::INST_op_or_keyword : msg::INST_op_and_keyword);
        separator += ' ';
    }
    bool first = true;
    for (uint32_t i = 1; i <= daughters.nb_children(); ++i) {
        std::string operand;
        // A daughter that gives no operand leaves first unchanged, so no separator is written for
        // it, even when it comes first.
        if (!daughter_operand(*daughters.child(i), operand, errors))
            continue;
        text += (first ? "" : separator) + operand;
        first = false;
    }
    if (gate_k_ != 0)
        text += ")";
    // Nothing is parsed for an unknown type. Node is then 0, so the failed condition is counted on
    // top of the unknown type.
    const uint32_t node =
        built ? parse_expression_text(study_->expressions, text.c_str(), &study_->names, TEXT_TERM) : 0;
    if (node == 0)
        errors += failed(catalogue_->report(msg::XML_UNABLE_TO_GENERATE_CONDITION, gate.line, text.c_str()));
    return node;
}

// Turns a gate into a rule that carries the gate's name and acts on the gate's variable, plus a
// manual rule if the gate has an ASSIGN. The rule stays local until the end, so an early return
// declares nothing.
uint32_t XML_EIRM_PARSER::generate_rules(const XML_NODE& gate, uint32_t tree)
{
    const XML_NODE* type = gate.find_child("TYPE");
    const XML_NODE* k = gate.find_child("K");
    // Both members are set anew for each gate, to 0 when the tag is absent, so a K from the
    // previous gate cannot carry over.
    gate_type_ = type != nullptr ? type->value_symbol() : 0;
    gate_k_ = k != nullptr ? k->value_symbol() : 0;
    if (type == nullptr)
        return failed(catalogue_->report(msg::XML_GATE_HAS_NO_TYPE, gate.line));
    const char* stage = child_text(gate, "STAGE");
    const uint32_t stage_name = stage != nullptr ? study_->names.intern(stage) : 0;
    // The stage is checked before anything is built; a gate naming a stage the study does not have
    // gets no rule at all.
    if (stage != nullptr && study_->find_stage(stage_name) == nullptr)
        return failed(catalogue_->report(msg::XML_STAGE_NOT_DEFINED_IN_BDC, gate.line, stage));
    const char* name = child_text(gate, "NAME");
    const uint32_t symbol = name != nullptr ? gate_identifier(name) : 0;
    if (symbol == 0)
        return 1;

    uint32_t errors = 0;
    TLM1_INTER_RULE rule(FILE_READ_ELT(origin_name_, gate.line), model_id(symbol));
    uint32_t condition = 0;
    // Daughters take precedence over the type. Only a gate without them may be a constant, through
    // a true or false word in TYPE; any other type is then an error.
    if (const XML_NODE* daughters = gate.find_child("DAUGHTERS"); daughters != nullptr)
        condition = daughters_condition(gate, *daughters, errors);
    else if (is_true_word(type->value()))
        condition = study_->expressions.true_node().index();
    else if (is_false_word(type->value()))
        condition = study_->expressions.false_node().index();
    else
        errors += failed(catalogue_->report(msg::XML_GATE_WITHOUT_DAUGHTERS, gate.line, name));
    if (condition != 0)
        errors += rule.set_condition(condition, study_->names);
    // Covers the errors of the daughters as well: one bad operand rejects the rule even if the
    // remaining text parsed into a condition.
    if (errors != 0)
        return errors;

    if (stage != nullptr)
        errors += rule.set_stage(stage_name, study_->names);
    // The action text is just the gate's identifier, parsed as an action and not as a term, so the
    // rule acts on the variable that declare_gate_variable added under that name.
    const uint32_t action =
        parse_expression_text(study_->expressions, symbol_text(symbol), &study_->names, TEXT_ACTION);
    if (action == 0)
        return errors + failed(catalogue_->report(msg::XML_UNABLE_TO_GENERATE_ACTION, gate.line, name));
    errors += rule.set_then(action, study_->names);

    if (const XML_NODE* assign = gate.find_child("ASSIGN"); assign != nullptr && errors == 0) {
        // The order matters: the gate's name is saved for the manual rule first, and only then is
        // this rule renamed. Swapping the two lines would give the manual rule the new name.
        const uint32_t manual_name = rule.name_id();
        rule.make_unique_name(study_->names);
        errors += manual_rule(gate, *assign, tree, manual_name);
    }
    // The manual rule is declared before this one, and an error in it keeps this rule out. The
    // object is looked up again by id, as everywhere in this reader.
    if (errors == 0)
        if (TLM1_OBJECT* object = study_->find_object(tree); object != nullptr)
            errors += object->declare_inter_rule(rule, study_->names);
    return errors;
}

// Builds the rule for ASSIGN under the name handed over by generate_rules. Its condition comes
// from the study, not from the daughters, and its stage is the gate's own, which the caller has
// already checked.
uint32_t XML_EIRM_PARSER::manual_rule(const XML_NODE& gate, const XML_NODE& assign, uint32_t tree,
                                      uint32_t rule_name)
{
    TLM1_INTER_RULE manual(FILE_READ_ELT(origin_name_, gate.line), rule_name);
    uint32_t errors = study_->set_manual_rule_condition(manual);
    if (const char* stage = child_text(gate, "STAGE"); stage != nullptr)
        errors += manual.set_stage(study_->names.intern(stage), study_->names);
    std::string value = or_empty(child_text(assign, "EXPR"));
    // Both spellings are replaced by the keyword from boolean_keyword, so VRAI and TRUE give the
    // same action text. Any other expression is used as written.
    if (is_true_word(value.c_str()))
        value = boolean_keyword(1, 0);
    else if (is_false_word(value.c_str()))
        value = boolean_keyword(0, 0);
    // Variable V, object P and expression 3 give "V(P) <-- 3", which is then parsed as an action.
    const std::string text = or_empty(child_text(assign, "VARIABLE")) + "(" +
                             or_empty(child_text(assign, "OBJECT")) + ") <-- " + value;
    const uint32_t action =
        parse_expression_text(study_->expressions, text.c_str(), &study_->names, TEXT_ACTION);
    if (action == 0)
        return errors + failed(catalogue_->report(msg::XML_UNABLE_TO_GENERATE_MANUAL_RULE_ACTION, gate.line,
                                                  or_empty(child_text(gate, "NAME")).c_str(), text.c_str()));
    errors += manual.set_then(action, study_->names);
    if (TLM1_OBJECT* object = study_->find_object(tree); object != nullptr)
        errors += object->declare_inter_rule(manual, study_->names);
    return errors;
}

bool read_event_tree(const char* file_name)
{
    // Having no event tree is normal: callers may pass their optional file name straight on, and
    // null succeeds without touching the study.
    if (is_empty(file_name))
        return true;
    XML_EIRM_PARSER parser(&main_catalogue, current_study());
    return parser.read(file_name);
}
