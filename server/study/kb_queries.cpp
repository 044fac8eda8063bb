// The lists of the knowledge base and of the study (see kb_queries.h).
#include "server/study/kb_queries.h"
#include "level1/io/kb_xml_writer.h"

#include <cstring>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/parse/expression_text.h"
#include "level1/study/tlm0_model.h"
#include "server/study/kb_edit.h"
#include "server/study/session.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

namespace {

// Writer selections of the lists.
constexpr uint32_t VARIABLE_LIST_FLAGS = 6904;
constexpr uint32_t FAILURE_LIST_FLAGS = 6144;
constexpr uint32_t INTERFACE_DEFINITION_FLAGS = 504;
constexpr uint32_t INTERFACE_CONTENT_FLAGS = 488;

// The pointer is dereferenced unchecked, so a current study must exist before any caller gets
// here. Holders passed to the lists must belong to it too, since their name ids are resolved in
// its name table.
TLM0_MODEL& study() { return *current_study(); }

// The list element appended to the current answer; null without an answer.
XML_NODE* list_element(const char* name)
{
    XML_NODE* answer = main_catalogue.answer_node;
    return answer != nullptr ? answer->add_child(name) : nullptr;
}

bool no_filter(const char* filter) { return filter == nullptr || filter[0] == '\0'; }

// True when the name passes the filter.
bool matches(const char* filter, uint32_t name)
{
    // The texts are compared, not the ids, so a filter unknown to the name table simply matches
    // nothing and is not added to it.
    return no_filter(filter) || std::strcmp(study().names.text(name), filter) == 0;
}

// The class lists: every type, or only those without sub-type.
void list_types(const char* element_name, bool terminal_only)
{
    if (!require_knowledge_base())
        return;
    // The element is created before the walk, so a walk that keeps no type still answers with an
    // empty list element.
    XML_NODE* list = list_element(element_name);
    if (list == nullptr)
        return;
    for_each_held(study().types, [&](const TLM1_TYPE& type) {
        if (!terminal_only || type.sub_types.nb_cur() == 0)
            type.write_class_list_xml(list, study().names, CLASS_LIST_OWN);
    });
}

} // namespace

void list_stages()
{
    if (!require_knowledge_base())
        return;
    if (XML_NODE* list = list_element("LIST_STAGES"))
        write_stages_xml(list, study());
}

void list_groups()
{
    if (!require_knowledge_base())
        return;
    if (XML_NODE* list = list_element("LIST_GROUPS"))
        write_groups_xml(list, study());
}

void list_classes() { list_types("LIST_CLASSES", false); }

void list_terminal_classes() { list_types("LIST_TERMINAL_CLASSES", true); }

void list_class_variables(const TLM_TYPOBJ& holder, const char* filter, bool failures_only)
{
    XML_NODE* list = list_element(failures_only ? "LIST_FAILURES" : "LIST_VARIABLES");
    if (list == nullptr)
        return;
    // One environment serves the whole walk; it gives the writer the study's tables.
    const TLM1_ENVIRONNEMENT env(study().environment_tables());
    for_each_held(holder.variable_table(), [&](const TLM1_VARIABLE& variable) {
        if ((failures_only && variable.kind != VARIABLE_FAILURE) || !matches(filter, variable.name))
            return;
        variable.write_xml(list, env.tables(), failures_only ? FAILURE_LIST_FLAGS : VARIABLE_LIST_FLAGS);
    });
}

void list_class_interfaces(const TLM1_TYPE& type)
{
    XML_NODE* list = list_element("LIST_INTERFACES");
    if (list == nullptr)
        return;
    for_each_held(type.interface_table(), [&](const TLM1_INTERFACE& definition) {
        definition.write_xml(list, study().names, INTERFACE_DEFINITION_FLAGS);
    });
}

void list_object_interfaces(const TLM1_OBJECT& object, const char* filter)
{
    XML_NODE* list = list_element("LIST_INTERFACES");
    if (list == nullptr)
        return;
    const TLM1_ENVIRONNEMENT env(study().environment_tables());
    for_each_held(object.interfaces, [&](const TLM0_INTERFACE& content) {
        if (matches(filter, content.name))
            content.write_xml(list, env.tables(), INTERFACE_CONTENT_FLAGS);
    });
}

void list_inverse_interfaces(const TLM1_OBJECT& object, const char* filter)
{
    // Id 0 stands for "no filter" in the walk below. An unknown filter also yields 0 from the
    // lookup, so it has to return here: going on would list every interface that holds the object.
    uint32_t interface_name = 0;
    if (!no_filter(filter)) {
        interface_name = study().names.find(filter);
        if (interface_name == 0)
            return;
    }
    XML_NODE* list = list_element("LIST_INVERSES_INTERFACES");
    if (list == nullptr)
        return;
    const SYMBOL_TAB& names = study().names;
    for_each_held(study().objects, [&](const TLM1_OBJECT& holder) {
        for_each_held(holder.interfaces, [&](const TLM0_INTERFACE& content) {
            // Both tests compare name ids. A holder gives one item per matching content, so an
            // object held in two interfaces of the same holder yields two items with the same
            // NAME. The object itself is not skipped as a holder.
            if ((interface_name != 0 && content.name != interface_name) || !content.holds(object.name))
                return;
            XML_NODE* item = list->add_child("OBJECT");
            item->add_child("NAME", names.text(holder.name));
            item->add_child("INTERFACE", names.text(content.name));
        });
    });
}

void list_objects(const char* class_name, bool deduced_only)
{
    // As with interface_name above, 0 means no restriction.
    uint32_t type_name = 0;
    if (!no_filter(class_name)) {
        // The selection is used as a check of the class name that reports its own error. A failure
        // returns before the list element is created.
        if (!edit_select_class(class_name))
            return;
        // Leaves no current class behind, so that a listing does not change what later calls on
        // the editing context act on. It also discards pending edits.
        end_class_request();
        type_name = study().names.find(class_name);
    }
    XML_NODE* list = list_element("LIST_OBJECTS");
    if (list == nullptr)
        return;
    const TLM1_ENVIRONNEMENT env(study().environment_tables());
    for_each_held(study().objects, [&](const TLM1_OBJECT& object) {
        if (deduced_only && object.kind() != OBJECT_OF_ALGORITHM)
            return;
        if (type_name != 0) {
            const TLM1_TYPE* type = study().types.find(object.type_name);
            // An object is kept when its class is the named one or derives from it: with B a
            // sub-type of A, an object of B passes the filter A through is_a. When the object's
            // type is not found, only an equal class name keeps it.
            if (object.type_name != type_name && (type == nullptr || !type->is_a(type_name)))
                return;
        }
        object.write_xml_summary(list, env.tables());
    });
}

void evaluate_expression(const char* text)
{
    if (!require_knowledge_base() || text == nullptr)
        return;
    // The nodes and names of the text are needed only for its value: a
    // server that evaluates for days keeps none of them.  Only while a mode
    // holds the study (its nodes past the mark are temporary, and the items
    // were resolved when the mode started) are they dropped.
    TLM0_MODEL& model = study();
    // The node count and the name mark must both be taken before parsing, which adds to the two
    // tables; they are the points to return to afterwards.
    const uint32_t nodes = model.expressions.nb_cur();
    const SYMBOL_TAB::MARK names = model.names.mark();
    const uint32_t expression = parse_expression_text(model.expressions, text, &model.names, TEXT_TERM);
    std::string value = text; // repeated when the text does not parse
    // The value is held in a string of its own, so the answer written at the end does not depend
    // on the nodes and names dropped in between.
    if (expression != 0)
        value = model.evaluate_expression(expression, edit_current_object()).value_or("");
    // A zero mark means that no mode holds the study, and then everything is kept. The second test
    // keeps the cut from going below the mark: with a mark of 100 and 120 nodes before a parse
    // that adds 10, the table returns from 130 to 120.
    if (model.expressions.mark() != 0 && nodes >= model.expressions.mark()) {
        model.expressions.truncate(nodes);
        model.names.drop_since(names);
    }
    // Tested only here, so the text is parsed and evaluated, with whatever messages that reports,
    // even when no answer element exists.
    if (XML_NODE* answer = main_catalogue.answer_node)
        answer->add_child("EVALUATE_EXPR_TLM1")->add_child("EXPR_VALUE", value.c_str());
}
