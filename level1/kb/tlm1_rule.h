// Rules: interaction rules, occurrence rules and their tables.
//
// A rule is a group-and-condition head (source position, groups, condition)
// with a characteristic part (name, error count, owner, origin, label).  An
// interaction rule adds GIVEN, THEN and ELSE parts and the stages in which it
// runs; an occurrence rule adds its alternative transitions.  Parts are set
// once by the parser actions and the configuration code: a second value is
// reported (its key names the part) and replaces the first, but for the
// stages, where a repeated stage is reported and listed once, and the
// transitions, where a repeated name is reported and both are kept.  Each
// expression part is kept in its three stages (read, verified, resolved): a
// verification starts again from the node read and keeps its result in the
// verified stage, the instantiation of a copy resolves that one.  Rules are
// held by value in the rule tables of their holders, keyed by their name;
// copies duplicate every list.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level1/kb/group_cond.h"
#include "level1/kb/shared_copy.h"
#include "level1/kb/tlm1_characteristic.h"
#include "level1/kb/tlm1_transition.h"
#include "support/messages/message_name.h"
#include "utils/bloctab.h"
#include "utils/dyntab.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class TLM1_INTER_RULE_TAB;
class XML_NODE;

// The head of the level-0 rule records: the first five words of the
// interaction and occurrence rules of the level-0 tables.
struct TLM0_RULE {
    uint32_t name = 0;      // rule name, "NM" expanded
    uint32_t object = 0;    // name of the level-0 object of the rule
    uint32_t label = 0;     // label of the level-1 rule
    uint32_t group_set = 0; // 1-based index in the level-0 group-set table
    uint32_t condition = 0; // instruction of the condition; 0 = none
};

class TLM1_RULE : public TLM1_GROUP_COND, public TLM1_CHARACTERISTIC {
public:
    TLM1_RULE() = default;
    TLM1_RULE(const FILE_READ_ELT& position, uint32_t name)
        : TLM1_GROUP_COND(position), TLM1_CHARACTERISTIC(name)
    {
    }

    // The rule name (the characteristic's name field).
    uint32_t name() const override { return TLM1_CHARACTERISTIC::name; }
    uint32_t name_id() const { return TLM1_CHARACTERISTIC::name; }

    // Set once: the result of the report (1 for the error) when the part was
    // set (the condition) or not empty (the groups), else 0; the new value is
    // kept in any case.
    uint32_t set_condition(uint32_t condition, const SYMBOL_TAB& names);
    uint32_t set_groups(const TLM_NAME_LIST& groups, const SYMBOL_TAB& names);

    // Gives the rule a generated name: the counter of generated names is
    // increased, then the name becomes "<name>_xx<counter>", or "xx<counter>"
    // for a rule without name, interned in the name table.
    void make_unique_name(SYMBOL_TAB& names);
    // The counter of generated names starts again from 0 (study reset).
    static void reset_unique_names();

    // Overlay of another definition: groups and condition, label and origin
    // where the other has them, and the other's source position.
    void merge(const TLM1_RULE& other);

    // NAME, LABEL when set, then the groups and the condition.
    void write_xml_head(XML_NODE* node, const SYMBOL_TAB& names,
                        const TLM1_EXPRESSION_TAB& expressions) const;

protected:
    // The rule's first lines in level-1 text: name, label line, groups line.
    void write_text_head(std::ostream& os, const SYMBOL_TAB& names) const;
    // A line end and a part written with its keyword, when the part is set.
    static void write_part(std::ostream& os, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions,
                           uint32_t node, MESSAGE_NAME keyword_key);
};

// The stage list of a rule that has none.
inline DYNTAB<uint32_t> empty_stage_list() { return DYNTAB<uint32_t>(); }

class TLM1_INTER_RULE : public TLM1_RULE {
public:
    TLM1_INTER_RULE() = default;
    // An interaction rule with that position and name and nothing else.
    TLM1_INTER_RULE(const FILE_READ_ELT& position, uint32_t name) : TLM1_RULE(position, name) {}

    // The parts as read; the *_stages accessors give the three stages.
    uint32_t given() const { return given_.read; }
    uint32_t then_part() const { return then_.read; }
    uint32_t else_part() const { return else_.read; }
    const DEFERRED_EXPRESSION& given_stages() const { return given_; }
    const DEFERRED_EXPRESSION& then_stages() const { return then_; }
    const DEFERRED_EXPRESSION& else_stages() const { return else_; }
    // The same for the verification, which fills the verified stages.
    DEFERRED_EXPRESSION& given_stages() { return given_; }
    DEFERRED_EXPRESSION& then_stages() { return then_; }
    DEFERRED_EXPRESSION& else_stages() { return else_; }
    const DYNTAB<uint32_t>& stages() const { return stages_.get(); }
    uint32_t saved_level() const { return saved_level_; }
    void set_saved_level(uint32_t level) { saved_level_ = level; }

    // Set once; each returns the error count.
    uint32_t set_given(uint32_t given, const SYMBOL_TAB& names);
    uint32_t set_then(uint32_t then_part, const SYMBOL_TAB& names);
    uint32_t set_else(uint32_t else_part, const SYMBOL_TAB& names);
    // A stage already listed is reported and not added again.
    uint32_t set_stage(uint32_t stage, const SYMBOL_TAB& names);

    // The rule overlay, then GIVEN, THEN and ELSE where the other has them,
    // and the other's stages when it has some.
    void merge(const TLM1_INTER_RULE& other);

    // A copy made before its original was verified (an object's inherited
    // rule) takes the verified stages of the parts it shares with it.
    void take_verification(const TLM1_INTER_RULE& verified);

    // An INTERACTION element: the head with the STAGE children after NAME (in
    // reverse order of the list), then GIVEN, THEN and ELSE.
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions) const;
    // The rule in level-1 text; nothing for a rule that has no THEN part and
    // lacks the condition or the ELSE part.  A rule without stage names the
    // default stage unless skip_default_stage.
    void write_text(std::ostream& os, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions,
                    bool skip_default_stage) const;

private:
    // Shared between the copies of a rule until one of them changes it.
    SHARED_COPY<DYNTAB<uint32_t>, &empty_stage_list> stages_;
    uint32_t saved_level_ = 0;
    DEFERRED_EXPRESSION then_;
    DEFERRED_EXPRESSION else_;
    DEFERRED_EXPRESSION given_;
};

class TLM1_OCCUR_RULE : public TLM1_RULE {
public:
    static constexpr uint32_t TRANSITION_BLOCK = 10;

    TLM1_OCCUR_RULE() = default;
    TLM1_OCCUR_RULE(const FILE_READ_ELT& position, uint32_t name) : TLM1_RULE(position, name) {}

    const BLOCTAB<TLM1_TRANSITION>& transitions() const { return transitions_; }
    BLOCTAB<TLM1_TRANSITION>& transitions() { return transitions_; }
    uint8_t complement() const { return complement_; }
    void set_complement(uint8_t flag) { complement_ = flag; }

    // The first transition of that name, null when none.
    TLM1_TRANSITION* find_transition(uint32_t name) const;
    // Appended in any case; a name already in the list is reported.
    uint32_t add_transition(const TLM1_TRANSITION& transition, const SYMBOL_TAB& names);

    // The rule overlay, then the other's transitions when it has some.
    void merge(const TLM1_OCCUR_RULE& other);

    // A copy made before its original was verified (an object's inherited
    // rule) takes the verified stages of the parts it shares with it, and the
    // complement flag.
    void take_verification(const TLM1_OCCUR_RULE& verified);

    // Whether a single instantaneous transition may have any probability
    // (off: it must be the literal 1 or 1.0).  Process-wide.
    static inline bool single_instantaneous_transition = false;

    // An OCCURRENCE element: the head, then one ALTERNATIVE per transition.
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions) const;
    // The rule in level-1 text.
    void write_text(std::ostream& os, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions) const;

private:
    BLOCTAB<TLM1_TRANSITION> transitions_{TRANSITION_BLOCK};
    uint8_t complement_ = 0; // set by verification
};

// The rule tables of a holder, keyed by rule name (37 buckets, block 37).
template <class RULE, HTABLE_KIND KIND>
class TLM1_RULE_TAB_OF : public KEYED_HTABLE<RULE, KIND, &method_key_code<RULE, &RULE::name_id>,
                                             &method_key_equal<RULE, &RULE::name_id>> {
public:
    // The rule of that name, null when none.
    RULE* find(uint32_t name) const
    {
        RULE probe;
        probe.TLM1_CHARACTERISTIC::name = name;
        return HTABLE<RULE>::find(&probe);
    }
};

class TLM1_INTER_RULE_TAB : public TLM1_RULE_TAB_OF<TLM1_INTER_RULE, HTABLE_KIND::inter_rules> {};
class TLM1_OCCUR_RULE_TAB : public TLM1_RULE_TAB_OF<TLM1_OCCUR_RULE, HTABLE_KIND::occur_rules> {};
