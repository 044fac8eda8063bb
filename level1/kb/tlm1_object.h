// Objects: the instances of types in a knowledge base or a study.
//
// An object is a TLM_TYPOBJ (its own variables, rules and equations) of a
// named type, with its interface contents (the objects it is linked to), the
// equations and rules of its last instantiation, a state and a kind.  Objects
// refer to their type and to the objects they are linked to by name id; the
// knowledge base keeps them by value in a TLM1_OBJECT_TAB keyed by name.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <utility>

#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_equation.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/kb/tlm1_type.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
struct TLM1_ENVIRONMENT_TABLES;
class TLM1_TYPE_TAB;
class TLM_DOMAIN_TAB;
class XML_NODE;

// Object states.
enum : uint32_t {
    OBJECT_WITH_ERRORS = 0, // controlled or instantiated with errors
    OBJECT_FATAL_RULE_ERROR = 1,
    OBJECT_DECLARED = 2,
    OBJECT_BUILT = 3, // built from its type
    OBJECT_CONTROLLED = 4,
    OBJECT_INSTANTIATED_VARIABLES = 5,
    OBJECT_INSTANTIATED = 6,
};

class TLM1_OBJECT : public TLM_TYPOBJ {
public:
    static constexpr uint32_t INST_EQUATION_BLOCK = 10;

    // The table's probe: no name.
    TLM1_OBJECT() = default;
    // A declared object (state 2) of that type; kind 1 for a system object, else 0.
    TLM1_OBJECT(const FILE_READ_ELT& position, uint32_t name_id, uint32_t type_name_id, bool system);
    TLM1_OBJECT(uint32_t name_id, uint32_t type_name_id, bool system);
    // Copies are deep: the contents, the instantiated equations and rules too.
    TLM1_OBJECT(const TLM1_OBJECT&) = default;
    TLM1_OBJECT& operator=(const TLM1_OBJECT&) = default;
    TLM1_OBJECT(TLM1_OBJECT&&) = default;
    TLM1_OBJECT& operator=(TLM1_OBJECT&&) = default;
    // The instantiated interaction rules, occurrence rules and equations go
    // first, then the contents, then the TLM_TYPOBJ part (by member order).
    ~TLM1_OBJECT() override = default;

    // The interface content of that name, null when none.
    TLM_INTER* find_interface(uint32_t name_id) const override;
    // The owner of every content, then of every member, then the name.
    void set_owner_name(uint32_t name_id) override;
    // The object kind (1 for a system object).
    OBJECT_KIND kind() const override { return kind_; }
    void set_kind(OBJECT_KIND object_kind) { kind_ = object_kind; }
    bool is_system_object() const { return kind_ == OBJECT_SYSTEM; }
    // Destroyed while an algorithm runs (TLM1_OBJECT_TAB::mark_destroyed):
    // still held, so that what points at it stays valid, but found by no lookup.
    bool destroyed() const { return destroyed_; }

    // True when both objects have the same type, at least one content of the
    // other has a role with a bit of the mask, and each such content holds the
    // same names (in any order) as this object's content of the same name.
    bool same_interfaces(const TLM1_OBJECT& other, uint8_t role_mask) const;
    // Each content of the other assigned to this object's content of that name.
    void assign_interfaces_from(const TLM1_OBJECT& other);
    // Stores a copy of a content read for the object (owner: the object);
    // refused with a report when a content or a variable of that name exists.
    // Returns 0, or the report's result.
    uint32_t add_interface_content(const TLM0_INTERFACE& content, const SYMBOL_TAB& names);
    // Appends the object name to the content of that name; true when it was
    // added without error (false too when the content does not exist).
    bool add_to_interface(const TLM1_ENVIRONMENT_TABLES& tables, uint32_t interface_name,
                          uint32_t object_name);
    // Makes a content for each definition of the type that the object lacks,
    // then gives each its origin (the type name) and, when it has none, the
    // definition's role.  Returns 0.
    uint32_t create_interface_contents(const TLM1_INTERFACE_TAB& definitions, const SYMBOL_TAB& names);
    // The contents of another declaration of this object: each assigned to
    // the content of that name (with the other's role when it has one), or
    // copied in when there is none.  Returns 0.
    uint32_t merge_interface_contents(const TLM0_INTERFACE_TAB& contents, const SYMBOL_TAB& names);
    // A system object declared again: the other's variables overload this
    // object's as an object's own, then its contents are merged.  Returns the
    // errors found.
    uint32_t merge_system_object(const TLM1_OBJECT& other, const SYMBOL_TAB& names,
                                 const TLM_DOMAIN_TAB& domains);

    // Gives a declared object the members of its type (with those the type
    // inherits): the type's variables, equations and rules, then the object's
    // own on top of them, which may not redefine what the type defines; and a
    // content for each interface the type defines.  An unknown type is
    // reported and leaves the object its own members.  The object is then
    // built (state 3), errors or not.  Returns the error count.
    uint32_t build_from_type(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names,
                             const TLM_DOMAIN_TAB& domains);

    // True when the object's type is that type or derives from it.
    bool is_of_type(const TLM1_ENVIRONMENT_TABLES& tables, uint32_t type) const;

    // Under the root: the CLASS element of the object's type (made when
    // missing), and under it an OBJECT element with the object's name and,
    // when described, its description as the attribute LABEL.
    void write_xml_summary(XML_NODE* root, const TLM1_ENVIRONMENT_TABLES& tables) const;
    // The object in level-1 text: as declared (own_definitions: its own
    // members only) or as instantiated; constants_as_attributes shows the
    // constants under the attribute heading of an instantiated object.
    void write_text(std::ostream& out, const TLM1_ENVIRONMENT_TABLES& tables, bool own_definitions,
                    bool constants_as_attributes) const;

    TLM0_INTERFACE_TAB interfaces;
    TLM1_EQUATION_LIST inst_equations{INST_EQUATION_BLOCK};
    TLM1_OCCUR_RULE_TAB inst_occurrence_rules;
    TLM1_INTER_RULE_TAB inst_interaction_rules;
    uint32_t type_name = 0;
    uint32_t state = OBJECT_DECLARED;
    TLM1_OBJECT* block = nullptr; // the block object that holds this component, null when none

private:
    // The variables of write_text, under the headings of the kinds they are shown as.
    void write_variables_text(std::ostream& out, const TLM1_ENVIRONMENT_TABLES& tables, bool own_definitions,
                              bool constants_as_attributes) const;

    OBJECT_KIND kind_ = OBJECT_ORDINARY;
    bool destroyed_ = false;

    friend class TLM1_OBJECT_TAB;
};

class TLM1_OBJECT_TAB : public KEYED_HTABLE<TLM1_OBJECT, HTABLE_KIND::objects, &typobj_code<TLM1_OBJECT>,
                                            &typobj_equal<TLM1_OBJECT>> {
public:
    // Stores a copy, without any name check; returns its index.
    uint32_t add(const TLM1_OBJECT& object) { return HTABLE<TLM1_OBJECT>::add(object); }
    uint32_t add(TLM1_OBJECT&& object) { return HTABLE<TLM1_OBJECT>::add(std::move(object)); }
    // The object of that name that is not marked destroyed, null when none.
    TLM1_OBJECT* find(uint32_t name_id) const;
    // Removes a held object (nothing for null); the last stored object moves
    // into its place.
    void remove(TLM1_OBJECT* object);
    // Marks a held object destroyed (nothing for null): it keeps its place,
    // its address and its name, but find and for_each_live skip it from now
    // on, until remove_destroyed takes it out.
    void mark_destroyed(TLM1_OBJECT* object);
    // Removes every object marked destroyed (objects move, as with remove);
    // returns how many were removed.
    uint32_t remove_destroyed();
    // Calls f on every held object that is not marked destroyed, in storage order.
    template <class F> void for_each_live(F f) const
    {
        HTABLE_ITERATOR<TLM1_OBJECT> it(this);
        while (it.next() != 0)
            if (!it.current()->destroyed())
                f(*it.current());
    }
    // The references to old_name in every content become new_name, then the
    // object of that name, if any (not a destroyed one), is renamed and re-keyed.
    void rename_object(uint32_t old_name, uint32_t new_name);
    // In every content of every object, old_name is replaced by new_name, or
    // removed when new_name is 0.
    void replace_object_references(uint32_t old_name, uint32_t new_name);

private:
    // The probe object built once, carrying only the name.
    static const TLM1_OBJECT* probe(uint32_t name_id);
    // The linked entry of the object of that name not marked destroyed, null when none.
    ENTRY* live_entry(uint32_t name_id) const;
};
