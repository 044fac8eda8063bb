// Variables: the named slots of types, objects and reliability models.
//
// A variable is an attribute, a constant, an effect or a failure, with a value
// domain (level1/kb/tlm_domain_tab.h), a value expression kept in its three
// stages (as read, as verified, as instantiated or configured), its
// characteristics, and, for failures, reliability data: the declared data
// and the instantiated copy that verification makes.  A variable owns both
// records: copies and assignments duplicate them.  Variables are stored by
// value in the TLM1_VARIABLE_TAB of their owner, keyed by name id.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/kb/deferred_expression.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/file_read_elt.h"
#include "level1/kb/owned_copy.h"
#include "level1/kb/tlm1_characteristic.h"
#include "level1/kb/xml_flags.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
struct TLM1_ENVIRONMENT_TABLES;
class TLM1_EXPRESSION_TAB;
class TLM_DOMAIN_TAB;
class XML_NODE;

// Kinds of variables.
enum VARIABLE_KIND : uint32_t {
    VARIABLE_NO_KIND = 0, // a request that keeps the kind
    VARIABLE_CONSTANT = 1,
    VARIABLE_KEYWORDLESS = 2, // no keyword of its own; level 0 takes it as a constant
    VARIABLE_EFFECT = 3,
    VARIABLE_ATTRIBUTE = 4,
    VARIABLE_FAILURE = 5,
};

// Flags of a variable.
enum : uint32_t {
    VARIABLE_STUDY_VALUE = 1,     // value given for the study (written as DO_VAL)
    VARIABLE_CONFIGURED = 2,      // value set by a configuration
    VARIABLE_NOT_EVALUATED = 4,   // level-1 value not used for evaluation
    VARIABLE_VALUE_ELSEWHERE = 8, // value supplied elsewhere: a constant without value is no error
};

// States of a variable.
enum : int32_t {
    VARIABLE_DECLARED = 0,
    VARIABLE_VERIFIED_WITH_ERRORS = 1,
    VARIABLE_VERIFIED = 2,
    VARIABLE_INSTANTIATED = 3,
};

// Reinitialisation.
enum : uint32_t {
    REINIT_NOT_GIVEN = 0,
    REINIT_TRUE = 1,
    REINIT_FALSE = 2,
};

class TLM1_VARIABLE : public FILE_READ_ELT, public TLM1_ED_CHARACTERISTIC {
public:
    // The table's probe: no name, no kind.
    TLM1_VARIABLE() = default;
    // A declared variable: every other field 0, level-0 index -1.
    TLM1_VARIABLE(const FILE_READ_ELT& position, uint32_t name_id, VARIABLE_KIND variable_kind);
    // Copies and assignments take every field, the reliability data as copies.
    TLM1_VARIABLE(const TLM1_VARIABLE&) = default;
    TLM1_VARIABLE(TLM1_VARIABLE&&) noexcept = default;
    TLM1_VARIABLE& operator=(const TLM1_VARIABLE&) = default;
    TLM1_VARIABLE& operator=(TLM1_VARIABLE&&) noexcept = default;
    ~TLM1_VARIABLE() = default;

    // Setters of the parser actions and requests.  A part given again
    // differently is reported and counted, and the new part is stored.  Each
    // returns the error count.
    uint32_t set_var_type(VARIABLE_KIND new_kind, const SYMBOL_TAB& names);
    uint32_t set_domain(uint32_t code, const SYMBOL_TAB& names);
    // Reports every symbol that occurs again later in the enumerated domain's
    // list (SCAN_name_used_twice_error), then sets the domain.
    uint32_t set_enumerated_domain(uint32_t code, const SYMBOL_TAB& names, const TLM_DOMAIN_TAB& domains);
    // The source value and its position; the verified and instantiated values are cleared.
    uint32_t set_value(const FILE_READ_ELT& position, uint32_t node, const SYMBOL_TAB& names);
    // A configuration's value: the instantiated value and its position, flag 2 set.  Returns 0.
    uint32_t set_configured_value(const FILE_READ_ELT& position, uint32_t node);
    uint32_t set_reinitialised(bool reinitialised);
    // A copy of the data, on failures only (SCAN_fiab_data_only_on_failures,
    // nothing stored); second data is reported (SCAN_fiab_data_defined_twice)
    // and replaces the first.
    uint32_t set_fiab_data(const TLM_FIAB_DATA& data);
    // Drops the instantiated data; then, given data, stores an instantiated
    // copy of it on a failure, or reports SCAN_fiab_data_only_on_failures.
    uint32_t set_instantiated_fiab_data(const TLM_FIAB_DATA* data);

    // Redefinition in a sub-type or an object: see the source.
    void merge(const TLM1_VARIABLE& other);
    // An object's redefinition: a different domain is refused
    // (VER_variable_overload_forbidden) before the merge.  Returns the error count.
    uint32_t overload_by_object(const TLM1_VARIABLE& other, const SYMBOL_TAB& names);

    uint32_t source_line() const { return line; }
    bool study_value() const { return (flags & VARIABLE_STUDY_VALUE) != 0; }
    uint32_t domain() const { return domain_code; }
    // 0 for a non-constant, 2 for a design constant, 1 for any other constant.
    uint32_t constant_kind() const;
    const TLM_FIAB_DATA* fiab_data() const { return fiab_data_.get(); }
    TLM_FIAB_DATA* fiab_data() { return fiab_data_.get(); }
    const TLM0_FIAB_DATA* instantiated_fiab_data() const { return instantiated_fiab_data_.get(); }
    TLM0_FIAB_DATA* instantiated_fiab_data() { return instantiated_fiab_data_.get(); }
    // For the verification: drops data that says nothing, or makes the
    // instantiated copy of the data (which the variable must have) afresh.
    void drop_fiab_data() { fiab_data_.reset(); }
    TLM0_FIAB_DATA& make_instantiated_fiab_data() { return instantiated_fiab_data_.emplace(*fiab_data_); }

    // The element of the variable, appended to the parent with the parts the
    // flags select; the names, expressions and domains come from the environment.
    void write_xml(XML_NODE* parent, const TLM1_ENVIRONMENT_TABLES& tables, uint32_t flags) const;
    // The variable in level-1 text, ended by ";\n": as declared in a type
    // (type mode), as it stands in an object (object mode, the object named
    // by object_name) or as instantiated (neither mode).  As instantiated, a
    // failure whose chosen model is among the current reliability models of
    // the tables (when given) writes that model for itself, else a macro call.
    void write_text(std::ostream& out, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& table,
                    const TLM_DOMAIN_TAB& domains, uint32_t object_name, bool object_mode, bool type_mode,
                    const TLM1_ENVIRONMENT_TABLES* instance_tables = nullptr) const;

    int32_t state = VARIABLE_DECLARED;
    uint32_t flags = 0;
    VARIABLE_KIND kind = VARIABLE_NO_KIND;
    uint32_t domain_code = 0;
    FILE_READ_ELT value_position;
    DEFERRED_EXPRESSION value; // read: source, verified, resolved: instantiated or configured
    uint32_t reinitialisation = REINIT_NOT_GIVEN;
    int32_t level0_index = -1;

private:
    OWNED_COPY<TLM_FIAB_DATA> fiab_data_;
    OWNED_COPY<TLM0_FIAB_DATA> instantiated_fiab_data_;
};

inline uint32_t variable_name_code(const TLM1_VARIABLE* v) { return v->name; }
inline bool variable_name_equal(const TLM1_VARIABLE* a, const TLM1_VARIABLE* b) { return a->name == b->name; }

class TLM1_VARIABLE_TAB
    : public KEYED_HTABLE<TLM1_VARIABLE, HTABLE_KIND::variables, &variable_name_code, &variable_name_equal> {
public:
    // The variable of that name, null when none.
    TLM1_VARIABLE* find(uint32_t name_id) const;
};
