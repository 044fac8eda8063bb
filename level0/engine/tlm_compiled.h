// The compiled rules file (".rir"): the one exchange format between the
// compilers of level 0 and the simulation engine, and TLM_COMPILED_TABLES, the
// record that the instantiation of a study fills before writing it.
//
// File layout (every integer little-endian, u32 unless said):
//   header, 128 bytes: 3, 2, 2, 14, then 14 descriptors {offset, length} of
//   sections 0..13; a section not written has {0, 0}; section 0 is {128, 0}.
//   1  instructions: n, then n instructions (2-byte opcode, 9 bytes per slot)
//   2  systems: n, {name, label, list of equations};
//      equations: n, {name, object name, label, kind, condition, rhs,
//      term count, {object, attribute, coefficient}}
//   3  affectations: n, 16-byte records {u8 kind, 3 unused, object, attribute,
//      expression or system}
//   4  session table          5  parse extra table     12 target records
//   6  objects: n, {name, type, description, attribute count, {name, label,
//      initial expression, u8 flags [kind:3 | domain+1:3 | variable | reinit],
//      list of values when the domain is 5}, interface count, {name, list}}
//   7  stages: n, {condition, turn limit, label, list of names, list of rules}
//   8  interaction rules: n, {name, object, label, group set, condition,
//      list ALORS, list SINON}
//   9  occurrence rules: n, {the same five words, law, transition count,
//      {name, label, kind, list of parameters, list of affectations}}
//   10 groups: n, {name, label, list of group sets}
//   11 group sets: n, {list of groups, increasing}
//   13 name table: pool size, pool bytes, bucket count
// A "list" is a count followed by that many u32.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "level0/engine/tlm_action.h"
#include "level0/engine/tlm_expr.h"

class TEMPORARY_OUTPUT;

class BINFILE;
class SYMBOL_TAB;

constexpr unsigned TLM_SECTION_COUNT = 14;
constexpr unsigned TLM_HEADER_SIZE = 16 + 8 * TLM_SECTION_COUNT;
static_assert(TLM_HEADER_SIZE == 128, "the header is 128 bytes");

enum : unsigned {
    SECTION_NONE = 0,
    SECTION_INSTRUCTIONS = 1,
    SECTION_EQUATIONS = 2,
    SECTION_AFFECTATIONS = 3,
    SECTION_SESSION = 4,
    SECTION_PARSE_EXTRA = 5,
    SECTION_OBJECTS = 6,
    SECTION_STAGES = 7,
    SECTION_INTER_RULES = 8,
    SECTION_OCCUR_RULES = 9,
    SECTION_GROUPS = 10,
    SECTION_GROUP_SETS = 11,
    SECTION_TARGETS = 12,
    SECTION_NAMES = 13,
};

// Where a section lies in the file.
struct TLM_SECTION {
    int64_t start = 0;
    int64_t length = 0;
};

// Bookkeeping of the sections of one file, over an open stream.
class TLM_SECTION_FILE {
public:
    explicit TLM_SECTION_FILE(BINFILE& stream) : stream_(stream) {}

    // Writes the 128-byte header at offset 0 from the 14 records.
    void write_header();
    void mark_start(unsigned section);
    void set_length(unsigned section);
    // Reads the header; false when the file is not a compiled rules file or a
    // descriptor lies outside the file (negative, or past its end).
    bool read_header();
    // Moves the read position to the section's start.
    bool seek_section(unsigned section);
    TLM_SECTION section(unsigned section) const { return sections_[section]; }
    BINFILE& stream() { return stream_; }

private:
    BINFILE& stream_;
    TLM_SECTION sections_[TLM_SECTION_COUNT];
};

// ---------------------------------------------------- compiled tables

// The flag byte of an attribute entry (section 6), the one place it is
// encoded and decoded: kind in bits 5-7, domain + 1 in bits 2-4, variable in
// bit 1, reinitialised in bit 0.  Only the low three bits of the kind and of
// domain + 1 are kept.
struct TLM_ATTRIBUTE_FLAGS {
    ATTRIBUTE_KIND kind{}; // any of the three bits' values, as the byte gives it
    int32_t domain = 0;
    bool variable = false;
    bool reinitialised = false;

    uint8_t byte() const;
    static TLM_ATTRIBUTE_FLAGS of_byte(uint8_t byte);
};

struct TLM_COMPILED_ATTRIBUTE {
    uint32_t name = 0;
    uint32_t owner = 0; // name of the owning object (not written)
    uint32_t label = 0;
    uint32_t domain = 0;
    ATTRIBUTE_KIND kind{};
    uint32_t initial = 0; // initial-value expression
    uint8_t reinitialised = 0;
    uint8_t variable = 0;
    std::vector<uint32_t> values; // allowed symbols of an enumerated domain
};

// An interface of an object: its name and the numbers of the objects it
// lists (0 for a name that names no object).  Only a parsed level-0 study
// has interfaces.
struct TLM_COMPILED_INTERFACE {
    uint32_t name = 0;
    std::vector<uint32_t> objects;
};

struct TLM_COMPILED_OBJECT {
    uint32_t name = 0;
    uint32_t type = 0;
    uint32_t description = 0;
    std::vector<TLM_COMPILED_ATTRIBUTE> attributes;
    std::vector<TLM_COMPILED_INTERFACE> interfaces;
};

struct TLM_COMPILED_GROUP {
    std::vector<uint32_t> sets;
    uint32_t name = 0;
    uint32_t label = 0;
};

struct TLM_COMPILED_TRANSITION {
    std::vector<uint32_t> affectations;
    uint32_t name = 0;
    uint32_t label = 0;
    TRANSITION_KIND kind{}; // stored as the file or the instantiation gives it
    std::vector<uint32_t> parameters;
};

struct TLM_COMPILED_OCCUR_RULE {
    uint32_t name = 0;
    uint32_t object = 0;
    uint32_t label = 0;
    uint32_t group_set = 0;
    uint32_t condition = 0;
    uint32_t law = 0;
    std::deque<TLM_COMPILED_TRANSITION> transitions;
};

struct TLM_COMPILED_INTER_RULE {
    uint32_t name = 0;
    uint32_t object = 0;
    uint32_t label = 0;
    uint32_t group_set = 0;
    uint32_t condition = 0;
    std::vector<uint32_t> then_list;
    std::vector<uint32_t> else_list;
};

struct TLM_COMPILED_TERM {
    uint32_t coefficient = 0;
    uint32_t object = 0;
    uint32_t attribute = 0;
};

struct TLM_COMPILED_EQUATION {
    std::deque<TLM_COMPILED_TERM> terms;
    uint32_t name = 0;
    uint32_t object = 0;
    uint32_t label = 0;
    uint32_t condition = 0;
    uint32_t rhs = 0;
    EQUATION_KIND kind = EQUATION_LINEAR; // always so from the instantiation
};

// An equation system under construction.
struct TLM_MODEL_SYSTEM {
    std::deque<uint32_t> equations;
    uint32_t name = 0;
    uint32_t label = 0;
    uint32_t counters[2] = {0, 0};
};

class TLM_MODEL_SYSTEM_TAB : public std::deque<TLM_MODEL_SYSTEM> {
public:
    // The system with that name; null when absent.
    TLM_MODEL_SYSTEM* find(uint32_t name);
    // Its 1-based number; 0 when absent.
    uint32_t index_of(uint32_t name) const;
};

struct TLM_COMPILED_STAGE {
    std::vector<uint32_t> names; // the first is the stage's own name
    uint32_t condition = 0;
    uint32_t turn_limit = 0;
    uint32_t label = 0;
    std::vector<uint32_t> rules;
};

class TLM_COMPILED_TABLES {
public:
    // Every table empty; the name table is shared, not owned.
    explicit TLM_COMPILED_TABLES(SYMBOL_TAB* names);

    // Empties the groups and sets, then group 1 = `without_name`, group 2 =
    // `all`, set 1 = {1, 2}, listed by both groups.
    void fill(uint32_t all, uint32_t without_name);
    uint32_t group_index(uint32_t name) const;
    // Inserts the number of the named group into `set`, kept sorted (0 when
    // the name is not a group).
    void add_group_to_set(uint32_t name, std::vector<uint32_t>& set) const;
    // 1 for an empty set; else the number of an equal set, appended when new.
    uint32_t group_set_index(const std::vector<uint32_t>& set);
    uint32_t find_stage(uint32_t name) const;
    uint32_t object_index(uint32_t name) const;
    TLM_COMPILED_ATTRIBUTE* find_attribute(TLM_COMPILED_OBJECT& object, uint32_t name) const;

    // Writes the model into a temporary beside the file, which replaces the
    // file once complete; reports ALL_file_cant_be_open when it cannot be
    // opened, ALL_error_in_create_file when a write failed; the file stays as
    // it was when the write failed or drew an error.
    bool write_file(const char* file_name);

    SYMBOL_TAB* names;
    TLM_EXPR_TAB instructions;
    std::vector<TLM_AFFECTATION> affectations;
    std::deque<TLM_COMPILED_OBJECT> objects;
    std::deque<TLM_COMPILED_GROUP> groups;
    std::deque<std::vector<uint32_t>> group_sets;
    std::deque<TLM_COMPILED_OCCUR_RULE> occur_rules;
    std::deque<TLM_COMPILED_INTER_RULE> inter_rules;
    std::deque<TLM_COMPILED_EQUATION> equations;
    TLM_MODEL_SYSTEM_TAB systems;
    std::deque<TLM_COMPILED_STAGE> stages;
};

// Writes the header placeholder, sections 0, 2, 4, 5, 6, 7, 8, 9, 3, 10, 11,
// 1, 13, 12 (4, 5 and 12 hold a single 0), then the final header.  True when
// no error was reported on the level-0 catalogue meanwhile and the stream
// took every byte.
bool write_compiled_model(TLM_COMPILED_TABLES& tables, TLM_SECTION_FILE& file);
// Ends the writing of a compiled rules file opened on `stream`, the temporary
// of `output`: flushes and closes it, reports ALL_error_in_create_file when a
// byte did not reach the file, and discards it when any error was reported
// on level0_catalogue since the count `errors` was noted; otherwise renames it
// over the rules file.  True when the rules file is the complete new one; on
// false the rules file is as it was.
bool close_rules_file(BINFILE& stream, TEMPORARY_OUTPUT& output, uint32_t errors);
// The sections of the level-0 compile path, without the header: 0, 2, 5
// (empty: a count of 0), 6, 7, 8, 9, 3, 10, 11, 1, 13; sections 4 and 12 are
// not written.  True when the stream took every byte.
bool write_compiled_sections(TLM_COMPILED_TABLES& tables, TLM_SECTION_FILE& file);
