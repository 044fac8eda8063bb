/*
 * Fills, merges and writes out one variable of a knowledge-base item. Setters keep the newest
 * declaration even when it clashes with a held one, and add what the message catalogue's report
 * returns to the variable's error count. A value passes through stages held side by side as
 * expression nodes (read, verified, resolved, 0 meaning none), so a new source value clears the
 * later ones. Reliability data likewise has a declared and an instantiated copy, and the kind must
 * be set to failure before either is accepted. The XML and text writers choose the stage and copy
 * to show from their selection or mode.
 */
#include "level1/kb/tlm1_variable.h"

#include <ostream>
#include <string>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/kb_tables.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/variable_messages.h"
#include "level1/text/display_text.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// Gives the first non-zero node in order of preference, or 0 when there is none: (0, 7, 5) gives
// 7.
uint32_t first_set(uint32_t a, uint32_t b, uint32_t c) { return a != 0 ? a : b != 0 ? b : c; }

const char* element_tag(VARIABLE_KIND kind)
{
    switch (kind) {
    case VARIABLE_CONSTANT:
        return "CONSTANT";
    case VARIABLE_EFFECT:
        return "EFFECT";
    case VARIABLE_FAILURE:
        return "FAILURE";
    // Attributes and variables whose kind is not yet set share this tag.
    default:
        return "ATTRIBUT";
    }
}

} // namespace

TLM1_VARIABLE::TLM1_VARIABLE(const FILE_READ_ELT& position, uint32_t name_id, VARIABLE_KIND variable_kind)
    : FILE_READ_ELT(position), TLM1_ED_CHARACTERISTIC(name_id), kind(variable_kind)
{
}

uint32_t TLM1_VARIABLE::set_var_type(VARIABLE_KIND new_kind, const SYMBOL_TAB& names)
{
    // The first kind given is accepted silently, as is a repeat of the held one; only a change is
    // reported, and the new kind then still replaces the old.
    if (kind != VARIABLE_NO_KIND && new_kind != kind)
        error_count += main_catalogue.report(msg::SCAN_var_type_defined_twice, names.text(name));
    kind = new_kind;
    return error_count;
}

uint32_t TLM1_VARIABLE::set_domain(uint32_t code, const SYMBOL_TAB& names)
{
    // Code 0 clears the domain without a report, and the next code is then taken as a first
    // definition.
    if (domain_code != 0 && code != 0 && code != domain_code)
        error_count += main_catalogue.report(msg::SCAN_domain_defined_twice, names.text(name));
    domain_code = code;
    return error_count;
}

uint32_t TLM1_VARIABLE::set_enumerated_domain(uint32_t code, const SYMBOL_TAB& names,
                                              const TLM_DOMAIN_TAB& domains)
{
    // Without a value list for the code, the duplicate check is skipped and only the domain is
    // set.
    if (const BLOCTAB<uint32_t>* values = domains.values(code)) {
        for (uint32_t i = 1; i <= values->nb_cur(); ++i) {
            for (uint32_t j = i + 1; j <= values->nb_cur(); ++j) {
                if (*values->element(j) == *values->element(i)) {
                    error_count += main_catalogue.report(msg::SCAN_name_used_twice_error,
                                                         names.text(*values->element(i)));
                    // Stopping at the first later match gives one report per value that has a twin
                    // further on: A, A, A gives two reports, not three. Duplicates do not prevent
                    // the domain from being set below.
                    break;
                }
            }
        }
    }
    return set_domain(code, names);
}

uint32_t TLM1_VARIABLE::set_value(const FILE_READ_ELT& position, uint32_t node, const SYMBOL_TAB& names)
{
    if (value.read != 0 && node != value.read)
        error_count += main_catalogue.report(msg::SCAN_value_defined_twice, names.text(name));
    // The verified and resolved nodes were derived from the previous source, so they are dropped,
    // even when the same node is given again.
    value = {node, 0, 0};
    value_position = position;
    return error_count;
}

uint32_t TLM1_VARIABLE::set_configured_value(const FILE_READ_ELT& position, uint32_t node)
{
    // Only the resolved stage changes: the declared source stays available to the writers, and the
    // flag makes write_text show the value even on an inherited variable of an object.
    value.resolved = node;
    value_position = position;
    flags |= VARIABLE_CONFIGURED;
    return 0;
}

uint32_t TLM1_VARIABLE::set_reinitialised(bool reinitialised)
{
    // Stores an explicit false as distinct from "not given", because merge lets only a given
    // setting override the held one.
    reinitialisation = reinitialised ? REINIT_TRUE : REINIT_FALSE;
    return error_count;
}

uint32_t TLM1_VARIABLE::set_fiab_data(const TLM_FIAB_DATA& data)
{
    if (kind != VARIABLE_FAILURE) {
        error_count += main_catalogue.report(msg::SCAN_fiab_data_only_on_failures);
        return error_count;
    }
    if (fiab_data_)
        error_count += main_catalogue.report(msg::SCAN_fiab_data_defined_twice);
    // Second data replace the first entirely after the report; they are not merged with them.
    fiab_data_.emplace(data);
    return error_count;
}

uint32_t TLM1_VARIABLE::set_instantiated_fiab_data(const TLM_FIAB_DATA* data)
{
    // Dropped before any check, so null simply clears the copy, and a variable of another kind
    // ends up with none.
    instantiated_fiab_data_.reset();
    if (data == nullptr)
        return error_count;
    if (kind != VARIABLE_FAILURE)
        error_count += main_catalogue.report(msg::SCAN_fiab_data_only_on_failures);
    else
        instantiated_fiab_data_.emplace(*data);
    return error_count;
}

// The other's characteristics, position, state and flags; its domain,
// reinitialisation and source value where given (a new source value drops the
// later stages); its reliability data merged into this variable's own, which
// then needs a new instantiated copy, or copied when this one has none.
void TLM1_VARIABLE::merge(const TLM1_VARIABLE& other)
{
    // Merging with itself would not be neutral: it would clear the verified and resolved values
    // and drop the instantiated reliability data.
    if (&other == this)
        return;
    TLM1_ED_CHARACTERISTIC::merge(other);
    static_cast<FILE_READ_ELT&>(*this) = other;
    state = other.state;
    flags = other.flags;
    // A domain code of 0 means not given: a held domain 4 survives a redefinition with 0, but is
    // replaced by one with 6.
    if (other.domain_code != 0)
        domain_code = other.domain_code;
    if (other.reinitialisation != REINIT_NOT_GIVEN)
        reinitialisation = other.reinitialisation;
    if (other.value.read != 0) {
        value = {other.value.read, 0, 0};
        value_position = other.value_position;
    }
    if (!other.fiab_data_)
        return;
    if (fiab_data_) {
        // The instantiated copy reflects the data before the merge, and the writers prefer it, so
        // keeping it would hide the merged data.
        instantiated_fiab_data_.reset();
        fiab_data_->merge(*other.fiab_data_, false);
    } else {
        fiab_data_ = other.fiab_data_;
    }
}

uint32_t TLM1_VARIABLE::overload_by_object(const TLM1_VARIABLE& other, const SYMBOL_TAB& names)
{
    // Starts afresh so that the result concerns this overload, not earlier declarations.
    error_count = 0;
    // Must precede the merge, which overwrites the held code and would make the two always agree.
    // Codes are compared for equality, so giving a domain where none was held is reported too. The
    // merge takes place even after a report.
    if (other.domain_code != 0 && other.domain_code != domain_code)
        error_count += main_catalogue.report(msg::VER_variable_overload_forbidden, names.text(name));
    merge(other);
    return error_count;
}

uint32_t TLM1_VARIABLE::constant_kind() const
{
    // 0 for a variable that is not a constant, 2 for a constant whose role is exactly design, 1
    // for any other constant.
    if (kind != VARIABLE_CONSTANT)
        return 0;
    return role == ROLE_DESIGN ? 2 : 1;
}

// ---------------------------------------------------------------- XML

void TLM1_VARIABLE::write_xml(XML_NODE* parent, const TLM1_ENVIRONMENT_TABLES& tables,
                              uint32_t selection) const
{
    // Names and expressions are indispensable, so nothing is added without them; the domain table
    // is optional and only its part is left out.
    if (tables.names == nullptr || tables.expressions == nullptr)
        return;
    const SYMBOL_TAB& names = *tables.names;
    const TLM1_EXPRESSION_TAB& table = *tables.expressions;
    XML_NODE* element = parent->add_child(element_tag(kind));
    if (name != 0)
        element->add_child("NAME", names.text(name));
    if ((selection & XML_EDITION) != 0 && edition != 0)
        element->add_child("EDITION", edition_keyword(edition, LANGUAGE_FRENCH));
    if ((selection & XML_ROLE) != 0 && role != 0)
        element->add_child("ROLE", role_keyword(role, LANGUAGE_FRENCH));
    if ((selection & XML_LABEL) != 0 && label != 0)
        element->add_child("LABEL", names.text(label));
    if ((selection & XML_VARIABLE_DOMAIN) != 0 && tables.domains != nullptr &&
        (kind == VARIABLE_ATTRIBUTE || kind == VARIABLE_CONSTANT))
        tables.domains->write_xml(domain_code, element, names);
    if ((selection & XML_VARIABLE_REINIT) != 0 && kind == VARIABLE_ATTRIBUTE)
        element->add_child_bool("REINIT", reinitialisation == REINIT_TRUE);
    if (kind != VARIABLE_EFFECT && (value.read != 0 || value.resolved != 0)) {
        // With read 5, verified 0 and resolved 9, the instantiated selection alone writes 9.
        // Adding the study selection brings DEFAULT back to 5, since DO_VAL then carries the
        // latest value. The verified selection alone writes no DEFAULT, as it does not fall back
        // to the source.
        uint32_t chosen = value.read;
        if ((selection & XML_INSTANTIATED_VALUE) != 0 && (selection & XML_STUDY_VALUE) == 0)
            chosen = first_set(value.resolved, value.verified, value.read);
        else if ((selection & XML_VERIFIED_VALUE) != 0)
            chosen = value.verified;
        if (chosen != 0)
            element->add_child("DEFAULT", expression_source_text(table, chosen, names).c_str());
        if ((selection & XML_STUDY_VALUE) != 0 && study_value() && (role & ROLE_TEMPORARY) == 0)
            element->add_child("DO_VAL", expression_source_text(table, value.latest(), names).c_str());
    }
    if (const TLM_FIAB_DATA* data =
            instantiated_fiab_data_ ? instantiated_fiab_data_.get() : fiab_data_.get())
        data->write_xml(element, names, table, selection);
    // An element holding nothing beyond its name carries no information and is removed. It is
    // still the parent's last child, which is why the child count serves as its index. It stays
    // only when the reliability-model selection is on and no selection bit from 12 upwards is set.
    const bool only_name = element->nb_children() == (name != 0 ? 1u : 0u);
    const bool keep_bare = (selection & XML_FIAB_MODELS) != 0 && (selection >> 12) == 0;
    if (only_name && !keep_bare)
        parent->remove_child(parent->nb_children());
}

// ---------------------------------------------------------------- text

void TLM1_VARIABLE::write_text(std::ostream& out, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& table,
                               const TLM_DOMAIN_TAB& domains, uint32_t, bool object_mode, bool type_mode,
                               const TLM1_ENVIRONMENT_TABLES* instance_tables) const
{
    static const char* const indent = "\t\t";
    static const char* const P = "\n\t\t";
    const bool failure_or_effect = kind == VARIABLE_FAILURE || kind == VARIABLE_EFFECT;
    // Origin 0 marks the item's own definition; in object mode an inherited variable writes only
    // what was given for that object or study.
    const bool own = origin == 0;

    out << "\t  " << expand_nm(name, names);
    if (label != 0 && (!object_mode || own))
        write_label(indent, out, names);
    if (!object_mode || own) {
        // Failures and effects show their domain only when neither mode is on.
        const bool skip = failure_or_effect && (type_mode || object_mode);
        if (!skip)
            out << P << display_word(msg::INST_domain_keyword) << ' '
                << domains.domain_text(domain_code, &names);
    }
    if (type_mode)
        write_edition_and_role(out, indent, edition, role);
    const bool value_set = value.read != 0 || value.verified != 0 || value.resolved != 0;
    const bool given_here = (flags & (VARIABLE_STUDY_VALUE | VARIABLE_CONFIGURED)) != 0;
    // Hides an inherited value that the object did not change, and any effect value in a
    // declaration.
    const bool hidden =
        (object_mode && !own && !given_here) || (kind == VARIABLE_EFFECT && (object_mode || type_mode));
    if (value_set && !hidden) {
        out << P;
        if (reinitialisation == REINIT_TRUE)
            out << display_word(msg::INST_reinitialisation_keyword);
        else if (type_mode)
            out << display_word(msg::INST_op_name_default_or_init_value);
        else
            out << display_word(msg::INST_op_init_value_keyword);
        out << ' ';
        // Declarations show the verified node, else the source, never the resolved one; other
        // cases show the latest stage.
        const bool declared = type_mode || (object_mode && !given_here);
        const uint32_t shown = declared ? first_set(value.verified, value.read, 0) : value.latest();
        table.node(shown).print(out, &names, true);
    }
    if (kind == VARIABLE_FAILURE) {
        // Declarations (types and objects) write the data as a declaration; an
        // instantiated failure writes its model.  An inherited failure of an
        // object writes only data given for the study.
        const TLM0_FIAB_DATA* instantiated = instantiated_fiab_data_.get();
        if (object_mode && !own && (instantiated == nullptr || instantiated->modified == 0)) {
            // This early exit has to end the declaration itself, like the last line of the
            // function.
            out << ";\n";
            return;
        }
        if (type_mode) {
            if (fiab_data_)
                fiab_data_->write_text(out, names, table);
        } else if (object_mode) {
            if (const TLM_FIAB_DATA* data = instantiated != nullptr ? instantiated : fiab_data_.get())
                data->write_text(out, names, table);
        } else if (instantiated != nullptr) {
            // Writing through the model needs both the models and the expressions of the instance;
            // otherwise the data write themselves from the expression table passed in.
            if (instance_tables != nullptr && instance_tables->fiab_models != nullptr &&
                instance_tables->expressions != nullptr)
                write_instantiated_fiab_data(out, *instantiated, name, names, *instance_tables->expressions,
                                             domains, *instance_tables->fiab_models);
            else
                instantiated->write_instantiated_text(out, name, names, table);
        }
    }
    out << ";\n";
}

TLM1_VARIABLE* TLM1_VARIABLE_TAB::find(uint32_t name_id) const
{
    // The lookup goes by name, so the probe needs no other field filled; being static, it is built
    // once rather than at each call.
    static TLM1_VARIABLE probe;
    probe.name = name_id;
    return HTABLE<TLM1_VARIABLE>::find(&probe);
}
