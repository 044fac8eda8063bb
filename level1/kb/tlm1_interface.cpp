/*
 * Stores the kind and the bounds of an interface definition, merges a redefinition into it and
 * writes it as XML or level-1 text. The base class setters drop their values, so code that holds a
 * TLM_INTER can call them without knowing what it has, while the overrides store them and count
 * repeated facets in error_count. mark_action_modified reads that count back while it spreads a
 * role bit from a definition to the sub-types and objects of its owner. XML facets are picked by
 * flags, whereas the text form has no such choice.
 */
#include "level1/kb/tlm1_interface.h"

#include <ostream>

#include "level1/kb/kb_tables.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/variable_messages.h"
#include "level1/text/display_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

uint32_t TLM_INTER::set_kind(uint32_t, const SYMBOL_TAB&) { return error_count; }

uint32_t TLM_INTER::set_cardinality(int32_t, int32_t, const SYMBOL_TAB&) { return error_count; }

void TLM_INTER::write_xml_common(XML_NODE* element, const SYMBOL_TAB& names, uint32_t flags) const
{
    if (name != 0)
        element->add_child("NAME", names.text(name));
    if (label != 0 && (flags & XML_LABEL) != 0)
        element->add_child("LABEL", names.text(label));
    // The keyword language is fixed to French here, so the document does not change with the
    // display language.
    if (role != 0 && (flags & XML_ROLE) != 0)
        element->add_child("ROLE", role_keyword(role, LANGUAGE_FRENCH));
}

uint32_t TLM1_INTERFACE::set_kind(uint32_t kind_name, const SYMBOL_TAB& names)
{
    // Only a non-zero kind over a non-zero kind is a repetition; passing 0 clears the kind without
    // a report.
    if (kind != 0 && kind_name != 0)
        error_count += main_catalogue.report(msg::SCAN_kind_defined_twice, names.text(name));
    kind = kind_name;
    return error_count;
}

uint32_t TLM1_INTERFACE::set_cardinality(int32_t min, int32_t max, const SYMBOL_TAB& names)
{
    // A lower bound of 0 counts as given, -1 does not. After (0, 5), a call with (1, 3) is
    // reported and leaves 1 and 3.
    if (cardinality_min >= 0)
        error_count += main_catalogue.report(msg::SCAN_min_max_defined_twice, names.text(name));
    cardinality_min = min;
    cardinality_max = max;
    return error_count;
}

// The source position stays that of this definition, as only the characteristics, bounds and kind
// are merged.
void TLM1_INTERFACE::merge(const TLM1_INTERFACE& other)
{
    TLM1_ED_CHARACTERISTIC::merge(other);
    // Both bounds travel together on the test of the lower one. The upper bound cannot be tested
    // by itself, because -1 there means infinite as well as not given.
    if (other.cardinality_min != NOT_GIVEN) {
        cardinality_min = other.cardinality_min;
        cardinality_max = other.cardinality_max;
    }
    if (other.kind != 0)
        kind = other.kind;
}

void TLM1_INTERFACE::write_xml(XML_NODE* parent, const SYMBOL_TAB& names, uint32_t flags) const
{
    XML_NODE* element = parent->add_child("INTERFACE");
    write_xml_common(element, names, flags);
    if (edition != 0 && (flags & XML_EDITION) != 0)
        element->add_child("EDITION", edition_keyword(edition, LANGUAGE_FRENCH));
    if (kind != 0 && (flags & XML_KIND) != 0)
        element->add_child("KIND", names.text(kind));
    if (cardinality_min != NOT_GIVEN && (flags & XML_CARDINALITY) != 0) {
        element->add_child_int("CARDINALITY_MIN", cardinality_min);
        // Readers of the XML must expect a word in place of a number here, since the stored -1 is
        // not written.
        if (cardinality_max == INFINITE)
            element->add_child("CARDINALITY_MAX", "INFINI");
        else
            element->add_child_int("CARDINALITY_MAX", cardinality_max);
    }
}

void TLM1_INTERFACE::write_text(std::ostream& out, const SYMBOL_TAB& names) const
{
    if (name != 0)
        out << "\t  " << names.text(name) << ' ';
    else
        out << "\t\t";
    out << display_word(msg::INST_kind_keyword) << ' ' << names.text(kind);
    if (cardinality_min != NOT_GIVEN) {
        out << "\n\t\t" << display_word(msg::INST_cardinal_keyword) << ' ' << cardinality_min;
        // Bounds 1 and 1 give just "1", 1 and 3 give "1", the until keyword and "3", and 0 with -1
        // gives "0", the until keyword and the infinite keyword.
        if (cardinality_max == INFINITE)
            out << ' ' << display_word(msg::INST_until_keyword) << ' '
                << display_word(msg::INST_infinite_keyword);
        else if (cardinality_max != cardinality_min)
            out << ' ' << display_word(msg::INST_until_keyword) << ' ' << cardinality_max;
    }
    write_edition_and_role(out, "\t\t", edition, role);
    write_label("\t\t", out, names);
    out << ";\n";
}

uint32_t TLM1_INTERFACE::mark_action_modified(const TLM1_ENVIRONMENT_TABLES& tables)
{
    // The role bit doubles as the visited mark, so a definition reached twice, or through a loop
    // of sub-types, is walked once. A marked definition gives 0 even if it has errors.
    if ((role & ROLE_ACTION_MODIFIED) != 0)
        return 0;
    role |= ROLE_ACTION_MODIFIED;
    if (error_count != 0)
        return 1;
    // Without a type table or a known owner, the mark stays on this definition alone.
    const TLM1_TYPE* owner_type = tables.types != nullptr ? tables.types->find(owner) : nullptr;
    if (owner_type == nullptr)
        return 0;
    HTABLE_ITERATOR<unsigned> sub_types(&owner_type->sub_types);
    while (sub_types.next() != 0) {
        const TLM1_TYPE* sub_type = tables.types->find(*sub_types.current());
        // Sub-types are held as name ids and looked up again. A branch ends where the sub-type has
        // no interface of this name; otherwise the recursion goes on from the redefinition's own
        // owner.
        TLM1_INTERFACE* redefinition = sub_type != nullptr ? sub_type->interface_table().find(name) : nullptr;
        if (redefinition != nullptr && redefinition->mark_action_modified(tables) != 0)
            return 1;
    }
    if (tables.objects == nullptr)
        return 0;
    HTABLE_ITERATOR<TLM1_OBJECT> objects(tables.objects);
    while (objects.next() != 0) {
        const TLM1_OBJECT* object = objects.current();
        // Only objects of exactly this type are handled here; those of a sub-type are reached by
        // the recursive call on its redefinition.
        if (object->type_name != owner_type->name)
            continue;
        if (TLM0_INTERFACE* content = object->interfaces.find(name)) {
            // The mark is set before the error test, so the content that stops the walk is marked
            // too, while the objects after it are not.
            content->role |= ROLE_ACTION_MODIFIED;
            if (content->error_count != 0)
                return 1;
        }
    }
    return 0;
}

TLM1_INTERFACE* TLM1_INTERFACE_TAB::find(uint32_t name_id) const
{
    // Hashing and comparison read only the name, so a probe with nothing else filled in finds the
    // stored definition.
    static TLM1_INTERFACE probe;
    probe.name = name_id;
    return HTABLE<TLM1_INTERFACE>::find(&probe);
}
