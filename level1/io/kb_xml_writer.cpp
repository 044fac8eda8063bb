// The knowledge-base document in its two forms, and the elements of the types
// and objects it holds.
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "level1/check/tlm1_environment.h"
#include "level1/io/algorithm_xml.h"
#include "level1/io/kb_xml_writer.h"
#include "level1/io/schema_clock.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/kb_xml.h"
#include "level1/kb/tlm1_model.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/xml_flags.h"
#include "level1/text/display_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

// ---------------------------------------------------------------- schema clock

namespace {

// Hands out one shared clock by reference, so a clock stored by set_schema_clock is the one that
// schema_date_text reads at its next call.
SCHEMA_CLOCK& schema_clock()
{
    // A local static is built on the first call, so the clock already exists even when another
    // file's static initialiser is the first to use it. It starts as an empty std::function, which
    // means the system clock.
    static SCHEMA_CLOCK clock;
    return clock;
}

} // namespace

// Replaces the stored clock as a whole; the parameter is taken by value and moved, so the caller's
// own copy of the function is not tied to the one kept here.
void set_schema_clock(SCHEMA_CLOCK clock) { schema_clock() = std::move(clock); }

std::string schema_date_text()
{
    // An empty std::function tests false and throws when called, so the test comes first. In
    // schema_clock()() the first pair of parentheses fetches the stored function and the second
    // calls it.
    const std::time_t now = schema_clock() ? schema_clock()() : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions: tm_year 124, tm_mon 0
    // and tm_mday 5 give "2024-01-05".
    std::snprintf(text, sizeof text, "%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

// ---------------------------------------------------------------- element form

void write_xml_contents(XML_NODE* node, const TLM_TYPOBJ& item, const TLM1_ENVIRONNEMENT& env, uint32_t flags,
                        uint32_t variable_flags)
{
    // Both tables are dereferenced at once, so the environment must carry a name table and an
    // expression table even when the flags select no rule or equation.
    const SYMBOL_TAB& names = *env.name_table;
    const TLM1_EXPRESSION_TAB& expressions = *env.expression_table;
    // Position 1 puts NAME ahead of children the caller has already added, such as the FATHER
    // elements of a type or the CLASS of an object. The variables, rules and equations are written
    // after it.
    node->insert_child(new XML_NODE("NAME", names.text(item.name)), 1);
    const bool own_only = (flags & XML_TYPOBJ_OWN_ONLY) != 0;
    for_each_held(item.variables, [&](const TLM1_VARIABLE& variable) {
        // A variable answers to exactly one of two bits, chosen by its kind. With
        // XML_TYPOBJ_FAILURES set and XML_TYPOBJ_VARIABLES clear, a VARIABLE_FAILURE passes this
        // test and a variable of any other kind is dropped.
        const uint32_t kind_bit =
            variable.kind == VARIABLE_FAILURE ? XML_TYPOBJ_FAILURES : XML_TYPOBJ_VARIABLES;
        // The filters add up: the bit of the kind must be set, own-only mode lets through origin 0
        // alone, and study-only mode also demands VARIABLE_STUDY_VALUE. The return leaves the
        // lambda only, so the walk goes on with the next variable.
        if ((flags & kind_bit) == 0 || (own_only && variable.origin != 0) ||
            ((flags & XML_TYPOBJ_STUDY_ONLY) != 0 && (variable.flags & VARIABLE_STUDY_VALUE) == 0))
            return;
        variable.write_xml(node, env.tables(), variable_flags);
    });
    // The three groups below share one pattern: their own flag opens the group, then own-only mode
    // keeps the entries whose origin is 0. The study-only flag has no effect on them.
    if ((flags & XML_TYPOBJ_INTER_RULES) != 0)
        for_each_held(item.interaction_rules, [&](const TLM1_INTER_RULE& rule) {
            if (!own_only || rule.origin == 0)
                rule.write_xml(node, names, expressions);
        });
    if ((flags & XML_TYPOBJ_OCCUR_RULES) != 0)
        for_each_held(item.occurrence_rules, [&](const TLM1_OCCUR_RULE& rule) {
            if (!own_only || rule.origin == 0)
                rule.write_xml(node, names, expressions);
        });
    if ((flags & XML_TYPOBJ_EQUATIONS) != 0)
        for (uint32_t i = 1; i <= item.equations.nb_cur(); ++i)
            if (!own_only || item.equations.element(i)->origin == 0)
                item.equations.element(i)->write_xml(node, names, expressions);
    // Inserted last and also at position 1, so it pushes NAME to second place. An object with flag
    // 8 thus ends up with DESCRIPTION, NAME, CLASS and then the rest; swapping the two insertions
    // would change that order. Name number 0 means there is no description and no element is
    // written.
    if (item.description != 0)
        node->insert_child(new XML_NODE("DESCRIPTION", names.text(item.description)), 1);
}

void write_xml_element(XML_NODE* parent, const TLM1_TYPE& type, const TLM1_ENVIRONNEMENT& env)
{
    const SYMBOL_TAB& names = *env.name_table;
    XML_NODE* element = parent->add_child("CLASS");
    // Parents and interfaces are added before the common part, yet follow NAME and DESCRIPTION in
    // the result, because write_xml_contents inserts those two at the front. The variables, rules
    // and equations come after the interfaces.
    for_each_held(type.parents,
                  [&](unsigned parent_name) { element->add_child("FATHER", names.text(parent_name)); });
    for_each_held(type.interfaces, [&](const TLM1_INTERFACE& definition) {
        // Only definitions with origin 0 are written; the others are left out of this CLASS
        // element.
        if (definition.origin == 0)
            definition.write_xml(element, names, XML_INTERFACE_ALL);
    });
    write_xml_contents(element, type, env, XML_TYPE_CONTENTS, XML_TYPE_VARIABLES);
}

void write_xml(XML_NODE* parent, const TLM1_OBJECT& object, const TLM1_ENVIRONNEMENT& env, uint32_t flags,
               uint32_t variable_flags, uint32_t interface_flags)
{
    XML_NODE* element = parent->add_child("OBJECT");
    if ((flags & 8) != 0)
        element->add_child("CLASS", env.name_table->text(object.type_name));
    write_xml_contents(element, object, env, flags, variable_flags);
    // Without this bit the interface contents are not visited at all, and flags 16 and 32 have no
    // effect. With both of these set, a content must be non-empty and modified to be written.
    if ((flags & 0x100) != 0)
        for_each_held(object.interfaces, [&](const TLM0_INTERFACE& content) {
            if (((flags & 16) != 0 && content.objects().nb_cur() == 0) ||
                ((flags & 32) != 0 && content.modified() == 0))
                return;
            content.write_xml(element, env.tables(), interface_flags);
        });
    // NAME is always present, so a count of 1 means that the filters let nothing else through.
    // With flag 8 the CLASS child already makes 2 and the object stays. The element was appended
    // last, so the child count of the parent, used as a position from 1, designates it; nothing
    // may be added to the parent in between.
    if (element->nb_children() < 2 && (variable_flags != 0 || interface_flags != 0))
        parent->remove_child(parent->nb_children());
}

void write_groups_xml(XML_NODE* node, const TLM1_MODEL& kb)
{
    // Table positions run from 1 to nb_cur() inclusive, here as in the stage and system lists, so
    // a loop from 0 would miss the last entry.
    for (uint32_t i = 1; i <= kb.groups.nb_cur(); ++i)
        node->add_child("GROUP", kb.names.text(kb.groups.element(i)->name));
}

void write_stages_xml(XML_NODE* node, const TLM1_MODEL& kb)
{
    for (uint32_t i = 1; i <= kb.stages.nb_cur(); ++i)
        kb.stages.element(i)->write_xml(node, kb.names, kb.expressions);
}

void write_systems_xml(XML_NODE* node, const TLM1_MODEL& kb)
{
    for (uint32_t i = 1; i <= kb.systems.nb_cur(); ++i) {
        const TLM_NAME_ENTRY& system = *kb.systems.element(i);
        XML_NODE* element = node->add_child("SYSTEM");
        element->add_child("NAME", kb.names.text(system.name));
        add_name_child(element, "LABEL", kb.names, system.label);
    }
}

// Fills the root in a fixed order: description, precomputed constants, groups, stages, systems,
// types, system objects, algorithms. Each part is appended, so the order of the calls is the order
// of the document.
void write_xml(XML_NODE* root, TLM1_MODEL& kb)
{
    // The root name is a literal, not a display word, so it stays the same in each language; it is
    // one of the two root names that read_xml_node accepts.
    root->set_name("BDC");
    add_name_child(root, "DESCRIPTION", kb.names, kb.description);
    for_each_held(kb.precomputed_constants, [&](const TLM1_PRECOMP_CST& constant) {
        XML_NODE* element = root->add_child("PRECOMP_CST");
        element->add_child("NAME", kb.names.text(constant.name));
        // TYPE is left out for a symbolic constant, and each other domain is written as "int".
        if (constant.domain != PRECOMP_SYMBOLIC)
            element->add_child("TYPE", "int");
        // Number 0 is tested before the text is looked up. A value whose text is empty is treated
        // like no value, so VALUE never appears without content.
        if (constant.value != 0 && kb.names.text(constant.value)[0] != '\0')
            element->add_child("VALUE", kb.names.text(constant.value));
    });
    write_groups_xml(root, kb);
    write_stages_xml(root, kb);
    write_systems_xml(root, kb);
    // One environment is built here and shared by all types and objects below, rather than one for
    // each element.
    const TLM1_ENVIRONNEMENT env(kb.environment_tables());
    for_each_held(kb.types, [&](const TLM1_TYPE& type) { write_xml_element(root, type, env); });
    for_each_held(kb.objects, [&](const TLM1_OBJECT& object) {
        // Other objects are not part of this document. Flag 8 asks for the CLASS child, and the
        // two zeros switch off the removal of nearly empty elements, so a system object with
        // nothing but a class and a name is still written.
        if (object.is_system_object())
            write_xml(root, object, env, 8, 0, 0);
    });
    // Released entries still count in nb_cur(), so they are subtracted: with 3 entries of which 3
    // are released the result is 0 and no empty LISTE_ALGO is left in the document.
    if (kb.algorithms.nb_cur() - kb.algorithms.nb_released() != 0) {
        XML_NODE* list = root->add_child("LISTE_ALGO");
        for_each_held(kb.algorithms, [&](const ALGORITHME_OD& algorithm) {
            write_xml(list, algorithm, kb.names, kb.types, kb.expressions);
        });
    }
}

// ---------------------------------------------------------------- schema form

namespace {

// A child named by the display word of the key.
XML_NODE* add_word_child(XML_NODE* parent, MESSAGE_NAME key, const char* value = nullptr)
{
    return parent->add_child(display_word(key), value);
}

XML_NODE* add_word_value_child(XML_NODE* parent, MESSAGE_NAME key, MESSAGE_NAME value_key)
{
    // The value is a message key too, so both the element name and its content follow the current
    // language, unlike the literal values passed to add_word_child.
    return add_word_child(parent, key, display_word(value_key));
}

const char* boolean_word(bool value) { return boolean_keyword(value ? 1 : 0, 0); }

// One setting of a processing model: MODIFIABLE true, then its value element when it has one.
XML_NODE* add_setting(XML_NODE* model, MESSAGE_NAME key, MESSAGE_NAME value_key = nullptr,
                      const char* value = nullptr)
{
    XML_NODE* setting = add_word_child(model, key);
    add_word_child(setting, msg::GR_modifiable_value_keyword, boolean_word(true));
    // Without a value key the setting holds its MODIFIABLE child alone, as for the processing
    // rules groups; a value passed without a key would be dropped.
    if (value_key != nullptr)
        add_word_child(setting, value_key, value);
    return setting;
}

// Appends three models with fixed default settings; nothing is read from the knowledge base. The
// value key has to fit the setting: the integer key goes with literals such as "50", the boolean
// key with boolean_word, and the gates and negations settings have value elements of their own.
void add_processing_models(XML_NODE* root)
{
    XML_NODE* ft = add_word_child(root, msg::GR_ft_generation_model_keyword);
    add_word_value_child(ft, msg::TLM1_name_keyword, msg::GR_ft_generation_name_keyword);
    add_setting(ft, msg::GR_gates_simplification_keyword, msg::GR_gates_simplification_value_keyword,
                display_word(msg::GR_total_keyword));
    add_setting(ft, msg::GR_max_sons_per_gate_keyword, msg::GR_int_value_keyword, "50");
    add_setting(ft, msg::GR_loops_suppression_keyword, msg::GR_bool_value_keyword, boolean_word(false));
    add_setting(ft, msg::GR_negations_suppression_keyword, msg::GR_negations_suppression_value_keyword,
                display_word(msg::GR_without_keyword));
    add_setting(ft, msg::GR_processing_rules_groups_keyword);

    XML_NODE* simulation = add_word_child(root, msg::GR_simulation_model_keyword);
    add_word_value_child(simulation, msg::TLM1_name_keyword, msg::GR_simulation_name_keyword);
    add_setting(simulation, msg::GR_rules_cycles_nb_keyword, msg::GR_int_value_keyword, "200");
    add_setting(simulation, msg::GR_take_faults_into_account_keyword, msg::GR_bool_value_keyword,
                boolean_word(true));
    add_setting(simulation, msg::GR_ensure_ft_consistency_keyword, msg::GR_bool_value_keyword,
                boolean_word(false));
    add_setting(simulation, msg::GR_processing_rules_groups_keyword);
    // The same key and the text "visu" are used for the visualisation element that
    // write_schema_xml puts under the root, so the two have to be changed together.
    add_setting(simulation, msg::GR_allowed_display_modes_keyword, msg::GR_visualisation_keyword, "visu");

    XML_NODE* tlm0 = add_word_child(root, msg::GR_tlm0_inst_model_keyword);
    add_word_value_child(tlm0, msg::TLM1_name_keyword, msg::GR_tlm0_inst_name_keyword);
    add_setting(tlm0, msg::GR_constants_resolution_keyword, msg::GR_bool_value_keyword, boolean_word(false));
    add_setting(tlm0, msg::GR_attributes_resolution_keyword, msg::GR_bool_value_keyword, boolean_word(false));
    add_setting(tlm0, msg::GR_rules_instanciation_keyword, msg::GR_bool_value_keyword, boolean_word(true));
    add_setting(tlm0, msg::GR_processing_rules_groups_keyword);
}

// An accepted connection: its name and the class of connection point.
void add_accepted_connection(XML_NODE* parent, const char* name)
{
    XML_NODE* connection = add_word_child(parent, msg::GR_accepted_connection_keyword);
    add_word_child(connection, msg::TLM1_name_keyword, name);
    add_word_child(connection, msg::GR_connection_point_class_keyword, "TALMEK");
}

void add_connection_point(XML_NODE* node, const char* name, MESSAGE_NAME accepted_key)
{
    XML_NODE* point = add_word_child(node, msg::GR_connection_point_keyword);
    add_word_child(point, msg::TLM1_name_keyword, name);
    XML_NODE* position = add_word_child(point, msg::GR_position_keyword);
    // Both connection points of a node get the same 0, 0 position as a placeholder of the
    // skeleton.
    position->add_child("X", "0");
    position->add_child("Y", "0");
    add_accepted_connection(point, display_word(accepted_key));
}

void add_link_graphics(XML_NODE* element, bool leaf)
{
    // A type with subtypes gets only the bare structure, a link with two empty end points. The
    // icon, the line style and the accepted connections are written for leaf types.
    if (!leaf) {
        XML_NODE* link = add_word_child(element, msg::GR_link_keyword);
        add_word_child(link, msg::GR_starting_point_keyword);
        add_word_child(link, msg::GR_target_point_keyword);
        return;
    }
    XML_NODE* variant = add_word_child(element, msg::GR_default_graphic_variant_keyword);
    add_word_child(add_word_child(variant, msg::GR_icon_keyword), msg::GR_file_keyword, "link_name");
    XML_NODE* gv_link = add_word_child(variant, msg::GR_gv_link_keyword);
    add_word_value_child(gv_link, msg::GR_link_style_keyword, msg::GR_solid_keyword);
    add_word_child(gv_link, msg::GR_link_thickness_keyword, "1");
    add_word_child(gv_link, msg::GR_fg_color_keyword, "000000");
    add_word_value_child(gv_link, msg::GR_arrow_style_keyword, msg::GR_line_arrow_keyword);
    XML_NODE* link = add_word_child(element, msg::GR_link_keyword);
    // The names "out" and "in" are those that add_node_graphics gives to the connection points of
    // a node: a link starts at an "out" point and ends at an "in" point. Renaming one side alone
    // would break the match.
    add_accepted_connection(add_word_child(link, msg::GR_starting_point_keyword), "out");
    add_accepted_connection(add_word_child(link, msg::GR_target_point_keyword), "in");
}

void add_node_graphics(XML_NODE* element, bool leaf)
{
    if (!leaf) {
        add_word_value_child(add_word_child(element, msg::GR_node_keyword), msg::GR_graphic_instance_keyword,
                             msg::GR_required_keyword);
        return;
    }
    XML_NODE* variant = add_word_child(element, msg::GR_default_graphic_variant_keyword);
    XML_NODE* icon = add_word_child(variant, msg::GR_icon_keyword);
    add_word_child(icon, msg::GR_fg_color_keyword, "000000");
    add_word_child(icon, msg::GR_line_thickness_keyword, "1");
    add_word_child(icon, msg::GR_bg_color_keyword, "000000");
    add_word_child(icon, msg::GR_file_keyword, "icon_name");
    XML_NODE* node = add_word_child(element, msg::GR_node_keyword);
    add_word_value_child(node, msg::GR_graphic_instance_keyword, msg::GR_required_keyword);
    // The point "in" accepts the target end of a link and "out" the starting end, the mirror of
    // what add_link_graphics writes for the two ends.
    add_connection_point(node, "in", msg::GR_target_keyword);
    add_connection_point(node, "out", msg::GR_starting_keyword);
}

} // namespace

void write_schema_xml(XML_NODE* parent, const TLM1_TYPE& type, const SYMBOL_TAB& names)
{
    if (type.gr_kind == GR_KIND_NONE)
        return;
    // A type is a leaf when no subtype is still held: 2 entries with 2 released give 0, so the
    // type counts as a leaf again. The result decides both the viewable value and how much graphic
    // detail is written.
    const bool leaf = type.sub_types.nb_cur() - type.sub_types.nb_released() == 0;
    const char* type_name = names.text(type.name);
    XML_NODE* element = add_word_child(parent, msg::TLM1_class_keyword);
    add_word_child(element, msg::TLM1_name_keyword, type_name);
    add_word_child(element, msg::GR_viewable_keyword, boolean_word(leaf));
    add_word_child(element, msg::GR_abbreviation_keyword, type_name);
    // Kept in a named string because c_str() is passed on below and must stay valid during that
    // call. A type named Pump without a description gets "Description du type Pump", in French
    // whatever the current language.
    const std::string default_description = std::string("Description du type ") + type_name;
    add_word_child(element, msg::GR_description_keyword,
                   type.description != 0 ? names.text(type.description) : default_description.c_str());
    if (type.gr_kind == GR_KIND_LINK)
        add_link_graphics(element, leaf);
    else if (type.gr_kind == GR_KIND_NODE)
        add_node_graphics(element, leaf);
}

// Builds the header, the default processing models and one class for each held type with a graphic
// kind. The filter list and the algorithm list are written as empty elements, even when the base
// holds algorithms.
void write_schema_xml(XML_NODE* root, const TLM1_MODEL& kb)
{
    root->set_name(display_word(msg::TLM1_kb_keyword));
    root->add_attribute("xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance");
    root->add_attribute("xsi:noNamespaceSchemaLocation", display_word(msg::GR_schema_keyword));
    add_word_child(root, msg::TLM1_name_keyword, kb.names.text(kb.kb_name));
    if (kb.description != 0)
        add_word_child(root, msg::GR_description_keyword, kb.names.text(kb.description));
    add_word_child(root, msg::GR_author_keyword, "Bervin");
    // The temporary string lives until the end of this full statement, which covers the call that
    // receives its c_str().
    add_word_child(root, msg::GR_creation_date_keyword, schema_date_text().c_str());
    add_processing_models(root);
    add_word_child(root, msg::GR_kb_filters_list_keyword);
    add_word_child(root, msg::GR_visualisation_keyword, "visu");
    for_each_held(kb.types, [&](const TLM1_TYPE& type) { write_schema_xml(root, type, kb.names); });
    add_word_child(root, msg::TLM1_algo_list_keyword);
}
