// The companion-document forms of OD algorithms: the algorithm element with
// its names and the construction rules it gives its types, and the elements
// of a type's rules, equations and rules.  Tags are read in their fixed
// spelling or as the keyword of the current language and written in their
// fixed spelling.  Expressions are read into their read stage and written in
// their latest one.
#include <cctype>
#include <cstdint>
#include <iterator>

#include "level1/expr/tlm1_expression.h"
#include "level1/io/algorithm_xml.h"
#include "level1/kb/algorithm_messages.h"
#include "level1/kb/graphic_xml.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/kb_xml.h"
#include "level1/kb/model_messages.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/variable_messages.h"
#include "level1/parse/expression_text.h"
#include "level1/parse/tlm1_grammar.h"
#include "level1/text/token_text.h"
#include "support/messages/message_names.h"
#include "support/xml/xml_node.h"

namespace {

// The text of an element, null when it has none (or an empty one).
const char* text_of(const XML_NODE& element)
{
    const char* text = element.value(false);
    return text != nullptr && *text != '\0' ? text : nullptr;
}

// An element without text gives symbol 0, which stands for no name. Any other text is interned, so
// a name met for the first time enters the symbol table.
uint32_t name_of(const XML_NODE& element, SYMBOL_TAB& names)
{
    const char* text = text_of(element);
    return text != nullptr ? names.intern(text) : 0;
}

// The decimal value of a text: its leading digits after blanks and a plus
// sign; 0 for a text that starts otherwise; the largest value beyond it.
uint32_t decimal_value(const char* text)
{
    if (text == nullptr)
        return 0;
    // The cast matters for accented or other non-ASCII bytes: isspace and isdigit are undefined
    // for a negative char.
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    // A single plus sign is skipped. A minus sign is not, so "-5" stops the digit loop at once and
    // gives 0.
    if (*text == '+')
        ++text;
    // The 64-bit accumulator cannot overflow: before each step the value is at most UINT32_MAX,
    // and ten times that plus 9 still fits.
    uint64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + static_cast<uint64_t>(*text - '0');
        // The test comes after each digit, so 4294967295 is returned as it is, while 4294967296
        // goes over at its tenth digit and gives 4294967295 too. Text after the digits is ignored:
        // "12ab" gives 12.
        if (value > UINT32_MAX)
            return UINT32_MAX;
    }
    return static_cast<uint32_t>(value);
}

// An expression part read from the child's text in the parse mode, under the
// context of its slot located at the owner's file and the child's line.  The
// read stage is the parsed node, the later stages 0.  Returns the errors.
uint32_t read_part(DEFERRED_EXPRESSION& part, const XML_NODE& child, const char* text, TEXT_MODE mode,
                   MESSAGE_NAME context_key, uint32_t file, SYMBOL_TAB& names,
                   TLM1_EXPRESSION_TAB& expressions)
{
    // The context must exist before the parse, so that the messages of the parser are placed at
    // the child's line rather than at the line of its owner.
    const GR_CONTEXT context(FILE_READ_ELT(file, child.line), names, context_key);
    const TLM1_EXPRESSION parsed = parse_expression_node(expressions, text, &names, mode);
    // A failed parse counts as one error, however many messages it gave, and leaves the part with
    // its former contents.
    if (!parsed)
        return 1;
    // All three stages are replaced together. Keeping an old verified or resolved node beside a
    // new read one would let later steps use an expression that no longer matches the text.
    part = DEFERRED_EXPRESSION{parsed.index(), 0, 0};
    return 0;
}

// The expression children of an equation or a rule, read and written alike.
struct PART_TAG {
    // The literal is the fixed spelling of the tag and the key its keyword in the current
    // language. The context key names the part in messages, and the mode tells the parser what
    // kind of text to expect.
    const char* literal;
    MESSAGE_NAME key;
    MESSAGE_NAME context_key;
    TEXT_MODE mode;
};

// Equations and rules both copy this entry into their tables. It must stay defined above them,
// since objects of one source file are initialised in the order of their definitions.
const PART_TAG if_cpp_tag{"CONDITION_CPP", msg::TLM1_if_cpp_keyword, msg::ALL_in_if_cpp, TEXT_CONSTANT_TERM};

// A child with a text and the tag of one of the parts, read into that part.
// Returns the errors.
template <class RECORD, size_t N>
uint32_t read_parts(RECORD& record, const XML_NODE& child, const PART_TAG (&tags)[N],
                    DEFERRED_EXPRESSION RECORD::*const (&parts)[N], SYMBOL_TAB& names,
                    TLM1_EXPRESSION_TAB& expressions)
{
    // A child without text never enters the loop: the part keeps its value and no error is
    // counted.
    const char* text = text_of(child);
    for (size_t i = 0; i < N && text != nullptr; ++i)
        if (gr_tagged(child, tags[i].literal, tags[i].key))
            return read_part(record.*parts[i], child, text, tags[i].mode, tags[i].context_key, record.file,
                             names, expressions);
    return 0;
}

void write_part(XML_NODE* element, const char* tag, const DEFERRED_EXPRESSION& part, const SYMBOL_TAB& names,
                const TLM1_EXPRESSION_TAB& expressions, bool top)
{
    // The later stages win over the read one, so a document written after verification or
    // instantiation shows the reduced expression and not the text first read.
    add_expression_child(element, tag, names, expressions, part.latest(), top);
}

// The rules of each REGLE child of the first child so tagged, appended to the list.
uint32_t read_rule_list(BLOCTAB<OD_RULE>& list, const XML_NODE& element, const char* literal,
                        MESSAGE_NAME key, SYMBOL_TAB& names, TLM1_EXPRESSION_TAB& expressions)
{
    const XML_NODE* group = gr_child(element, literal, key);
    // A missing group is a normal case: the list stays empty and no error is counted.
    if (group == nullptr)
        return 0;
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= group->nb_children(); ++i) {
        if (!gr_tagged(*group->child(i), "REGLE", msg::TLM1_algo_rule_keyword))
            continue;
        OD_RULE rule;
        // A rule with errors is added to the list all the same. The error count is what matters:
        // read_type_rules drops the whole set of rules when it is not 0.
        errors += read_xml(*group->child(i), rule, names, expressions);
        list.add(rule);
    }
    return errors;
}

void write_rule_list(XML_NODE* parent, const char* tag, const BLOCTAB<OD_RULE>& list, const SYMBOL_TAB& names,
                     const TLM1_EXPRESSION_TAB& expressions)
{
    // An empty list writes no group element, which read_rule_list reads back as an empty list.
    if (list.nb_cur() == 0)
        return;
    XML_NODE* group = parent->add_child(tag);
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        write_xml(group, *list.element(i), names, expressions);
}

// The name fields of an algorithm in the order they are written.
struct NAME_FIELD {
    const char* literal;
    MESSAGE_NAME key;
    // The pointer to member lets one table serve both directions: reading assigns through it and
    // writing reads through it, so a new name field needs only a new row.
    uint32_t ALGORITHME_OD::*field;
};

// The first two come before the built types, the others after them.
constexpr size_t HEAD_FIELD_COUNT = 2;
// The order of the rows is the order of the written elements. HEAD_FIELD_COUNT splits them by
// position: rows 0 and 1 come before the built types, rows 2 to 10 after. A row inserted at the
// top would push BOUCLE behind the types.
const NAME_FIELD name_fields[] = {
    {"NOM_ALGO", msg::TLM1_algo_name_keyword, &ALGORITHME_OD::name},
    {"BOUCLE", msg::TLM1_loop_keyword, &ALGORITHME_OD::loop},
    {"TYPE_COMPOSANT", msg::TLM1_comp_class_keyword, &ALGORITHME_OD::component_type},
    {"BO_INTERFACE_COMP", msg::TLM1_ob_int_comp_keyword, &ALGORITHME_OD::block_component_interface},
    {"BO_INTERFACE_AVAL", msg::TLM1_ob_int_down_keyword, &ALGORITHME_OD::block_downstream_interface},
    {"BO_INTERFACE_AMONT", msg::TLM1_ob_int_up_keyword, &ALGORITHME_OD::block_upstream_interface},
    {"COMP_INTERFACE_AVAL", msg::TLM1_comp_int_down_keyword, &ALGORITHME_OD::component_downstream_interface},
    {"COMP_INTERFACE_AMONT", msg::TLM1_comp_int_up_keyword, &ALGORITHME_OD::component_upstream_interface},
    {"COMP_INTERFACE_BO", msg::TLM1_comp_int_ob_keyword, &ALGORITHME_OD::component_block_interface},
    {"TYPE_NOMMAGE", msg::TLM1_naming_class_keyword, &ALGORITHME_OD::naming_type},
    {"INTERFACE_NOMMAGE", msg::TLM1_naming_int_keyword, &ALGORITHME_OD::naming_interface},
};

// The child read into the name field its tag names; false when it names none.
bool read_name_field(ALGORITHME_OD& algorithm, const XML_NODE& child, SYMBOL_TAB& names)
{
    for (const NAME_FIELD& f : name_fields)
        if (gr_tagged(child, f.literal, f.key)) {
            // A tag that appears twice overwrites the field, so the last one counts. One without
            // text sets the name to 0.
            algorithm.*f.field = name_of(child, names);
            return true;
        }
    return false;
}

// A REGLES_TYPE child read and given to its type; `ok` when nothing failed
// before.  Returns what the result of the read becomes.
bool read_type_rules(const ALGORITHME_OD& algorithm, const XML_NODE& element, SYMBOL_TAB& names,
                     TLM1_TYPE_TAB& types, TLM1_EXPRESSION_TAB& expressions, bool ok)
{
    const XML_NODE* type_name = gr_child(element, "NOM_TYPE", msg::TLM1_class_name_keyword);
    // A section that names no type is skipped without message, and the result so far is handed
    // back unchanged.
    if (type_name == nullptr)
        return ok;
    // The name must already have been read, so NOM_ALGO has to come before the REGLES_TYPE
    // children. write_xml keeps to this by writing it first.
    const uint32_t name = algorithm.name;
    const GR_CONTEXT in_algorithm(algorithm, names, msg::ALL_in_the_algo, names.text(name));
    // The two contexts are nested, the algorithm outside and the type inside, and both stay open
    // until the return, so they also cover the messages of the rules read below.
    const GR_CONTEXT in_type(gr_position(*type_name, names), names, msg::ALL_in_the_type, type_name->value());
    const uint32_t type_symbol = names.find(type_name->value());
    // Symbol 0 means that the name is not in the symbol table. No type can bear it then, and the
    // case joins that of a known name without type.
    TLM1_TYPE* type = type_symbol != 0 ? types.find(type_symbol) : nullptr;
    if (type == nullptr) {
        main_catalogue.report(msg::VER_type_not_defined, type_name->value());
        return false;
    }
    OD_TYPE_RULES rules(name);
    // The rules are read even when something failed earlier, so that their own errors are reported
    // in the same run. The test of ok comes only afterwards.
    if (read_xml(element, rules, names, expressions) != 0)
        return false;
    if (!ok)
        return false;
    // A type holds at most one set of rules per algorithm by this path. The set already there is
    // kept, and the new one is reported and dropped.
    if (find_type_rules(type->od_rules, name) != nullptr) {
        main_catalogue.report(msg::SCAN_algo_rules_defined_twice, names.text(name));
        return false;
    }
    // The owner is set before the add, so that the entry in the type's table carries it.
    rules.owner = type->name;
    type->od_rules.add(rules);
    return true;
}

} // namespace

// ---------------------------------------------------------------- the algorithm

bool read_xml(const XML_NODE& element, ALGORITHME_OD& algorithm, SYMBOL_TAB& names, TLM1_TYPE_TAB& types,
              TLM1_EXPRESSION_TAB& expressions)
{
    // The cast to the base assigns only the file position and leaves the other fields of the
    // algorithm alone.
    static_cast<FILE_READ_ELT&>(algorithm) = gr_position(element, names);
    bool ok = true;
    for (uint32_t c = 1; c <= element.nb_children(); ++c) {
        const XML_NODE& child = *element.child(c);
        // The empty branch is intended: read_name_field has already stored the child, and the
        // tests below are for children that are not name fields.
        if (read_name_field(algorithm, child, names)) {
        } else if (gr_tagged(child, "TYPE_OD", msg::TLM1_do_class_keyword)) {
            algorithm.built_types.add(name_of(child, names));
        } else if (gr_tagged(child, "TRACE_LEVEL", msg::TLM1_trace_level_keyword)) {
            algorithm.trace_level = decimal_value(child.value(false));
        } else if (gr_tagged(child, "NOM_SYSTEME", msg::TLM1_system_name_keyword)) {
            const uint32_t system = check_tlm_name(child.value(), &names);
            // An invalid system name makes the read fail. A repeated one gives only a warning: the
            // first system is kept and ok does not change.
            if (system == 0)
                ok = false;
            else if (algorithm.find_equation_system(system) != nullptr)
                main_catalogue.report(msg::SCAN_name_used_twice_warning, names.text(system));
            else
                algorithm.equation_systems.add(TLM_EQUATION_SYSTEM(system));
        } else if (gr_tagged(child, "REGLES_TYPE", msg::TLM1_class_rules_keyword)) {
            // The result is passed in and taken back, so once false it stays false. If the second
            // of three sections fails, the third is still read for its messages but not given to
            // its type, while the first stays with its type.
            ok = read_type_rules(algorithm, child, names, types, expressions, ok);
        }
    }
    return ok;
}

void write_xml(XML_NODE* parent, const ALGORITHME_OD& algorithm, const SYMBOL_TAB& names,
               const TLM1_TYPE_TAB& types, const TLM1_EXPRESSION_TAB& expressions)
{
    XML_NODE* element = parent->add_child("ALGORITHME_OD");
    for (size_t i = 0; i < HEAD_FIELD_COUNT; ++i)
        add_name_child(element, name_fields[i].literal, names, algorithm.*name_fields[i].field);
    for (uint32_t i = 1; i <= algorithm.built_types.nb_cur(); ++i)
        add_name_child(element, "TYPE_OD", names, *algorithm.built_types.element(i));
    for (size_t i = HEAD_FIELD_COUNT; i < std::size(name_fields); ++i)
        add_name_child(element, name_fields[i].literal, names, algorithm.*name_fields[i].field);
    // The rules by type are written only for an algorithm without component type; with one, the
    // element ends after its names.
    if (algorithm.component_type != 0)
        return;
    for_each_held(types, [&](const TLM1_TYPE& type) {
        const OD_TYPE_RULES* rules = find_type_rules(type.od_rules, algorithm.name);
        // Types without rules for this algorithm are passed over, and so are rules whose origin is
        // not 0.
        if (rules == nullptr || rules->origin != 0)
            return;
        XML_NODE* held = element->add_child("REGLES_TYPE");
        // The type's name goes in first, since read_type_rules needs this child to find the type
        // that receives the rules.
        add_name_child(held, "NOM_TYPE", names, type.name);
        write_xml(held, *rules, names, expressions);
    });
}

// ---------------------------------------------------------------- a type's rules

uint32_t read_xml(const XML_NODE& element, OD_TYPE_RULES& rules, SYMBOL_TAB& names,
                  TLM1_EXPRESSION_TAB& expressions)
{
    static_cast<FILE_READ_ELT&>(rules) = gr_position(element, names);
    // The caller has already given the rules the algorithm's name through the constructor. The
    // element itself is not searched for it here.
    const GR_CONTEXT context(rules, names, msg::ALL_in_the_algo_rules, names.text(rules.name));
    uint32_t errors = 0;
    if (const XML_NODE* group = gr_child(element, "EQUATIONS", msg::TLM1_equations_keyword)) {
        for (uint32_t i = 1; i <= group->nb_children(); ++i) {
            if (!gr_tagged(*group->child(i), "EQUATION", msg::TLM1_equation_keyword))
                continue;
            OD_EQUATION equation;
            errors += read_xml(*group->child(i), equation, names, expressions);
            // The search comes before the add, otherwise each equation would find itself. The
            // message gives the file and line of the earlier equation of that name.
            if (const OD_EQUATION* held = find_od_equation(rules.equations, equation.name)) {
                main_catalogue.report(msg::SCAN_equation_name_used_twice, names.text(equation.name),
                                      names.text(held->file), static_cast<int>(held->line));
                // The duplicate is counted by hand because the equation's own read succeeded. The
                // equation is still added below, but the count makes read_type_rules refuse the
                // whole set.
                ++errors;
            }
            rules.equations.add(equation);
        }
    }
    errors +=
        read_rule_list(rules.start_rules, element, "DEPART", msg::TLM1_start_keyword, names, expressions);
    // The three lists are read one after the other whatever the earlier ones returned, so one run
    // reports the errors of all of them.
    errors +=
        read_rule_list(rules.input_rules, element, "ENTREE", msg::TLM1_input_keyword, names, expressions);
    errors +=
        read_rule_list(rules.output_rules, element, "SORTIE", msg::TLM1_output_keyword, names, expressions);
    return errors;
}

void write_xml(XML_NODE* parent, const OD_TYPE_RULES& rules, const SYMBOL_TAB& names,
               const TLM1_EXPRESSION_TAB& expressions)
{
    // As for the rule lists, no group element is written when there is no equation.
    if (rules.equations.nb_cur() != 0) {
        XML_NODE* group = parent->add_child("EQUATIONS");
        for (uint32_t i = 1; i <= rules.equations.nb_cur(); ++i)
            write_xml(group, *rules.equations.element(i), names, expressions);
    }
    write_rule_list(parent, "DEPART", rules.start_rules, names, expressions);
    write_rule_list(parent, "ENTREE", rules.input_rules, names, expressions);
    write_rule_list(parent, "SORTIE", rules.output_rules, names, expressions);
}

// ---------------------------------------------------------------- equations and rules

namespace {

// Each row belongs to the member at the same position in equation_parts. The mode differs by row:
// the formula is parsed as TEXT_FORMULA, the condition as TEXT_TERM.
const PART_TAG equation_tags[] = {
    if_cpp_tag,
    {"CONDITION", msg::TLM1_if_keyword, msg::ALL_in_if, TEXT_TERM},
    {"FORMULE", msg::TLM1_formula_keyword, msg::ALL_in_then, TEXT_FORMULA},
};
DEFERRED_EXPRESSION OD_EQUATION::*const equation_parts[] = {
    &OD_EQUATION::precompilation_condition,
    &OD_EQUATION::condition,
    &OD_EQUATION::formula,
};

// Rows and rule_parts go together by position, for reading and for writing, and the order here is
// also that of the written elements.
const PART_TAG rule_tags[] = {
    if_cpp_tag,
    {"SOIT", msg::TLM1_given_keyword, msg::ALL_in_given, TEXT_TERM},
    {"CONDITION", msg::TLM1_if_keyword, msg::ALL_in_if, TEXT_TERM},
    {"ALORS", msg::TLM1_then_keyword, msg::ALL_in_then, TEXT_ACTION_KEYWORDS},
    {"SINON", msg::TLM1_else_keyword, msg::ALL_in_else, TEXT_ACTION_KEYWORDS},
};
DEFERRED_EXPRESSION OD_RULE::*const rule_parts[] = {
    &OD_RULE::precompilation_condition,
    &OD_RULE::given,
    &OD_RULE::condition,
    &OD_RULE::then_part,
    &OD_RULE::else_part,
};

} // namespace

uint32_t read_xml(const XML_NODE& element, OD_EQUATION& equation, SYMBOL_TAB& names,
                  TLM1_EXPRESSION_TAB& expressions)
{
    static_cast<FILE_READ_ELT&>(equation) = gr_position(element, names);
    const GR_CONTEXT context(equation, names, msg::ALL_in_the_algo_equ, names.text(equation.name));
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& child = *element.child(i);
        // Children without text are passed over before any tag is tested, so an empty NOM_EQUATION
        // leaves the name as it was.
        if (text_of(child) == nullptr)
            continue;
        // The part tags and the two name tags below are distinct in their fixed spelling, so a
        // child that matches no part adds 0 here and goes on to the name tests.
        errors += read_parts(equation, child, equation_tags, equation_parts, names, expressions);
        if (gr_tagged(child, "NOM_EQUATION", msg::TLM1_equation_name_keyword))
            equation.name = name_of(child, names);
        else if (gr_tagged(child, "NOM_SYSTEME", msg::TLM1_system_name_keyword))
            equation.system = name_of(child, names);
    }
    return errors;
}

void write_xml(XML_NODE* parent, const OD_EQUATION& equation, const SYMBOL_TAB& names,
               const TLM1_EXPRESSION_TAB& expressions)
{
    XML_NODE* element = parent->add_child("EQUATION");
    add_name_child(element, "NOM_EQUATION", names, equation.name);
    // The parts are written one by one, not in a loop over equation_tags, because the system name
    // stands between two of them. The reader finds children by tag, so this order does not matter
    // to it.
    write_part(element, "CONDITION_CPP", equation.precompilation_condition, names, expressions, false);
    add_name_child(element, "NOM_SYSTEME", names, equation.system);
    write_part(element, "CONDITION", equation.condition, names, expressions, false);
    write_part(element, "FORMULE", equation.formula, names, expressions, false);
}

uint32_t read_xml(const XML_NODE& element, OD_RULE& rule, SYMBOL_TAB& names, TLM1_EXPRESSION_TAB& expressions)
{
    static_cast<FILE_READ_ELT&>(rule) = gr_position(element, names);
    const GR_CONTEXT context(rule, names, msg::ALL_in_the_algo_rule, names.text(rule.name));
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& child = *element.child(i);
        // Unlike the equation reader, this one tests the name tag before the text, so an empty
        // NOM_REGLE sets the name to 0. Empty parts are passed over inside read_parts.
        if (gr_tagged(child, "NOM_REGLE", msg::TLM1_rule_name_keyword))
            rule.name = name_of(child, names);
        else
            errors += read_parts(rule, child, rule_tags, rule_parts, names, expressions);
    }
    return errors;
}

void write_xml(XML_NODE* parent, const OD_RULE& rule, const SYMBOL_TAB& names,
               const TLM1_EXPRESSION_TAB& expressions)
{
    XML_NODE* element = parent->add_child("REGLE");
    add_name_child(element, "NOM_REGLE", names, rule.name);
    // Tags and members are taken at the same index, so what is written under a tag is read back
    // into the same member. Rules pass true for the last argument where equations pass false.
    for (size_t i = 0; i < std::size(rule_tags); ++i)
        write_part(element, rule_tags[i].literal, rule.*rule_parts[i], names, expressions, true);
}
