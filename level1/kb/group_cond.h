// The group-and-condition head of rules and reliability data.
//
// TLM1_GROUP_COND is what rules and reliability data share after their source
// position: the groups the item belongs to
// (name ids of the knowledge base's name table, in the order given) and its
// condition (a node index of the expression table, 0 = none).  The group list
// is owned: copies and assignments duplicate it.
//
// The condition is kept in its three stages: as read (what every
// verification starts from), as verified (what the writers show), and as
// resolved by the instantiation of a copy.  Setting it anew drops the later
// stages.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/kb/deferred_expression.h"
#include "level1/kb/file_read_elt.h"
#include "level1/kb/shared_copy.h"
#include "utils/bloctab.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class XML_NODE;

// A list of name ids, in the order given.
using TLM_NAME_LIST = BLOCTAB<uint32_t>;

// The group list of a head that has none (blocks of GROUP_BLOCK names).
inline TLM_NAME_LIST empty_group_list();

// The node that a writer shows of an expression part: the resolved one on an
// instantiated copy, else the verified one (with the conversions the
// verification inserted), else the one read.
inline uint32_t shown_part(const DEFERRED_EXPRESSION& part) { return part.latest(); }

// A copy of a part made before its original was verified takes the
// original's verified stage, when both were read as the same node.
inline void take_verified_stage(DEFERRED_EXPRESSION& part, const DEFERRED_EXPRESSION& original)
{
    if (part.read == original.read)
        part.verified = original.verified;
}

class TLM1_GROUP_COND : public FILE_READ_ELT {
public:
    static constexpr uint32_t GROUP_BLOCK = 4;

    TLM1_GROUP_COND() = default;
    explicit TLM1_GROUP_COND(const FILE_READ_ELT& position) : FILE_READ_ELT(position) {}
    TLM1_GROUP_COND(const TLM1_GROUP_COND&) = default;
    TLM1_GROUP_COND& operator=(const TLM1_GROUP_COND&) = default;
    virtual ~TLM1_GROUP_COND() = default;

    // The item's name in messages: 0 here, the rule name for rules.
    virtual uint32_t name() const { return 0; }

    const FILE_READ_ELT& position() const { return *this; }
    const TLM_NAME_LIST& groups() const { return groups_.get(); }
    TLM_NAME_LIST& groups() { return groups_.edit(); }
    uint32_t condition() const { return condition_.read; }
    const DEFERRED_EXPRESSION& condition_stages() const { return condition_; }
    // The condition's stages for the verification, which fills the verified one.
    DEFERRED_EXPRESSION& condition_stages() { return condition_; }

    // Overlay of another definition: its condition when it has one, its group
    // list when that is not empty.
    void merge(const TLM1_GROUP_COND& other);

    // GROUP (one NAME per group, in order) when there are groups, then
    // CONDITION with the condition's source text when there is one.
    void write_xml(XML_NODE* node, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions) const;
    // The group keyword (current language), then a blank and each group name.
    void write_groups_text(std::ostream& out, const SYMBOL_TAB& names) const;

protected:
    // Shared between the copies of a head until one of them changes it.
    SHARED_COPY<TLM_NAME_LIST, &empty_group_list> groups_;
    DEFERRED_EXPRESSION condition_;
};

inline TLM_NAME_LIST empty_group_list() { return TLM_NAME_LIST(TLM1_GROUP_COND::GROUP_BLOCK); }

// Keeps the groups of a list that the selection holds, for the
// instantiation of an object: an empty list stays (true) only when the
// selection holds the name id 0; otherwise each group outside the selection is
// replaced by the last group of the list, which is examined next.  True when
// the list is not empty afterwards.
bool select_rule_groups(TLM_NAME_LIST& groups, const TLM_HNAME_TAB& selected);
