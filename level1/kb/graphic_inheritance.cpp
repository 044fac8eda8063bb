// The inheritance of graphic variants and connection points: a member that
// names the type it inherits from takes over the member of the same name of
// that type, which must be one of its owner's parents.  The checks of the
// graphic descriptions are the verification's (level1/check/graphic_verify.h).
#include "level1/kb/graphic_messages.h"
#include "level1/kb/graphic_xml.h"
#include "level1/kb/inheritance_messages.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_type.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

bool report(MESSAGE_NAME key, const char* text) { return main_catalogue.report(MESSAGE_KEY(key), text); }

// Takes over the member of the same name of the type it inherits from (take
// copies what passes); each report is counted in the member.
template <class T, class TAKE>
uint32_t inherit_member(T& member, MESSAGE_NAME context_key, BLOCTAB<T> TLM1_TYPE::*list,
                        const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names, TAKE take)
{
    const GR_CONTEXT context(member, names, context_key, names.text(member.name));
    if (member.inherits_from == 0)
        return member.error_count;
    const TLM1_TYPE* source = types.find(member.inherits_from);
    if (source == nullptr)
        member.error_count += report(msg::VER_type_not_defined, names.text(member.inherits_from));
    else if (!source->descendants.find(member.owner))
        member.error_count += main_catalogue.report(msg::VER_not_a_sub_type, names.text(member.owner),
                                                    names.text(source->name));
    else if (const T* held = gr_member_named(source->*list, member.name))
        take(*held);
    else
        member.error_count += main_catalogue.report(msg::VER_no_inherited_element, names.text(member.name),
                                                    names.text(source->name));
    return member.error_count;
}

} // namespace

uint32_t GR_VARIANT::inherit(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names)
{
    return inherit_member(*this, msg::VER_in_gr_variant_inheritance, &TLM1_TYPE::gr_variants, types, names,
                          [this](const GR_VARIANT& held) {
                              condition = held.condition;
                              visualisation = held.visualisation;
                          });
}

uint32_t GR_CONNECTION_POINT::inherit(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names)
{
    return inherit_member(*this, msg::VER_in_gr_cnx_pt_inheritance, &TLM1_TYPE::connection_points, types,
                          names, [this](const GR_CONNECTION_POINT& held) {
                              x = held.x;
                              y = held.y;
                              point_kind = held.point_kind;
                              accepted_connections = held.accepted_connections;
                          });
}
