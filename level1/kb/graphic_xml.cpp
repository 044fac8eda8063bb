// What the readers and checks of the graphic descriptions share (tag
// matching, positions), and the additions of variants and connection points
// to a type.  The readers themselves are level1/io/graphic_xml_reader.cpp.
#include "level1/kb/graphic_xml.h"

#include "level1/kb/graphic_messages.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_type.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_names.h"
#include "support/xml/xml_node.h"

namespace {

// Reports a member named like a held one: (name, file, line of the held one).
uint32_t report_held_member(MESSAGE_NAME key, const GR_TYPE_MEMBER& member, const GR_TYPE_MEMBER& held,
                            const SYMBOL_TAB& names)
{
    // The cast gives the %d of the message the int it expects. The position printed is that of the
    // member already held, not of the newcomer.
    return main_catalogue.report(MESSAGE_KEY(key), names.text(member.name), names.text(held.file),
                                 static_cast<int>(held.line));
}

} // namespace

bool gr_has_text(const XML_NODE& element)
{
    const char* text = element.value(false);
    return text != nullptr && *text != '\0';
}

bool gr_tagged(const XML_NODE& element, const char* literal, MESSAGE_NAME key)
{
    // The literal tag is accepted whatever the current language, so a document using it reads the
    // same after a change of language.
    return element.has_name(literal) || element.has_name(keyword_catalogue.text(MESSAGE_KEY(key)));
}

const XML_NODE* gr_child(const XML_NODE& parent, const char* literal, MESSAGE_NAME key)
{
    // Children count from 1. The first match wins, and later children with the same tag are
    // ignored.
    for (uint32_t i = 1; i <= parent.nb_children(); ++i)
        if (gr_tagged(*parent.child(i), literal, key))
            return parent.child(i);
    return nullptr;
}

uint32_t gr_child_name(const XML_NODE& parent, const char* literal, MESSAGE_NAME key, SYMBOL_TAB& names)
{
    const XML_NODE* child = gr_child(parent, literal, key);
    // The text is tested before interning, so an empty element gives 0 and adds no name to the
    // table.
    return child != nullptr && gr_has_text(*child) ? names.intern(child->value()) : 0;
}

FILE_READ_ELT gr_position(const XML_NODE& element, SYMBOL_TAB& names)
{
    const GLOBAL_NAME position = GLOBAL_NAME::rekey(element, names);
    return FILE_READ_ELT(position.name(), position.value());
}

// ---------------------------------------------------------------- additions to a type

uint32_t TLM1_TYPE::add_gr_variant(GR_VARIANT variant, const SYMBOL_TAB& names)
{
    // Set on the by-value copy before it is stored, because inherit later looks for this owner
    // among the descendants of the source type.
    variant.owner = name;
    // Variants with name 0 are not compared, so a type may hold several of them.
    const GR_VARIANT* held = variant.name != 0 ? gr_member_named(gr_variants, variant.name) : nullptr;
    // The first definition stays and the newcomer is dropped; the error is counted in the type,
    // whose running total is returned.
    if (held != nullptr)
        error_count += report_held_member(msg::SCAN_gr_variant_name_used_twice, variant, *held, names);
    else
        gr_variants.add(variant);
    return error_count;
}

uint32_t TLM1_TYPE::add_connection_point(GR_CONNECTION_POINT point, const SYMBOL_TAB& names)
{
    point.owner = name;
    // Unlike variants, points are compared even with name 0, so a second point without a name is
    // reported as a duplicate and not added.
    if (const GR_CONNECTION_POINT* held = gr_member_named(connection_points, point.name))
        error_count += report_held_member(msg::SCAN_gr_cnx_pt_name_used_twice, point, *held, names);
    else
        connection_points.add(point);
    return error_count;
}
