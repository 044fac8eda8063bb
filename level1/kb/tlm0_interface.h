// Interface contents: the filled-in side of an interface on one object.
//
// A content (TLM0_INTERFACE) names the objects that one object is linked to
// through one interface of its type: a list of object names in insertion
// order, without duplicates, and a flag set whenever an operation below
// changes that list.  Its `origin` holds the object's type name, whose
// interface definition of the same name says what the list may hold.  An
// object keeps its contents by value in a TLM0_INTERFACE_TAB, keyed by
// interface name.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/kb/group_cond.h"
#include "level1/kb/tlm1_interface.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
struct TLM1_ENVIRONMENT_TABLES;
class TLM1_TYPE_TAB;
class XML_NODE;

// XML selection flag of the interface writers: the OBJECT children of a content.
inline constexpr uint32_t XML_INTERFACE_CONTENTS = 0x100;

class TLM0_INTERFACE : public TLM_INTER {
public:
    static constexpr uint32_t OBJECT_BLOCK = 4;

    // The table's probe: no position, no name.
    TLM0_INTERFACE() = default;
    // An empty content of that name (position 0, 0).
    explicit TLM0_INTERFACE(uint32_t name_id) : TLM_INTER(FILE_READ_ELT(), name_id) {}
    // An empty content of that position and name (the parser's).
    TLM0_INTERFACE(const FILE_READ_ELT& position, uint32_t name_id) : TLM_INTER(position, name_id) {}

    // A content may not define a kind: SCAN_define_kind_not_allowed, counted.
    // Returns the error count.
    uint32_t set_kind(uint32_t kind_name, const SYMBOL_TAB& names) override;

    const TLM_NAME_LIST& objects() const { return objects_; }
    bool holds(uint32_t object_name) const { return objects_.index_of(object_name) != 0; }
    uint8_t modified() const { return modified_; }
    void set_modified(uint8_t flag) { modified_ = flag; }

    // Appends the name (modified set) and returns 0; a name already listed is
    // reported (SCAN_object_defined_twice_in_interface) and its result returned.
    uint32_t add_object(uint32_t object_name, const SYMBOL_TAB& names);
    // add_object for each name in order; the sum of the results.
    uint32_t add_objects(const TLM_NAME_LIST& object_names, const SYMBOL_TAB& names);
    // replace_name(name, 0) for each name; returns 0.
    uint32_t remove_objects(const TLM_NAME_LIST& object_names);
    // Nothing when old_name equals new_name or is not listed.  Otherwise old_name
    // is removed (the last name moves into its place) when new_name is 0 or
    // already listed, else replaced in place; modified is set.
    void replace_name(uint32_t old_name, uint32_t new_name);
    // This list becomes the other's (modified set) unless both hold the same
    // names in any order; a missing or empty other empties a list that is not.
    void assign_elements(const TLM0_INTERFACE* other);

    // The definition of this interface in the type named by `origin`, null
    // when the type or the definition is missing.
    TLM1_INTERFACE* find_definition(const TLM1_TYPE_TAB& types) const;

    // An INTERFACE element under the parent: with flag 64 or 128 the
    // definition's element (when the definition is found), else NAME, LABEL and
    // ROLE of the content by the flags; with 0x100 one OBJECT per listed name.
    void write_xml(XML_NODE* parent, const TLM1_ENVIRONMENT_TABLES& tables, uint32_t flags) const;
    // The content in level-1 text, ended by ";\n"; nothing for an empty list.
    void write_text(std::ostream& out, const SYMBOL_TAB& names) const;

private:
    TLM_NAME_LIST objects_{OBJECT_BLOCK};
    uint8_t modified_ = 0;
};

inline uint32_t content_name_code(const TLM0_INTERFACE* i) { return i->name; }
inline bool content_name_equal(const TLM0_INTERFACE* a, const TLM0_INTERFACE* b)
{
    return a->name == b->name;
}

class TLM0_INTERFACE_TAB : public KEYED_HTABLE<TLM0_INTERFACE, HTABLE_KIND::object_interfaces,
                                               &content_name_code, &content_name_equal> {
public:
    // The content of that name, null when none.
    TLM0_INTERFACE* find(uint32_t name_id) const;
};
