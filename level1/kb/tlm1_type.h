// Types: the classes of components of a knowledge base.
//
// TLM_TYPOBJ is what types, objects and reliability-model models share: a
// named item at a source position holding variables, occurrence rules,
// interaction rules and equations, with the declarations that the parser
// actions, the XML reader and the editing requests call to fill it.  A
// declaration that clashes with a held member is reported and leaves the item
// as it was; one that redefines a member of the same kind is merged into it.
// Each declaration adds its errors to the item's error count (or returns them
// to the caller, where said).
//
// TLM1_TYPE adds the direct parents and the name sets derived from them (all
// ancestors, direct sub-types, all descendants), its interface definitions,
// its OD rule sets, its graphic description and the state that the
// verification passes advance.  The knowledge base keeps its types by value in
// a TLM1_TYPE_TAB keyed by name.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/kb/file_read_elt.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_equation.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/kb/tlm1_variable.h"
#include "utils/bloctab.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
class TLM_DOMAIN_TAB;
class TLM1_TYPE_TAB;
class XML_NODE;

// The answers of TLM_TYPOBJ::kind(): not an object (a type or a
// reliability-model model), or the kind of an object.  The server gives kinds
// 3 and 4 to objects while it runs the OD algorithms on a study.
enum OBJECT_KIND : int32_t {
    TYPOBJ_NOT_AN_OBJECT = -1,
    OBJECT_ORDINARY = 0,
    OBJECT_SYSTEM = 1,
    OBJECT_OF_ALGORITHM = 2, // of a type the algorithms build, or built by one
    // Set aside by the OD algorithms and produced again by one of them.
    OBJECT_MATCHED = 3,
    // Added to the study for an instantiation, written after all others and
    // removed by the reset.
    OBJECT_ADDED_FOR_INSTANTIATION = 4,
    OBJECT_CREATED_BY_ACTION = 5, // by the creation action of a running algorithm
};

class TLM_TYPOBJ : public FILE_READ_ELT {
public:
    // Empty tables, error count and description 0, named by the id.
    explicit TLM_TYPOBJ(uint32_t name_id = 0);
    TLM_TYPOBJ(const FILE_READ_ELT& position, uint32_t name_id);
    // Copies every table deeply, and the words.
    TLM_TYPOBJ(const TLM_TYPOBJ&) = default;
    TLM_TYPOBJ& operator=(const TLM_TYPOBJ&) = default;
    TLM_TYPOBJ(TLM_TYPOBJ&&) = default;
    TLM_TYPOBJ& operator=(TLM_TYPOBJ&&) = default;
    virtual ~TLM_TYPOBJ() = default;

    // The holder's interface of that name (a type's definition, an object's
    // content), null when none or when the holder has no interfaces.
    virtual TLM_INTER* find_interface(uint32_t name_id) const = 0;
    // Sets the owner of every held member to the id, then the name.
    virtual void set_owner_name(uint32_t name_id);
    // -1 for types and reliability-model models; an object's kind (1: a system object).
    virtual OBJECT_KIND kind() const { return TYPOBJ_NOT_AN_OBJECT; }

    // Declarations.  Unless said otherwise each returns the item's error count.
    // A second description is reported (SCAN_label_defined_twice) and replaces the first.
    uint32_t set_description(uint32_t description_symbol, const SYMBOL_TAB& names);
    // Stores a copy owned by the item, or merges it into a held variable of
    // the same kind and (when given) domain.  Returns 0 then, else the result
    // of the report (a clash with an interface or with another variable),
    // which the caller adds.
    uint32_t declare_variable(const TLM1_VARIABLE& variable, const SYMBOL_TAB& names);
    // A second equation of a name is reported and not stored; any equation of
    // a system object is reported.
    uint32_t declare_equation(const TLM1_EQUATION& equation, const SYMBOL_TAB& names);
    // A rule without any part is reported as a warning and not stored; a rule
    // of a held name is reported in a named item and stored next to the
    // first, merged into it in an unnamed one; a rule on a system object is
    // reported.
    uint32_t declare_inter_rule(const TLM1_INTER_RULE& rule, const SYMBOL_TAB& names);
    uint32_t declare_occ_rule(const TLM1_OCCUR_RULE& rule, const SYMBOL_TAB& names);
    // 0 when no rule of the rule's name (of the same kind) is held; else the
    // merge's result in an unnamed item, the report's in a named one.
    uint32_t check_rule_name(const TLM1_RULE& rule, bool occurrence, const SYMBOL_TAB& names);
    // 1 when the item is a system object and the report (at the position) is an error, else 0.
    uint32_t check_system_object(const FILE_READ_ELT& position, const SYMBOL_TAB& names);
    // Renames the variable of the old name, if any, and re-keys it; the new
    // name is not checked.  Returns 0.
    uint32_t rename_variable(uint32_t old_name, uint32_t new_name);
    // Removes a held variable; the last one moves into its place.
    void remove_variable(const TLM1_VARIABLE* variable);

    // Redefinition of the item's members by the source's (inheritance, and an
    // object built from its type).  A member the item lacks is copied in, owned
    // by the item; one it holds is merged with the source's, even after a
    // report.  own: the source holds the item's own definitions, which become
    // the item's own (origin 0); otherwise a copy records the type that defined
    // it.  forbid: redefining a held member is an error instead of a merge (an
    // object may not change what its type defines).  Each returns the item's
    // error count.
    //
    // Variables: a redefinition of another kind, or with a domain that does
    // not fit the held one, is reported; forbid is ignored on an unnamed item.
    uint32_t overload_variables(const TLM1_VARIABLE_TAB& source, const SYMBOL_TAB& names,
                                const TLM_DOMAIN_TAB& domains, bool own, bool forbid);
    // Equations, in list order: the item's first equation of a name takes the redefinition.
    uint32_t overload_equations(const TLM1_EQUATION_LIST& source, const SYMBOL_TAB& names, bool own,
                                bool forbid);
    // Rules: a name held as an interaction rule and as an occurrence rule is
    // warned of once.  check_transitions: a transition name shared by two
    // occurrence rules of the item is warned of, unless both are inherited.
    uint32_t overload_rules(const TLM1_INTER_RULE_TAB& interaction_source,
                            const TLM1_OCCUR_RULE_TAB& occurrence_source, const SYMBOL_TAB& names, bool own,
                            bool forbid, bool check_transitions);

    TLM1_VARIABLE_TAB& variable_table() { return variables; }
    const TLM1_VARIABLE_TAB& variable_table() const { return variables; }
    TLM1_EQUATION_LIST& equation_list() { return equations; }
    const TLM1_EQUATION_LIST& equation_list() const { return equations; }
    TLM1_INTER_RULE_TAB& inter_rule_table() { return interaction_rules; }
    const TLM1_INTER_RULE_TAB& inter_rule_table() const { return interaction_rules; }
    TLM1_OCCUR_RULE_TAB& occ_rule_table() { return occurrence_rules; }
    const TLM1_OCCUR_RULE_TAB& occ_rule_table() const { return occurrence_rules; }
    const FILE_READ_ELT& position() const { return *this; }

    TLM1_VARIABLE_TAB variables;
    TLM1_OCCUR_RULE_TAB occurrence_rules;
    TLM1_INTER_RULE_TAB interaction_rules;
    TLM1_EQUATION_LIST equations{EQUATION_LIST_BLOCK};
    uint32_t error_count = 0;
    uint32_t name = 0;
    uint32_t description = 0;
};

// The tables of TLM_TYPOBJ-derived items are keyed by the item's name.
inline uint32_t typobj_name_code(const TLM_TYPOBJ* item) { return item->name; }
inline bool typobj_name_equal(const TLM_TYPOBJ* a, const TLM_TYPOBJ* b) { return a->name == b->name; }
template <class T> uint32_t typobj_code(const T* item) { return typobj_name_code(item); }
template <class T> bool typobj_equal(const T* a, const T* b) { return typobj_name_equal(a, b); }

// Type states, advanced by the verification passes.
enum : uint32_t {
    TYPE_FAILED = 0,
    TYPE_DECLARED = 1,
    TYPE_PARENTS_RESOLVED = 2,
    TYPE_MEMBERS_INHERITED = 3,
    TYPE_INTERFACES_CONTROLLED = 4,
    TYPE_RESOLVING_PARENTS = 5,
    TYPE_IN_LOOP = 6,
    TYPE_CONTROLLED = 7,
};

// The most types that the inheritance passes resolve at once (a type and the
// parents it waits for); a longer chain fails as a loop.
inline constexpr uint32_t INHERITANCE_DEPTH_LIMIT = 10000;

// Graphic kinds of a type.
enum : uint32_t {
    GR_KIND_NONE = 0,
    GR_KIND_LINK = 1,
    GR_KIND_NODE = 2,
};

// The selectors of TLM1_TYPE::write_class_list_xml.
enum : int32_t {
    CLASS_LIST_OWN = 0,
    CLASS_LIST_PARENTS = 1,
    CLASS_LIST_ANCESTORS = 2,
    CLASS_LIST_SUB_TYPES = -1,
    CLASS_LIST_DESCENDANTS = -2,
};

class TLM1_TYPE : public TLM_TYPOBJ {
public:
    static constexpr uint32_t LIST_BLOCK = 10;

    // Empty name sets, tables and lists, state 1, no graphic kind, not in the palette.
    explicit TLM1_TYPE(uint32_t name_id = 0) : TLM_TYPOBJ(name_id) {}
    TLM1_TYPE(const FILE_READ_ELT& position, uint32_t name_id) : TLM_TYPOBJ(position, name_id) {}
    // Copies every set, table and list deeply, and the words.
    TLM1_TYPE(const TLM1_TYPE&) = default;
    TLM1_TYPE& operator=(const TLM1_TYPE&) = default;
    TLM1_TYPE(TLM1_TYPE&&) = default;
    TLM1_TYPE& operator=(TLM1_TYPE&&) = default;

    TLM_INTER* find_interface(uint32_t name_id) const override { return interfaces.find(name_id); }
    // Also the owner of the interface definitions, graphic variants and connection points.
    void set_owner_name(uint32_t name_id) override;

    // Adds the name to the direct parents without looking for it.
    void add_parent(uint32_t name_id) { parents.add(name_id); }
    // The KIND_OF clause: each name once (a repeat is warned of); the parents
    // become the names collected.  Returns the error count.
    uint32_t set_parents(const TLM_NAME_LIST& parent_names, const SYMBOL_TAB& names);
    // Stores a copy owned by the type; returns 0, else the result of the
    // report (a clash with an interface or a variable), which the caller adds.
    uint32_t declare_interface(const TLM1_INTERFACE& interface, const SYMBOL_TAB& names);
    // A different graphic kind given again is reported; the new one is kept.
    // Returns the error count.
    uint32_t set_gr_kind(uint32_t kind, const SYMBOL_TAB& names);
    // Stores a copy owned by the type; a second variant of a (non-zero) name
    // is reported and not stored.  Returns the error count.
    uint32_t add_gr_variant(GR_VARIANT variant, const SYMBOL_TAB& names);
    // The same for connection points, whatever their name (also 0).
    uint32_t add_connection_point(GR_CONNECTION_POINT point, const SYMBOL_TAB& names);
    // True for the type's own name and for its ancestors.
    bool is_a(uint32_t name_id) const { return name_id == name || ancestors.find(name_id); }
    // One CLASS child per name of the set the selector names (CLASS_LIST_...;
    // 2 or more: ancestors, -2 or less: descendants), in storage order.
    void write_class_list_xml(XML_NODE* node, const SYMBOL_TAB& names, int32_t selector) const;

    // Inheritance, in two passes over the type table.  The first resolves the
    // parents of a type in state 1: its ancestors, and its name in the
    // sub-types and descendants of its ancestors; a missing parent is an
    // error, a loop (or a chain of more than INHERITANCE_DEPTH_LIMIT types met
    // while resolving) puts each type on it in state 6.  It resolves a parent
    // still in state 1 first, and ends in state 2 without error, else 0.  The
    // second gives a type in state 2 the members of its parents (merged first,
    // in the order of the parents, each parent in state 2 completed first),
    // then its own definitions over them, and ends in state 3 without error,
    // else 0.  Each returns the type's error count.
    uint32_t resolve_parents(TLM1_TYPE_TAB& types, const SYMBOL_TAB& names);
    uint32_t inherit_members(TLM1_TYPE_TAB& types, const SYMBOL_TAB& names, const TLM_DOMAIN_TAB& domains);
    // Merges the parent's members (not own, not forbidden) and graphic kind
    // into this type, which collects the inheritance of a type.  Returns the
    // error count.
    uint32_t merge_parent(const TLM1_TYPE& parent, const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names,
                          const TLM_DOMAIN_TAB& domains);
    // Interface definitions: a redefinition whose kind names a type that does
    // not derive from the held kind is warned of and keeps the held kind.
    uint32_t overload_interfaces(const TLM1_INTERFACE_TAB& source, const TLM1_TYPE_TAB& types,
                                 const SYMBOL_TAB& names, bool own);
    // OD rule sets, by algorithm name; no message.  Returns the error count.
    uint32_t overload_od_rules(const BLOCTAB<OD_TYPE_RULES>& source, const SYMBOL_TAB& names, bool own);

    TLM1_INTERFACE_TAB& interface_table() { return interfaces; }
    const TLM1_INTERFACE_TAB& interface_table() const { return interfaces; }

    TLM_HNAME_TAB parents;
    TLM_HNAME_TAB ancestors;
    TLM_HNAME_TAB sub_types;
    TLM_HNAME_TAB descendants;
    TLM1_INTERFACE_TAB interfaces;
    BLOCTAB<OD_TYPE_RULES> od_rules{LIST_BLOCK};
    uint32_t state = TYPE_DECLARED;
    BLOCTAB<GR_VARIANT> gr_variants{LIST_BLOCK};
    BLOCTAB<GR_CONNECTION_POINT> connection_points{LIST_BLOCK};
    uint32_t gr_kind = GR_KIND_NONE;
    uint8_t palette_presence = 0;

    // What the last inheritance of the type took from a single parent, entry
    // for entry: the parent's name (0 when the type merged several parents
    // or none, or when the parent's tables could not be copied in their
    // storage order), and how many first entries of the type's variables and
    // interaction rules are copies of the parent's entries of the same
    // index.  Such an entry still inherited (origin not 0) is the parent's
    // entry as it was when copied.  copied_redefined: how many of the copied
    // variables the type's own definitions redefined.  Cleared before each
    // inheritance pass.
    uint32_t copied_parent = 0;
    uint32_t copied_variables = 0;
    uint32_t copied_inter_rules = 0;
    uint32_t copied_redefined = 0;
};

class TLM1_TYPE_TAB
    : public KEYED_HTABLE<TLM1_TYPE, HTABLE_KIND::types, &typobj_code<TLM1_TYPE>, &typobj_equal<TLM1_TYPE>> {
public:
    // The type of that name, null when none.
    TLM1_TYPE* find(uint32_t name_id) const;
    // Removes a held type (null: nothing); the last one moves into its place.
    void remove(const TLM1_TYPE* type);
};

// Removes a held element of a keyed table of items (null: nothing): its
// entry is unlinked and the last entry moves into its place.
template <class T> void remove_held_element(HTABLE<T>& table, const T* element)
{
    for (uint32_t i = 1; element != nullptr && i <= table.nb_cur(); ++i)
        if (table.element(i) == element) {
            table.remove_entry(table.entry(i));
            return;
        }
}
