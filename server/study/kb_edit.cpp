// Editing of the knowledge base by requests (see kb_edit.h).
//
// The context holds pointers into the tables of the current study: the
// current class or object, the selected variable and the selected interface
// content; and the working copies, which it owns.  It is emptied at the end of
// every request and before the next one, so no pointer outlives the request
// that took it.
#include "server/study/kb_edit.h"
#include "level1/inst/variable_instantiation.h"

#include <cstring>
#include <memory>

#include "level1/kb/fiab_data.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/tlm1_variable.h"
#include "level1/parse/expression_text.h"
#include "level1/study/tlm0_model.h"
#include "level1/text/token_text.h"
#include "server/study/session.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

namespace {

// The pair selected_variable and working_copy tells what the request is doing. A selection alone
// only reads, both together modify the selected variable, and a copy without a selection creates a
// new one. commit_pending_variable decides between declaring and merging on that basis, so the two
// must be set and dropped together.
struct EDIT_CONTEXT {
    TLM1_TYPE* current_class = nullptr;
    TLM1_OBJECT* current_object = nullptr;
    TLM1_VARIABLE* selected_variable = nullptr;
    std::unique_ptr<TLM1_VARIABLE> working_copy;
    // Points into the selected variable's own data and is only read here. Together with
    // current_fiab_data it tells commit_pending_variable that a failure edit was begun and has to
    // be ended first.
    const TLM_FIAB_DATA* selected_fiab_data = nullptr;
    std::unique_ptr<TLM_FIAB_DATA> current_fiab_data;
    TLM0_INTERFACE* selected_interface = nullptr;
    std::unique_ptr<TLM0_INTERFACE> working_interface;
};

EDIT_CONTEXT context;

// The pointer is dereferenced without a test, so a current study must exist before any function
// that reaches the tables is called.
TLM0_MODEL& study() { return *current_study(); }

bool is_empty(const char* text) { return text == nullptr || text[0] == '\0'; }
const char* or_empty(const char* text) { return text != nullptr ? text : ""; }

// The text of a name id in messages: "ERROR_INDEX_NULL" for none.
const char* name_text(uint32_t name)
{
    const char* text = name != 0 ? study().names.text(name) : nullptr;
    return text != nullptr && text[0] != '\0' ? text : "ERROR_INDEX_NULL";
}

bool report(MESSAGE_NAME key) { return main_catalogue.report(MESSAGE_KEY(key)); }
bool report(MESSAGE_NAME key, const char* a) { return main_catalogue.report(MESSAGE_KEY(key), a); }
bool report(MESSAGE_NAME key, const char* a, const char* b)
{
    return main_catalogue.report(MESSAGE_KEY(key), a, b);
}

// The position of the elements that requests make.
FILE_READ_ELT origin_position() { return FILE_READ_ELT(origin_name(), 0); }

// The name id of a text without inserting it; 0 when unknown.
uint32_t known_name(const char* text) { return study().names.find(or_empty(text)); }

// The id of a text that must be one identifier (interned), 0 after the report.
uint32_t identifier(const char* text) { return check_tlm_name(or_empty(text), &study().names); }

// The node of an expression text (mode 1), 0 after the parser's report.
uint32_t parsed_expression(const char* text)
{
    return parse_expression_text(study().expressions, text, &study().names, TEXT_TERM);
}

// The variable table that selections search: the current object's, else the
// current class's, else the root type's.
TLM1_VARIABLE_TAB* searched_variables()
{
    if (context.current_object != nullptr)
        return &context.current_object->variables;
    if (context.current_class != nullptr)
        return &context.current_class->variables;
    TLM1_TYPE* root = study().types.find(study().root_type);
    return root != nullptr ? &root->variables : nullptr;
}

// Gives 0 when neither an object nor a class is selected, the case in which searched_variables
// falls back on the root type.
uint32_t owner_name()
{
    if (context.current_object != nullptr)
        return context.current_object->name;
    return context.current_class != nullptr ? context.current_class->name : 0;
}

// Clears the copy and the selection in one step. A copy left without its selection would look like
// a creation to commit_pending_variable, and a selection left alone would outlast its edit.
void drop_working_variable()
{
    context.working_copy.reset();
    context.selected_variable = nullptr;
}

// Runs a setter on the working copy for a non-empty text: true for an empty
// text, false without a working copy.
template <class F> bool set_working_copy(const char* text, F set)
{
    // An empty text means that the request leaves this setting alone. It is tested before the
    // copy, so an absent setting succeeds even when no working copy exists.
    if (is_empty(text))
        return true;
    if (!context.working_copy)
        return false;
    return set(*context.working_copy);
}

// True when the setting (which returns the copy's error count) counted no error.
template <class F> bool counts_no_error(TLM1_VARIABLE& copy, F set)
{
    // The setters return the running total of the copy, not the errors of this call, so the totals
    // are compared. With 2 errors already counted, a return of 2 is a success and a return of 3 is
    // a failure.
    const uint32_t before = copy.error_count;
    return set() == before;
}

void write_class_list(const char* element, int32_t selector)
{
    // Writes nothing when no class is selected or when the catalogue has no answer node to attach
    // the list to.
    if (context.current_class == nullptr || main_catalogue.answer_node == nullptr)
        return;
    context.current_class->write_class_list_xml(main_catalogue.answer_node->add_child(element), study().names,
                                                selector);
}

} // namespace

// ------------------------------------------------------------ the context

TLM1_TYPE* edit_current_class() { return context.current_class; }
TLM1_OBJECT* edit_current_object() { return context.current_object; }
TLM1_VARIABLE* edit_selected_variable() { return context.selected_variable; }
TLM1_VARIABLE* edit_working_copy() { return context.working_copy.get(); }

// Assigning a fresh context destroys the working copies through their owning pointers and nulls
// the selections. Nothing pending is committed, so the end functions must have run before if the
// edits are to be kept.
void clear_edit_context() { context = EDIT_CONTEXT(); }

// ------------------------------------------------------------ selection

bool edit_select_class(const char* name)
{
    if (is_empty(name)) {
        report(msg::XML_no_type_name_specified);
        return false;
    }
    // The name is looked up without being interned, so a mistyped class name adds nothing to the
    // study's name table. A failed lookup also leaves no class selected, not the previous one.
    const uint32_t id = known_name(name);
    context.current_class = id != 0 ? study().types.find(id) : nullptr;
    if (context.current_class == nullptr) {
        report(msg::XML_type_unknown, name);
        return false;
    }
    return true;
}

// An empty class name selects an existing object, and a non-empty one creates the object in that
// class. The same name can therefore succeed in one mode and fail in the other: selecting needs
// the object to exist, creating needs it not to.
bool edit_select_object(const char* name, const char* class_name)
{
    if (is_empty(name)) {
        report(msg::XML_no_object_name_specified);
        return false;
    }
    TLM0_MODEL& kb = study();
    if (const uint32_t id = known_name(name); id != 0)
        context.current_object = kb.find_object(id);
    if (is_empty(class_name)) {
        if (context.current_object == nullptr) {
            report(msg::XML_object_unknown, name);
            return false;
        }
        return true;
    }

    if (context.current_object != nullptr) {
        report(msg::XML_object_already_exists, name);
        // The lookup above has already selected the existing object. It is deselected so that the
        // rest of a refused creation cannot edit it.
        context.current_object = nullptr;
        return false;
    }
    const uint32_t object_name = identifier(name);
    if (object_name == 0)
        return false;
    const uint32_t type_name = known_name(class_name);
    if (type_name == 0) {
        report(msg::XML_type_unknown, class_name);
        return false;
    }
    const TLM1_OBJECT object(origin_position(), object_name, type_name, false);
    if (kb.add_object(object) != 0 || kb.find_object(object_name) == nullptr) {
        report(msg::XML_unable_to_create_object, name);
        return false;
    }
    // Inheritance is built on the element held by the study, fetched again by name, and not on the
    // local object above. If the build counts errors the element is removed, so a failed creation
    // leaves no partly inherited object behind.
    TLM1_OBJECT* added = kb.find_object(object_name);
    if (added->build_from_type(kb.types, kb.names, kb.domains) != 0) {
        report(msg::XML_error_during_object_inheritance, name, class_name);
        kb.remove_object(added);
        context.current_object = nullptr;
        return false;
    }
    context.current_object = added;
    report(msg::XML_info_object_created, name);
    return true;
}

// A creation kind other than VARIABLE_NO_KIND asks for a new variable and takes precedence over
// for_modification. Otherwise the variable must exist, and for_modification decides whether a
// working copy is made or the variable is only selected.
bool edit_select_variable(const char* name, bool for_modification, VARIABLE_KIND creation_kind)
{
    // Done before the name is checked, so even a refused call discards the previous selection and
    // its uncommitted copy.
    drop_working_variable();
    if (is_empty(name)) {
        // No record: the catalogue's default one answers.
        report(msg::XML_no_var_name_specified);
        return false;
    }
    TLM1_VARIABLE_TAB* variables = searched_variables();
    const uint32_t id = known_name(name);
    context.selected_variable = variables != nullptr && id != 0 ? variables->find(id) : nullptr;
    // Messages name the object: "ERROR_INDEX_NULL" in a class.
    const char* owner = name_text(context.current_object != nullptr ? context.current_object->name : 0);
    bool failed = false;
    if (creation_kind != VARIABLE_NO_KIND) {
        uint32_t new_name = 0;
        if (context.selected_variable != nullptr) {
            report(msg::XML_attribute_already_exists, owner, name);
            failed = true;
        } else if ((new_name = identifier(name)) == 0) {
            failed = true;
        } else {
            // The new variable lives only in the context until commit_pending_variable declares it
            // in the object. selected_variable stays null here, which is what marks the copy as a
            // creation.
            context.working_copy =
                std::make_unique<TLM1_VARIABLE>(origin_position(), new_name, creation_kind);
            context.working_copy->owner = owner_name();
        }
    } else if (context.selected_variable == nullptr) {
        report(msg::XML_attribute_undefined, owner, name);
        failed = true;
    } else if (for_modification) {
        const TLM1_VARIABLE& selected = *context.selected_variable;
        // Only a variable whose origin is 0 may be modified. edit_rename_variable applies the same
        // rule, and the message names the class concerned along with the variable and the object.
        if (selected.origin != 0) {
            const uint32_t class_name =
                context.current_object != nullptr ? context.current_object->type_name : owner_name();
            main_catalogue.report(msg::XML_var_modif_not_allowed, name, name_text(class_name), owner);
            failed = true;
        } else {
            // The copy starts from the name and kind alone and does not take over role, label or
            // domain, so that the later merge carries what the request sets and not a repeat of
            // the old state.
            context.working_copy =
                std::make_unique<TLM1_VARIABLE>(origin_position(), selected.name, selected.kind);
            TLM1_VARIABLE& copy = *context.working_copy;
            copy.owner = selected.owner;
            // The default value is the exception: the commit assigns it to the selected variable
            // unconditionally, so without this line an edit that only changes the label would
            // erase the default. Only the read node is taken, and the two other parts start at 0.
            copy.value = {selected.value.read, 0, 0};
            copy.value_position = selected.value_position;
            if (selected.fiab_data() != nullptr)
                copy.set_fiab_data(*selected.fiab_data());
        }
    }
    if (failed)
        drop_working_variable();
    return !failed;
}

// ------------------------------------------------------------ objects and variables

bool edit_rename_object(const char* new_name)
{
    TLM1_OBJECT* object = context.current_object;
    if (object == nullptr)
        return false;
    const uint32_t id = identifier(new_name);
    if (id == 0)
        return false;
    // Must come before the search for duplicates, which would find the object itself under its own
    // name and refuse a rename that changes nothing.
    if (id == object->name)
        return true;
    TLM0_MODEL& kb = study();
    if (kb.find_object(id) != nullptr) {
        report(msg::XML_object_already_exists, new_name);
        return false;
    }
    const uint32_t old_name = object->name;
    if (object->is_system_object()) {
        report(msg::XML_modify_system_object_name, name_text(old_name));
        return false;
    }
    kb.rename_object(old_name, id);
    // The selection is fetched again under the new id, so later steps do not depend on the old
    // pointer surviving the rename.
    context.current_object = kb.find_object(id);
    report(msg::XML_info_object_name_modified, name_text(old_name));
    return true;
}

bool edit_delete_object()
{
    TLM1_OBJECT* object = context.current_object;
    // The selection is given up before any test, so no outcome, not even the refusal for a system
    // object, leaves the request with a current object to commit to.
    context.current_object = nullptr;
    if (object == nullptr)
        return false;
    // Kept before the removal, which may move another object into its place.
    const uint32_t name = object->name;
    if (object->is_system_object()) {
        report(msg::XML_delete_system_object, name_text(name));
        return false;
    }
    if (study().remove_object(object) != 0)
        return false;
    report(msg::XML_info_object_deleted, name_text(name));
    return true;
}

bool edit_rename_variable(const char* new_name)
{
    TLM1_OBJECT* object = context.current_object;
    TLM1_VARIABLE* variable = context.selected_variable;
    if (object == nullptr || variable == nullptr)
        return false;
    const uint32_t id = identifier(new_name);
    if (id == 0)
        return false;
    const uint32_t old_name = variable->name;
    // As for objects, an unchanged name succeeds here, since the search below would otherwise
    // report the variable as its own duplicate.
    if (id == old_name)
        return true;
    if (object->variables.find(id) != nullptr) {
        report(msg::XML_attribute_already_exists, name_text(object->name), new_name);
        return false;
    }
    if (variable->origin != 0) {
        main_catalogue.report(msg::XML_var_modif_not_allowed, name_text(old_name),
                              name_text(object->type_name), name_text(object->name));
        return false;
    }
    if (object->rename_variable(old_name, id) != 0)
        return false;
    context.selected_variable = object->variables.find(id);
    report(msg::XML_variable_renamed_ok, name_text(old_name), new_name);
    // A copy made before the rename still bears the old name. It is brought into line so that the
    // commit verifies and merges under the name the variable now has.
    if (context.working_copy)
        context.working_copy->name = id;
    return true;
}

bool edit_delete_variable()
{
    TLM1_OBJECT* object = context.current_object;
    TLM1_VARIABLE* variable = context.selected_variable;
    if (object == nullptr || variable == nullptr)
        return false;
    // The id is kept because the message needs the name after the variable has been removed.
    // Deletion works on a current object only; with just a class selected the function returns
    // false above.
    const uint32_t name = variable->name;
    object->remove_variable(variable);
    drop_working_variable();
    report(msg::XML_variable_deleted_ok, name_text(name));
    return true;
}

// ------------------------------------------------------------ setters of the working copy

bool edit_set_default(const char* text)
{
    // Does not go through set_working_copy, because here an empty text is a setting of its own: it
    // leaves node at 0 and so removes the default. A missing copy is therefore a failure even for
    // an empty text.
    if (!context.working_copy)
        return false;
    TLM1_VARIABLE& copy = *context.working_copy;
    uint32_t node = 0;
    if (!is_empty(text)) {
        // Boolean words are recognised before parsing and give the study's constant nodes;
        // anything else is parsed as an expression. A parse failure returns before the assignment,
        // so the copy keeps its earlier default.
        switch (boolean_code(text)) {
        case 0:
            node = study().expressions.false_node().index();
            break;
        case 1:
            node = study().expressions.true_node().index();
            break;
        default:
            node = parsed_expression(text);
            if (node == 0)
                return false;
            break;
        }
    }
    copy.value = {node, 0, 0};
    return true;
}

bool edit_set_role(const char* text)
{
    return set_working_copy(text, [text](TLM1_VARIABLE& copy) {
        const int32_t code = role_code(text);
        if (code == 0) {
            report(msg::XML_role_type_unknown, text);
            return false;
        }
        return counts_no_error(copy, [&] { return copy.set_role(static_cast<uint8_t>(code)); });
    });
}

bool edit_set_reinit(const char* text)
{
    return set_working_copy(text, [text](TLM1_VARIABLE& copy) {
        // The French and English words are compared exactly, so "vrai" or "True" is refused as
        // unknown and not read as false.
        const bool on = std::strcmp(text, "VRAI") == 0 || std::strcmp(text, "TRUE") == 0;
        if (!on && std::strcmp(text, "FAUX") != 0 && std::strcmp(text, "FALSE") != 0) {
            report(msg::XML_reinit_type_unknown, text);
            return false;
        }
        return counts_no_error(copy, [&] { return copy.set_reinitialised(on); });
    });
}

bool edit_set_label(const char* text)
{
    return set_working_copy(text, [text](TLM1_VARIABLE& copy) {
        TLM0_MODEL& kb = study();
        // A label is free text, so it is interned directly without the identifier check that names
        // go through.
        const uint32_t label = kb.names.intern(text);
        return counts_no_error(copy, [&] { return copy.set_label(label, kb.names); });
    });
}

bool edit_set_edition(const char* text)
{
    return set_working_copy(text, [text](TLM1_VARIABLE& copy) {
        const int32_t code = edition_code(text);
        if (code == 0) {
            report(msg::XML_edition_type_unknown, text);
            return false;
        }
        // Codes are combined, so repeated calls add up instead of replacing each other. If two
        // words gave codes 1 and 4, the copy would hold 5.
        copy.edition |= static_cast<uint8_t>(code);
        return true;
    });
}

bool set_pending_domain(const char* type_word, const BLOCTAB<ZSTRING>& values)
{
    return set_working_copy(type_word, [&](TLM1_VARIABLE& copy) {
        TLM0_MODEL& kb = study();
        // The three simple domains need the exact word and ignore the values. An enumeration is
        // recognised by its first four characters, so longer words starting with "ENUM" are
        // accepted too, and only there are the values used.
        uint32_t code = 0;
        if (std::strcmp(type_word, "BOOLEEN") == 0)
            code = DOMAIN_BOOLEAN;
        else if (std::strcmp(type_word, "ENTIER") == 0)
            code = DOMAIN_INTEGER;
        else if (std::strcmp(type_word, "REEL") == 0)
            code = DOMAIN_REAL;
        if (code != 0)
            return counts_no_error(copy, [&] { return copy.set_domain(code, kb.names); });
        if (std::strncmp(type_word, "ENUM", 4) != 0) {
            report(msg::XML_domain_type_unknown, type_word);
            return false;
        }
        BLOCTAB<uint32_t> symbols(TLM_DOMAIN_VALUES::BLOCK);
        // Table positions start at 1. The values keep the order of the request, and a null text is
        // interned as an empty one.
        for (uint32_t i = 1; i <= values.nb_cur(); ++i)
            symbols.add(kb.names.intern(or_empty(values.element(i)->text())));
        const uint32_t domain = kb.domains.find_or_add(symbols);
        return counts_no_error(copy,
                               [&] { return copy.set_enumerated_domain(domain, kb.names, kb.domains); });
    });
}

// ------------------------------------------------------------ reliability data

bool begin_failure_edit(bool create)
{
    const TLM1_VARIABLE* selected = context.selected_variable;
    context.selected_fiab_data = selected != nullptr ? selected->fiab_data() : nullptr;
    // Creation starts from new data that takes over only the replaced failure of the selected
    // variable; the rest is left for the setters. Without creation only the existing data is
    // selected, and the setters below return false unless pending data exists.
    if (create) {
        context.current_fiab_data = std::make_unique<TLM_FIAB_DATA>(origin_position());
        if (context.selected_fiab_data != nullptr)
            context.current_fiab_data->replaced_failure = context.selected_fiab_data->replaced_failure;
    }
    return true;
}

bool edit_set_default_model(const char* text)
{
    if (!context.current_fiab_data)
        return false;
    const int32_t code = xml_fiab_model_code(or_empty(text));
    // Code 0 is an error only for a non-empty text; an empty one is let through to the setter.
    if (!is_empty(text) && code == 0) {
        report(msg::XML_fiab_model_unknown, text);
        return false;
    }
    return context.current_fiab_data->set_default_model(static_cast<uint8_t>(code), true) == 0;
}

bool edit_set_replace_failure(const char* text)
{
    if (!context.current_fiab_data)
        return false;
    uint32_t node = 0;
    if (!is_empty(text) && (node = parsed_expression(text)) == 0)
        return false;
    return context.current_fiab_data->set_replace_failure(node, true) == 0;
}

bool edit_set_model_parameter(const char* model, const char* parameter, const char* value)
{
    if (!context.current_fiab_data)
        return false;
    const int32_t kind = xml_fiab_model_code(or_empty(model));
    if (kind == 0) {
        report(msg::XML_fiab_model_unknown, or_empty(model));
        return false;
    }
    // The use of the model is added before the value is examined, so a request with an empty value
    // still declares the model, without any parameter. In that case the parameter name is not
    // checked either.
    TLM_FIAB_MODEL_USE* use =
        context.current_fiab_data->add_model_use(origin_position(), static_cast<uint8_t>(kind));
    if (use == nullptr)
        return false;
    if (is_empty(value))
        return true;
    const int32_t code = xml_fiab_param_code(or_empty(parameter));
    if (code == 0) {
        report(msg::XML_fiab_param_unknown, or_empty(parameter));
        return false;
    }
    const uint32_t node = parsed_expression(value);
    if (node == 0)
        return false;
    return use->set_parameter(static_cast<uint32_t>(code), node, true) == 0;
}

bool set_pending_failure_groups(const BLOCTAB<ZSTRING>& groups)
{
    if (!context.current_fiab_data)
        return false;
    TLM_NAME_LIST& list = context.current_fiab_data->groups();
    // The request gives the complete list, so the groups set before are dropped and not extended.
    list.clear();
    for (uint32_t i = 1; i <= groups.nb_cur(); ++i)
        list.add(known_name(groups.element(i)->text()));
    return true;
}

// ------------------------------------------------------------ interface contents

bool select_interface(const char* name, bool make_working_copy)
{
    TLM1_OBJECT* object = context.current_object;
    const uint32_t id = known_name(name);
    context.selected_interface = object != nullptr && id != 0 ? object->interfaces.find(id) : nullptr;
    if (context.selected_interface == nullptr) {
        report(msg::XML_object_has_no_interface, name_text(object != nullptr ? object->name : 0),
               or_empty(name));
        return false;
    }
    // Edits go to this separate copy; the object's own content stays as it is until
    // commit_pending_interface has checked the result.
    if (make_working_copy)
        context.working_interface = std::make_unique<TLM0_INTERFACE>(*context.selected_interface);
    return true;
}

bool edit_pending_interface(const BLOCTAB<ZSTRING>& names, bool replace, bool remove)
{
    if (!context.working_interface)
        return false;
    TLM0_INTERFACE& content = *context.working_interface;
    if (replace)
        content.assign_elements(nullptr);
    // All names are resolved before the content is touched by adding or removing. With three names
    // of which the last is unknown, the function fails without having added or removed the first
    // two.
    TLM_NAME_LIST objects(TLM0_INTERFACE::OBJECT_BLOCK);
    for (uint32_t i = 1; i <= names.nb_cur(); ++i) {
        const char* text = or_empty(names.element(i)->text());
        const uint32_t id = known_name(text);
        if (id == 0) {
            report(msg::XML_object_unknown, text);
            return false;
        }
        objects.add(id);
    }
    if (remove)
        return content.remove_objects(objects) == 0;
    return content.add_objects(objects, study().names) == 0;
}

// ------------------------------------------------------------ end of a request

bool commit_pending_failure(bool discard)
{
    // Pending data goes into the working copy of the variable, not into the selected variable, so
    // it reaches the study only if that copy is committed afterwards. Data is merged when the copy
    // already has some, else set as a whole. The pending data is released in every case, also
    // after a failure or a discard.
    bool committed = true;
    if (!discard && context.current_fiab_data && context.working_copy) {
        TLM1_VARIABLE& copy = *context.working_copy;
        if (TLM_FIAB_DATA* data = copy.fiab_data()) {
            data->merge(*context.current_fiab_data, false);
        } else {
            committed = counts_no_error(copy, [&] { return copy.set_fiab_data(*context.current_fiab_data); });
        }
    }
    context.current_fiab_data.reset();
    context.selected_fiab_data = nullptr;
    return committed;
}

bool commit_pending_variable(bool discard)
{
    // The failure data must be settled first, because it is written into the copy that is verified
    // below. If it fails, the whole variable edit is abandoned. A plain discard is not a failure
    // and returns true.
    bool failed = false;
    if (context.current_fiab_data || context.selected_fiab_data != nullptr)
        failed = !commit_pending_failure(discard);
    if (discard || failed) {
        drop_working_variable();
        return !failed;
    }
    if (!context.working_copy) {
        context.selected_variable = nullptr;
        return true;
    }
    TLM0_MODEL& kb = study();
    TLM1_OBJECT* object = context.current_object;
    TLM1_VARIABLE& copy = *context.working_copy;
    TLM1_VARIABLE* selected = context.selected_variable;
    // A domain code of 0 means that the request set no domain. The selected variable's is borrowed
    // so that verification judges, for example, a new default against the domain the variable
    // really has.
    if (copy.domain_code == 0 && selected != nullptr)
        copy.domain_code = selected->domain_code;
    // What the request set, kept apart from the defaults that the
    // verification completes: only what the request set may replace the
    // selected variable's characteristics.
    const uint8_t edition = copy.edition;
    const uint8_t role = copy.role;
    const uint32_t reinitialisation = copy.reinitialisation;
    const uint32_t errors = kb.verify_variable(object, &copy);
    reset_instantiation(copy);
    if (errors != 0) {
        drop_working_variable();
        return false;
    }
    bool committed = true;
    if (selected == nullptr) {
        // A new variable can only be declared in an object. Without one the commit fails and the
        // copy is dropped.
        if (object == nullptr || object->declare_variable(copy, kb.names) != 0)
            committed = false;
        else
            report(msg::XML_variable_created_ok, name_text(copy.name));
    } else {
        copy.edition = edition;
        copy.role = role;
        copy.reinitialisation = reinitialisation;
        if (selected->fiab_data() != nullptr && copy.fiab_data() != nullptr)
            selected->fiab_data()->merge(*copy.fiab_data(), false);
        // Assigned directly, including node 0, so that a default emptied by edit_set_default is
        // carried over too. As in the selection, only the read node is taken and the two other
        // parts are set to 0.
        selected->value = {copy.value.read, 0, 0};
        selected->value_position = copy.value_position;
        selected->merge(copy);
        report(msg::XML_variable_modified_ok, name_text(selected->name));
    }
    drop_working_variable();
    return committed;
}

bool commit_pending_interface(bool discard)
{
    bool committed = true;
    TLM1_OBJECT* object = context.current_object;
    if (!discard && context.working_interface && object != nullptr) {
        TLM0_INTERFACE& content = *context.working_interface;
        TLM0_MODEL& kb = study();
        if (kb.control_interfaces(object, &content, false, CONTENT_OF_RUNNING_STUDY) == 0) {
            // The checked content is copied into the interface that the object holds under that
            // name, looked up again at this point, not written through selected_interface.
            if (TLM0_INTERFACE* held = object->interfaces.find(content.name))
                held->assign_elements(&content);
            report(msg::XML_objects_interface_modified, name_text(content.name));
        } else {
            committed = false;
        }
    }
    context.working_interface.reset();
    context.selected_interface = nullptr;
    return committed;
}

bool end_object_request(bool discard)
{
    bool committed = true;
    if (context.working_copy || context.selected_variable != nullptr)
        committed = commit_pending_variable(discard);
    // The commit stands on the left of the && so that it runs even when the variable failed. The
    // other way round, a false result would skip it and leave the working interface in the
    // context.
    if (context.working_interface)
        committed = commit_pending_interface(discard) && committed;
    // Cleared last, since both commits above still need the object.
    context.current_object = nullptr;
    return committed;
}

bool end_class_request()
{
    // A class request always ends with a discard: variables of a class can be selected and tried
    // out in a working copy, but nothing of it is written back.
    const bool committed = end_object_request(true);
    context.current_class = nullptr;
    return committed;
}

// ------------------------------------------------------------ class lists and verification

void list_father_classes() { write_class_list("LIST_FATHERS_CLASSES", CLASS_LIST_ANCESTORS); }

void list_child_classes() { write_class_list("LIST_CHILDREN_CLASSES", CLASS_LIST_DESCENDANTS); }

void edit_verify_expression(const char* text, uint32_t domain)
{
    TLM0_MODEL& kb = study();
    TLM1_TYPE* type = context.current_class;
    // With neither an object nor a class selected, the expression is verified against the root
    // type, the same fallback that searched_variables uses.
    if (context.current_object == nullptr && type == nullptr)
        type = kb.types.find(kb.root_type);
    const uint32_t node = parsed_expression(or_empty(text));
    if (node == 0)
        return;
    // The working copy is preferred, so the expression is checked against the settings made so far
    // in this request and not against the variable as it is stored.
    TLM1_VARIABLE* variable = context.working_copy ? context.working_copy.get() : context.selected_variable;
    uint32_t expected = 0;
    // The caller's domain counts only without a working copy. Boolean to real is passed on
    // unchanged, DOMAIN_OBJECT becomes DOMAIN_FIRST_ENUMERATED, and any other value leaves 0.
    if (!context.working_copy) {
        if (domain >= DOMAIN_BOOLEAN && domain <= DOMAIN_REAL)
            expected = domain;
        else if (domain == DOMAIN_OBJECT)
            expected = DOMAIN_FIRST_ENUMERATED;
    }
    if (kb.verify_expression(node, context.current_object, type, variable, expected))
        report(msg::XML_verif_ok);
}
