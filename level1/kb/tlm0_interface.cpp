// Interface contents: the operations on the name list, the definition a
// content follows, XML and level-1 text.
#include "level1/kb/tlm0_interface.h"

#include <ostream>

#include "level1/kb/kb_tables.h"
#include "level1/kb/object_messages.h"
#include "level1/kb/tlm1_type.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

// The kind asked for is ignored and nothing is stored; each call adds its report to error_count,
// so the result is the running total and not just this call's.
uint32_t TLM0_INTERFACE::set_kind(uint32_t, const SYMBOL_TAB& names)
{
    error_count += main_catalogue.report(msg::SCAN_define_kind_not_allowed, names.text(name));
    return error_count;
}

uint32_t TLM0_INTERFACE::add_object(uint32_t object_name, const SYMBOL_TAB& names)
{
    // Unlike set_kind, a duplicate goes back to the caller only and leaves error_count as it was.
    // The list and the modified flag stay unchanged too.
    if (holds(object_name))
        return main_catalogue.report(msg::SCAN_object_defined_twice_in_interface, names.text(object_name),
                                     names.text(name));
    objects_.add(object_name);
    modified_ = 1;
    return 0;
}

uint32_t TLM0_INTERFACE::add_objects(const TLM_NAME_LIST& object_names, const SYMBOL_TAB& names)
{
    uint32_t result = 0;
    // Elements are numbered from 1, which leaves 0 free to mean "not listed" in index_of. A name
    // given twice in object_names is added once and reported once.
    for (uint32_t i = 1; i <= object_names.nb_cur(); ++i)
        result += add_object(*object_names.element(i), names);
    return result;
}

uint32_t TLM0_INTERFACE::remove_objects(const TLM_NAME_LIST& object_names)
{
    // A 0 among the names is skipped, as replace_name then gets two equal names.
    for (uint32_t i = 1; i <= object_names.nb_cur(); ++i)
        replace_name(*object_names.element(i), 0);
    return 0;
}

void TLM0_INTERFACE::replace_name(uint32_t old_name, uint32_t new_name)
{
    const uint32_t position = old_name != new_name ? objects_.index_of(old_name) : 0;
    if (position == 0)
        return;
    // With A B C D, replacing B by 0 or by D gives A D C: writing D over B would list it twice.
    // Replacing B by E gives A E C D, so only this case keeps the order.
    if (new_name == 0 || holds(new_name))
        objects_.remove(position); // the last name moves into the hole
    else
        *objects_.element(position) = new_name;
    modified_ = 1;
}

void TLM0_INTERFACE::assign_elements(const TLM0_INTERFACE* other)
{
    if (other != nullptr && other->objects_.nb_cur() != 0) {
        // The same names in another order count as equal: this list then keeps its own order and
        // its modified flag.
        if (objects_.same_elements(other->objects_))
            return;
        objects_ = other->objects_;
        modified_ = 1;
    } else if (objects_.nb_cur() != 0) {
        objects_.clear();
        modified_ = 1;
    }
}

// The lookup runs afresh on each call, first by type and then by interface name, so a changed
// origin or name takes effect at once.
TLM1_INTERFACE* TLM0_INTERFACE::find_definition(const TLM1_TYPE_TAB& types) const
{
    const TLM1_TYPE* type = types.find(origin);
    return type != nullptr ? type->interfaces.find(name) : nullptr;
}

void TLM0_INTERFACE::write_xml(XML_NODE* parent, const TLM1_ENVIRONMENT_TABLES& tables, uint32_t flags) const
{
    const SYMBOL_TAB& names = *tables.names;
    // Stays null when neither kind nor cardinality is asked for, even if the type does define the
    // interface; the content then writes its own element.
    const TLM1_INTERFACE* definition = nullptr;
    if ((flags & (XML_KIND | XML_CARDINALITY)) != 0 && tables.types != nullptr)
        definition = find_definition(*tables.types);
    XML_NODE* element;
    if (definition != nullptr) {
        definition->write_xml(parent, names, flags);
        // The definition's element is fetched back as the parent's last child, so that writer must
        // append it last for the OBJECT children to land in the right place.
        element = parent->child(parent->nb_children());
    } else {
        // Without a definition to describe it (its type or the interface is
        // missing), the content still writes its own element.
        element = parent->add_child("INTERFACE");
        write_xml_common(element, names, flags);
    }
    if ((flags & XML_INTERFACE_CONTENTS) != 0)
        for (uint32_t i = 1; i <= objects_.nb_cur(); ++i)
            element->add_child("OBJECT", names.text(*objects_.element(i)));
}

void TLM0_INTERFACE::write_text(std::ostream& out, const SYMBOL_TAB& names) const
{
    if (objects_.nb_cur() == 0)
        return;
    out << "\t  " << names.text(name);
    write_label("\t\t", out, names);
    out << "\n\t\t" << display_word(msg::INST_op_init_value_keyword) << ' ';
    for (uint32_t i = 1; i <= objects_.nb_cur(); ++i)
        out << (i > 1 ? " " : "") << names.text(*objects_.element(i));
    out << ";\n";
}

TLM0_INTERFACE* TLM0_INTERFACE_TAB::find(uint32_t name_id) const
{
    // Hashing and equality look at the name alone, so a probe with just its name set finds the
    // content. It is built once and renamed by each call.
    static TLM0_INTERFACE probe;
    probe.name = name_id;
    return HTABLE<TLM0_INTERFACE>::find(&probe);
}
