// The readers of the graphic descriptions of the companion document: a
// type's palette presence, graphic kind, variants and connection points with
// the connections they accept, and the workbench's filters and processing
// models.  Tags are read in their fixed spelling or as the keyword of the
// current language (level1/kb/graphic_xml.h).
#include <unordered_set>

#include "level1/expr/tlm1_expression.h"
#include "level1/io/graphic_xml_reader.h"
#include "level1/kb/graphic_messages.h"
#include "level1/kb/graphic_rules.h"
#include "level1/kb/graphic_xml.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_type.h"
#include "level1/parse/expression_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_names.h"
#include "support/xml/xml_node.h"

namespace {

// Appends names to a list, each once: a repeat is warned of and left out.
// The names held are looked up in a set, so that a long list reads in linear time.
class NAME_LIST_FILLER {
public:
    // Names already in the list count as held from the start, so a new filler on a partly filled
    // list still catches a repeat of an earlier name.
    NAME_LIST_FILLER(BLOCTAB<uint32_t>& list, const SYMBOL_TAB& names) : list_(list), names_(names)
    {
        for (uint32_t i = 1; i <= list.nb_cur(); ++i)
            held_.insert(*list.element(i));
    }

    // False when a repeat was reported as an error.
    bool append(uint32_t name)
    {
        // The insertion is both the test and the record: its second member is false when the name
        // was held already. The catalogue's answer is negated, so a repeat that only warns still
        // returns true while the name stays out of the list.
        if (!held_.insert(name).second)
            return !main_catalogue.report(msg::SCAN_name_used_twice_warning, names_.text(name));
        list_.add(name);
        return true;
    }

private:
    // Both are references, so the list and the name table must outlive the filler. Names added to
    // the list by other means after construction are unknown to the set.
    BLOCTAB<uint32_t>& list_;
    const SYMBOL_TAB& names_;
    std::unordered_set<uint32_t> held_;
};

// The texts of the children of each child so tagged, but those tagged
// MODIFIABLE and those without text, appended once to the list.  False when a
// repeat was reported as an error.
bool read_name_values(const XML_NODE& element, const char* literal, MESSAGE_NAME key, BLOCTAB<uint32_t>& list,
                      SYMBOL_TAB& names)
{
    bool ok = true;
    // A single filler serves all the matching groups, so a name given in two different groups of
    // the element is caught as a repeat too.
    NAME_LIST_FILLER filler(list, names);
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& group = *element.child(i);
        if (!gr_tagged(group, literal, key))
            continue;
        for (uint32_t j = 1; j <= group.nb_children(); ++j) {
            const XML_NODE& value = *group.child(j);
            // The order of the tests matters: a child without text or tagged MODIFIABLE stops
            // here, before its value is interned or appended. After a failed append the loop goes
            // on, so later values are still read.
            if (gr_has_text(value) && !gr_tagged(value, "MODIFIABLE", msg::GR_modifiable_value_keyword) &&
                !filler.append(names.intern(value.value())))
                ok = false;
        }
    }
    return ok;
}

} // namespace

// ---------------------------------------------------------------- a type's description

bool read_graphic_description(const XML_NODE& element, TLM1_TYPE& type, SYMBOL_TAB& names,
                              TLM1_EXPRESSION_TAB& expressions)
{
    bool ok = true;
    const XML_NODE* palette = gr_child(element, "PRESENCE_PALETTE", msg::GR_viewable_keyword);
    const XML_NODE* node = gr_child(element, "NOEUD", msg::GR_node_keyword);
    const XML_NODE* link = gr_child(element, "LIEN", msg::GR_link_keyword);
    // Presence is only ever switched on here; a missing element or another value leaves the field
    // of the type as it was.
    if (palette != nullptr && boolean_code(palette->value()) == 1)
        type.palette_presence = 1;
    const XML_NODE* description = nullptr;
    if (node != nullptr) {
        type.set_gr_kind(GR_KIND_NODE, names);
        description = node;
    }
    // The link is handled after the node, so when both children exist the link's kind is set last
    // and only the link's children are walked below.
    if (link != nullptr) {
        type.set_gr_kind(GR_KIND_LINK, names);
        description = link;
    }
    // Without a node or a link there are no variants or points to read, and a palette presence set
    // above still stands.
    if (description == nullptr)
        return ok;
    for (uint32_t i = 1; i <= description->nb_children(); ++i) {
        const XML_NODE& child = *description->child(i);
        // An add fails when it counts an error: errors counted before it stay the type's own.
        const uint32_t errors_before = type.error_count;
        // The variant is added only if its reading succeeded, since the second half of the test is
        // skipped otherwise. Either failure makes the result false, and the walk continues with
        // the next child.
        if (gr_tagged(child, "VARIANTE_GRAPHIQUE", msg::GR_graphic_variant_keyword)) {
            GR_VARIANT variant;
            if (!read_xml(child, variant, names, expressions) ||
                type.add_gr_variant(variant, names) != errors_before)
                ok = false;
            continue;
        }
        // The kind has to be set before the point is read, because the default name depends on it.
        // For example POINT_DEPART under a lone LIEN gives GR_POINT_START, while under a lone
        // NOEUD it gives GR_POINT_OTHER, which gets no default name.
        GR_CONNECTION_POINT point;
        if (gr_tagged(child, "POINT_DEPART", msg::GR_starting_point_keyword))
            point.point_kind = link != nullptr ? GR_POINT_START : GR_POINT_OTHER;
        else if (gr_tagged(child, "POINT_ARRIVEE", msg::GR_target_point_keyword))
            point.point_kind = link != nullptr ? GR_POINT_TARGET : GR_POINT_OTHER;
        else if (gr_tagged(child, "POINT_CONNEXION", msg::GR_connection_point_keyword))
            point.point_kind = node != nullptr ? GR_POINT_NODE : GR_POINT_OTHER;
        else
            continue;
        // As for variants, a point with reading errors never reaches the type.
        if (!read_xml(child, point, names) || type.add_connection_point(point, names) != errors_before)
            ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------- records

bool read_xml(const XML_NODE& element, GR_VARIANT& variant, SYMBOL_TAB& names,
              TLM1_EXPRESSION_TAB& expressions)
{
    // The assignment goes through the base part alone, so it sets the position and leaves the
    // fields declared by the variant itself untouched.
    static_cast<FILE_READ_ELT&>(variant) = gr_position(element, names);
    variant.name = gr_child_name(element, "NOM", msg::TLM1_name_keyword, names);
    variant.visualisation = gr_child_name(element, "VISUALISATION", msg::GR_visualisation_keyword, names);
    variant.inherits_from =
        gr_child_name(element, "HERITE_DU_TYPE", msg::GR_inherits_from_class_keyword, names);
    // The context takes the position of the condition element, not of the variant, and names the
    // variant; the name must therefore be read before this step.
    if (const XML_NODE* text = gr_child(element, "CONDITION", msg::TLM1_condition_keyword)) {
        const GR_CONTEXT context(gr_position(*text, names), names, msg::ALL_in_the_gr_var,
                                 names.text(variant.name));
        // An empty condition element is no error: the variant just keeps the condition it had.
        if (gr_has_text(*text)) {
            // A text that cannot be parsed counts one error on the variant, which makes the result
            // false and keeps the caller from adding it.
            const TLM1_EXPRESSION parsed =
                parse_expression_node(expressions, text->value(), &names, TEXT_TERM);
            if (parsed)
                variant.condition = parsed.index();
            else
                ++variant.error_count;
        }
    }
    return variant.error_count == 0;
}

bool read_xml(const XML_NODE& element, GR_CONNECTION_POINT& point, SYMBOL_TAB& names)
{
    static_cast<FILE_READ_ELT&>(point) = gr_position(element, names);
    const GR_CONTEXT context(point, names, msg::ALL_in_the_xml_node, element.name());
    point.name = gr_child_name(element, "NOM", msg::TLM1_name_keyword, names);
    // Only the two ends of a link get a name by default; another point without one keeps 0. The
    // default is the keyword of the current language, so the interned name changes with the
    // language the document is read in.
    if (point.name == 0 && (point.point_kind == GR_POINT_START || point.point_kind == GR_POINT_TARGET))
        point.name = names.intern(keyword_catalogue.text(MESSAGE_KEY(
            point.point_kind == GR_POINT_START ? msg::GR_starting_keyword : msg::GR_target_keyword)));
    point.inherits_from =
        gr_child_name(element, "HERITE_DU_TYPE", msg::GR_inherits_from_class_keyword, names);
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& child = *element.child(i);
        if (!gr_tagged(child, "CONNEXION_ACCEPTEE", msg::GR_accepted_connection_keyword))
            continue;
        ACCEPTED_CONNECTION connection;
        if (!read_xml(child, connection, names))
            ++point.error_count;
        // Once an error is counted no further connection is kept, though the rest are still read
        // so that their own repeats get reported. With three connections of which the second
        // fails, the list holds just the first, and the false result makes
        // read_graphic_description drop the whole point.
        if (point.error_count == 0)
            point.accepted_connections.add(connection);
    }
    return point.error_count == 0;
}

bool read_xml(const XML_NODE& element, ACCEPTED_CONNECTION& connection, SYMBOL_TAB& names)
{
    bool ok = true;
    static_cast<FILE_READ_ELT&>(connection) = gr_position(element, names);
    connection.name = gr_child_name(element, "NOM", msg::TLM1_name_keyword, names);
    connection.point_class =
        gr_child_name(element, "TYPE_POINT_CONNEXION", msg::GR_connection_point_class_keyword, names);
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& rule = *element.child(i);
        // The kind found from the tag is also the index into the fill rules, so a child of no
        // known kind must be passed over before the list is picked.
        const uint8_t kind = graphic_rule_kind(rule.name());
        if (kind == GR_RULE_NONE)
            continue;
        // The filler is rebuilt for each rule element but starts from the names in the list. Two
        // elements of one kind therefore add to the same list: A and B, then B and C, give A, B, C
        // and one report for B.
        NAME_LIST_FILLER filler(connection.fill_rules[kind], names);
        // Each child of a rule counts as an interface name, whatever its own tag is.
        for (uint32_t j = 1; j <= rule.nb_children(); ++j)
            if (!filler.append(names.intern(rule.child(j)->value())))
                ok = false;
    }
    return ok;
}

bool read_xml(const XML_NODE& element, GR_FILTER& filter, SYMBOL_TAB& names)
{
    bool ok = true;
    static_cast<FILE_READ_ELT&>(filter) = gr_position(element, names);
    const GR_CONTEXT context(filter, names, msg::ALL_in_the_xml_node, element.name());
    filter.name = gr_child_name(element, "NOM_FILTRE", msg::GR_filter_name_keyword, names);
    // The filler is made once, outside the loop, because the type names are separate children of
    // the filter and share one check for repeats.
    NAME_LIST_FILLER filler(filter.type_names, names);
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& child = *element.child(i);
        if (gr_tagged(child, "NOM_TYPE_FILTRE", msg::GR_filter_class_name_keyword) &&
            !filler.append(names.intern(child.value())))
            ok = false;
    }
    return ok;
}

bool read_xml(const XML_NODE& element, GR_PROCESSING_MODEL& model, SYMBOL_TAB& names)
{
    static_cast<FILE_READ_ELT&>(model) = gr_position(element, names);
    const GR_CONTEXT context(model, names, msg::ALL_in_the_xml_node, element.name());
    model.name = gr_child_name(element, "NOM", msg::TLM1_name_keyword, names);
    // The two results are kept apart and joined at the end. Calling both readers in one "and"
    // expression would skip the rule groups, and their messages, whenever a display mode had
    // failed.
    const bool modes_ok = read_name_values(element, "VISUALISATIONS_AUTORISEES",
                                           msg::GR_allowed_display_modes_keyword, model.display_modes, names);
    const bool groups_ok =
        read_name_values(element, "GROUPES_REGLES_TRAITEMENT", msg::GR_processing_rules_groups_keyword,
                         model.rule_groups, names);
    return modes_ok && groups_ok;
}
