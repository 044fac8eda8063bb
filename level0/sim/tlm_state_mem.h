// The state store of the automatic sequences: memorised states (a copy of a
// state's attribute values with three lists of steps), the search for an
// equal state and the memory guard that refuses new states when the machine
// runs short; the ten state types that end sequences; and the sequence
// summaries that merge sequences which took the same path.
#pragma once

#include <cstdint>
#include <vector>

#include "level0/engine/attr_index.h"
#include "level0/sim/tlm_state.h"
#include "utils/bloctab.h"

class BINFILE;

class TLM_STATE_MEM : public ATTR_VALUES {
public:
    TLM_STATE_MEM();
    explicit TLM_STATE_MEM(const ATTR_VALUES& values);
    TLM_STATE_MEM(const TLM_STATE_MEM& other);
    TLM_STATE_MEM& operator=(const TLM_STATE_MEM& other);
    ~TLM_STATE_MEM() override;

    // The successor of the first step whose fired transitions equal the
    // step's (0 when none matches, or when the match has none).
    uint32_t find_successor(const TLM_STEP& step) const;
    // The first record of a list with a successor; null when none.
    static TLM_STEP* first_linked_step(const BLOCTAB<TLM_STEP>& list);

    BLOCTAB<TLM_STEP> successor_steps{10};
    BLOCTAB<TLM_STEP> target_steps{10};
    BLOCTAB<TLM_STEP> truncation_steps{10};
};

using TLM_STATE_STORE = BLOCTAB<TLM_STATE_MEM>;

// Available physical memory in bytes; tests replace it.
extern uint64_t (*available_memory)();
// The system's count: MemAvailable of /proc/meminfo (0 when unreadable).
uint64_t system_available_memory();

// Stored number (from 1) of the first memorised state equal to the values; 0 when none.
uint32_t find_memorised_state(const TLM_STATE_STORE& store, const ATTR_VALUES& values);
// Stored number of the values, found (unless no_search) or added; 0 when the
// memory guard refuses a new state.
uint32_t memorise_state(TLM_STATE_STORE& store, const ATTR_VALUES& values, bool no_search);

// State types.
enum : int32_t {
    STATE_SLOW = 0,
    STATE_ERROR = 1,
    STATE_MAX_RULE_TURNS = 2,
    STATE_MAX_SAME_DATE = 3,
    STATE_MAX_BRANCHES = 4,
    STATE_MIN_PROBABILITY = 5,
    STATE_MAX_TIME = 6,
    STATE_ABSORBING = 7,
    STATE_TARGET = 8,
    STATE_LOOP = 9,
};
// Name of the type of an end code (its remainder by 10).
const char* state_type_name(int32_t code);
// Code whose name equals the text (codes 9 down to 1); 0 when none.
int32_t state_type_code(const char* text);

class TLM_SEQ_SUMMARY {
public:
    TLM_SEQ_SUMMARY() = default;
    TLM_SEQ_SUMMARY(const TLM_SEQ_SUMMARY& other);
    TLM_SEQ_SUMMARY& operator=(const TLM_SEQ_SUMMARY& other);

    uint32_t tag() const { return tag_; }
    void set_tag(uint32_t t) { tag_ = t; }
    uint32_t count() const { return count_; }
    void set_count(uint32_t c) { count_ = c; }
    int32_t position() const { return end_type / 10; }

    bool same_path(const TLM_SEQ_SUMMARY& other) const;
    // Adds the other's count and dates when the paths and end types agree.
    bool merge(const TLM_SEQ_SUMMARY& other);
    // The file form, little-endian: i32 end type, u32 tag, u32 step count,
    // then per step {f64 date, u32 count, count x {u32 rule, u32 transition}}.
    void write(BINFILE& out) const;
    // False on a short or damaged file (the steps are then emptied).
    bool read(BINFILE& in);

    std::vector<TLM_STEP> steps;
    int32_t end_type = 0;

private:
    uint32_t tag_ = 0;
    uint32_t count_ = 0;
};

class TLM_SEQ_SUMMARY_TAB {
public:
    // The index of the summary that merged s, or of its new copy.
    uint32_t add_or_merge(const TLM_SEQ_SUMMARY& s);
    uint32_t push(const TLM_SEQ_SUMMARY& s);
    TLM_SEQ_SUMMARY* push();
    uint32_t size() const { return static_cast<uint32_t>(summaries_.size()); }
    TLM_SEQ_SUMMARY& element(uint32_t n) { return summaries_[n - 1]; }
    void clear() { summaries_.clear(); }
    // 1, 2, ..., n, then 0 once; then again from 1.
    uint32_t next();

private:
    std::vector<TLM_SEQ_SUMMARY> summaries_;
    uint32_t cursor_ = 0;
};
