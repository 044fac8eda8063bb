// Interfaces: the named links from an object to a set of other objects.
//
// TLM_INTER carries what interface definitions (held by types) and interface
// contents (held by objects) share: the source position, the name and the
// characteristics.  TLM1_INTERFACE, the definition, adds the type the linked
// objects must have (its kind, the GENRE facet) and how many there may be
// (its cardinality).  A definition is stored by value in its type's
// TLM1_INTERFACE_TAB, keyed by its name id.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/kb/file_read_elt.h"
#include "level1/kb/tlm1_characteristic.h"
#include "level1/kb/xml_flags.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
struct TLM1_ENVIRONMENT_TABLES;
class XML_NODE;

// Role bit of an interface (definition or content) that an interface action modifies.
enum : uint8_t { ROLE_ACTION_MODIFIED = 0x40 };

class TLM_INTER : public FILE_READ_ELT, public TLM1_ED_CHARACTERISTIC {
public:
    TLM_INTER() = default;
    TLM_INTER(const FILE_READ_ELT& position, uint32_t name_id)
        : FILE_READ_ELT(position), TLM1_ED_CHARACTERISTIC(name_id)
    {
    }
    virtual ~TLM_INTER() = default;

    // The GENRE facet: nothing here; returns the error count.
    virtual uint32_t set_kind(uint32_t kind_name, const SYMBOL_TAB& names);
    // The CARDINAL facet: nothing here; returns the error count.
    virtual uint32_t set_cardinality(int32_t min, int32_t max, const SYMBOL_TAB& names);

    // NAME (when set), LABEL (flag 32, when set), ROLE (flag 16, when set:
    // the French keyword of its low four bits).
    void write_xml_common(XML_NODE* element, const SYMBOL_TAB& names, uint32_t flags) const;
};

class TLM1_INTERFACE : public TLM_INTER {
public:
    static constexpr int32_t NOT_GIVEN = -1; // lower bound not given
    static constexpr int32_t INFINITE = -1;  // upper bound INFINI (also when not given)

    // The table's probe: position 0, name 0.
    TLM1_INTERFACE() = default;
    TLM1_INTERFACE(const FILE_READ_ELT& position, uint32_t name_id) : TLM_INTER(position, name_id) {}

    // A kind given again (and not 0) is reported (SCAN_kind_defined_twice) and
    // counted; the new kind is stored in every case.  Returns the error count.
    uint32_t set_kind(uint32_t kind_name, const SYMBOL_TAB& names) override;
    // A cardinality given again is reported (SCAN_min_max_defined_twice) and
    // counted; the new bounds are stored in every case.  Returns the error count.
    uint32_t set_cardinality(int32_t min, int32_t max, const SYMBOL_TAB& names) override;
    // The characteristic merge; the other's bounds when its lower bound is
    // given, its kind when not 0.
    void merge(const TLM1_INTERFACE& other);

    // The largest number of linked objects as stored (-1 = infinite) and the
    // smallest, 0 when not given.
    int32_t max_cardinality() const { return cardinality_max; }
    int32_t min_cardinality() const { return cardinality_min == NOT_GIVEN ? 0 : cardinality_min; }

    // Marks the definition, its redefinitions in the sub-types of its owner and
    // the contents of that name in the owner's objects as modified by an
    // action (ROLE_ACTION_MODIFIED).  1 as soon as it marks an element that
    // has errors (the walk stops there), else 0; a definition already marked
    // gives 0 at once.  The environment gives the type and object tables.
    uint32_t mark_action_modified(const TLM1_ENVIRONMENT_TABLES& tables);

    // Appends a child INTERFACE to the parent with the facets that the flags
    // select (XML_INTERFACE_ALL: all of them).
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names, uint32_t flags) const;
    // One definition of the level-1 text, ended by ";\n".
    void write_text(std::ostream& out, const SYMBOL_TAB& names) const;

    int32_t cardinality_min = NOT_GIVEN;
    int32_t cardinality_max = INFINITE;
    uint32_t kind = 0; // name id of the linked objects' type, 0 = not given
};

inline uint32_t interface_name_code(const TLM1_INTERFACE* i) { return i->name; }
inline bool interface_name_equal(const TLM1_INTERFACE* a, const TLM1_INTERFACE* b)
{
    return a->name == b->name;
}

class TLM1_INTERFACE_TAB : public KEYED_HTABLE<TLM1_INTERFACE, HTABLE_KIND::interfaces, &interface_name_code,
                                               &interface_name_equal> {
public:
    // The definition of that name, null when none.
    TLM1_INTERFACE* find(uint32_t name_id) const;
};
