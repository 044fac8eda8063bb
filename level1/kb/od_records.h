// The records of OD algorithms and graphic descriptions that the knowledge
// base and its types hold: a type's construction rules for an algorithm with
// their equations and rules, the graphic variants and connection points of a
// type, the search filters and processing models of the workbench, and the
// algorithms themselves.
#pragma once

#include <cstdint>

#include "level1/kb/deferred_expression.h"
#include "level1/kb/file_read_elt.h"
#include "level1/kb/tlm1_characteristic.h"
#include "operators/tlm1_operator.h"
#include "utils/bloctab.h"
#include "utils/hash_tables.h"

class SYMBOL_TAB;
class TLM0_INST_ENVIRONNEMENT;
class TLM1_OBJECT;
class TLM1_TYPE_TAB;

// A construction equation of an OD algorithm: its precompilation condition,
// condition and formula, the equation system it belongs to and its name.
struct OD_EQUATION : FILE_READ_ELT {
    DEFERRED_EXPRESSION precompilation_condition;
    DEFERRED_EXPRESSION condition;
    DEFERRED_EXPRESSION formula;
    uint32_t system = 0;
    uint32_t name = 0;
};

// A construction rule of an OD algorithm.
struct OD_RULE : FILE_READ_ELT {
    DEFERRED_EXPRESSION precompilation_condition;
    DEFERRED_EXPRESSION given;
    DEFERRED_EXPRESSION condition;
    DEFERRED_EXPRESSION then_part;
    DEFERRED_EXPRESSION else_part;
    uint32_t name = 0;
};

// A type's construction rules for one OD algorithm: the characteristic part
// is named by the algorithm (owner: the type; origin: the type it was taken
// over from, 0 when the type declares it).
struct OD_TYPE_RULES : FILE_READ_ELT, TLM1_CHARACTERISTIC {
    static constexpr uint32_t LIST_BLOCK = 10;

    OD_TYPE_RULES() = default;
    // Position 0, 0; named by the algorithm.
    explicit OD_TYPE_RULES(uint32_t algorithm_name) : TLM1_CHARACTERISTIC(algorithm_name) {}

    // Takes over the other record (an ancestor's or a redefinition): its
    // non-zero origin and label and its position; each of its equations
    // replaces the held one of the same non-zero name or is appended; each of
    // its rule lists, when not empty, replaces this record's.
    void merge(const OD_TYPE_RULES& other);

    BLOCTAB<OD_EQUATION>& equation_list() { return equations; }
    const BLOCTAB<OD_EQUATION>& equation_list() const { return equations; }

    BLOCTAB<OD_EQUATION> equations{LIST_BLOCK};
    BLOCTAB<OD_RULE> start_rules{LIST_BLOCK};
    BLOCTAB<OD_RULE> input_rules{LIST_BLOCK};
    BLOCTAB<OD_RULE> output_rules{LIST_BLOCK};
};

// The first record of the algorithm in the list, null when none.
OD_TYPE_RULES* find_type_rules(const BLOCTAB<OD_TYPE_RULES>& list, uint32_t algorithm_name);
// The first equation of that name in the list; null when none and for the name 0.
OD_EQUATION* find_od_equation(const BLOCTAB<OD_EQUATION>& list, uint32_t name_id);

// Runs the rules that the object's type carries for the environment's current
// algorithm (the start rules when `first`, else the input rules; then the
// output rules), the object being the current one meanwhile.  0 when the type
// has none, or when the rules ended or stopped the object's rules; else an
// error count or a stop code.  Defined with the execution of the algorithms
// (level1/algo/od_execution.cpp).
int32_t execute_algorithm_rules(TLM1_OBJECT& object, TLM0_INST_ENVIRONNEMENT& env, bool first);

// ---------------------------------------------------------------- graphic descriptions
//
// Read from the companion document of the knowledge base; a record read takes
// the element's file and line as its position, where its checks report.  The
// readers intern names in the knowledge base's name table.

// What the graphic variants and connection points of a type share: the type
// holding them (owner) and the type whose member of the same name they take
// over (inherits_from, 0 = none).
struct GR_TYPE_MEMBER : FILE_READ_ELT {
    uint32_t name = 0;
    uint32_t error_count = 0;
    uint32_t owner = 0;
    uint32_t inherits_from = 0;

    GR_TYPE_MEMBER() = default;
    GR_TYPE_MEMBER(const FILE_READ_ELT& position, uint32_t name_id) : FILE_READ_ELT(position), name(name_id)
    {
    }
};

// A display variant of a type, chosen by its condition.
struct GR_VARIANT : GR_TYPE_MEMBER {
    using GR_TYPE_MEMBER::GR_TYPE_MEMBER;

    // Takes the condition and visualisation of the variant of the same name
    // of the type it inherits from.  Returns the error count.
    uint32_t inherit(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names);

    uint32_t condition = 0;     // node index, 0 = none
    uint32_t visualisation = 0; // display mode, 0 = none
};

// Point kinds of connection points.
enum : uint32_t {
    GR_POINT_OTHER = 0,
    GR_POINT_START = 1,  // starting point of a link
    GR_POINT_TARGET = 2, // target point of a link
    GR_POINT_NODE = 3,   // connection point of a node
};

// The interfaces that one kind of filling rule names.
struct GR_FILL_RULE_LIST : BLOCTAB<uint32_t> {
    GR_FILL_RULE_LIST() : BLOCTAB<uint32_t>(10) {}
};

struct GR_CONNECTION_POINT;

// A connection that a point accepts: from the point of that name (0: any) of
// objects of the point class, filling the interfaces of its rule lists
// (list k: graphic rule kind k; list 0 unused).
struct ACCEPTED_CONNECTION : FILE_READ_ELT {
    uint32_t name = 0;
    uint32_t point_class = 0;
    GR_FILL_RULE_LIST fill_rules[9];
};

// A point of a type where links are connected.
struct GR_CONNECTION_POINT : GR_TYPE_MEMBER {
    static constexpr uint32_t LIST_BLOCK = 10;

    using GR_TYPE_MEMBER::GR_TYPE_MEMBER;

    // Takes x, y, the point kind and the accepted connections of the point of
    // the same name of the type it inherits from.  Returns the error count.
    uint32_t inherit(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names);

    int32_t x = 0;
    int32_t y = 0;
    BLOCTAB<ACCEPTED_CONNECTION> accepted_connections{LIST_BLOCK};
    uint32_t point_kind = GR_POINT_OTHER;
};

// A named item of the knowledge base: position and name.
struct TLM_NAMED_RECORD : FILE_READ_ELT {
    uint32_t name = 0;

    TLM_NAMED_RECORD() = default;
    TLM_NAMED_RECORD(const FILE_READ_ELT& position, uint32_t name_id) : FILE_READ_ELT(position), name(name_id)
    {
    }
};

// A search filter of the workbench: the types it selects.
struct GR_FILTER : TLM_NAMED_RECORD {
    using TLM_NAMED_RECORD::TLM_NAMED_RECORD;

    BLOCTAB<uint32_t> type_names{10};
};

// A processing model of the workbench: the display modes it allows and the
// rule groups it runs.
struct GR_PROCESSING_MODEL : TLM_NAMED_RECORD {
    using TLM_NAMED_RECORD::TLM_NAMED_RECORD;

    BLOCTAB<uint32_t> display_modes{10};
    BLOCTAB<uint32_t> rule_groups{10};
};

// One row of an equation system being built: the construction equation of
// one object, its instantiated condition and one coefficient node per entry
// of the system's unknown list (entry 1: the constant term; 0 = none).
struct OD_EQUATION_ROW {
    static constexpr uint32_t COEFFICIENT_BLOCK = 10;

    uint32_t condition = 0; // node index, 0 = always active
    BLOCTAB<uint32_t> coefficients{COEFFICIENT_BLOCK};
    uint32_t equation_name = 0;
    uint32_t object_name = 0;
    uint8_t active = 0;
};

// An equation system of an algorithm, known by its name.  Its rows and
// unknowns exist from its building to the end of the action that built it.
struct TLM_EQUATION_SYSTEM : FILE_READ_ELT {
    static constexpr uint32_t LIST_BLOCK = 10;

    uint32_t name = 0;
    BLOCTAB<OD_EQUATION_ROW> rows{LIST_BLOCK};
    // The unknowns in the order they were first met, entry 1 the constant
    // slot; while solving, `column` is the matrix column (1-based, 0 = none).
    BLOCTAB<TLM1_LINEAR_TERM> unknowns{LIST_BLOCK};

    TLM_EQUATION_SYSTEM() = default;
    explicit TLM_EQUATION_SYSTEM(uint32_t name_id) : name(name_id) {}
};

// The systems are built, solved and cleared by the action that solves one
// (operators/op_execution.cpp); defined with the equation systems
// (level1/algo/equation_system.cpp).
//
// One row per construction equation of this system that the objects of the
// study carry for the environment's current algorithm and whose condition is
// not false.  Returns the errors.
uint32_t build(TLM0_INST_ENVIRONNEMENT& env, TLM_EQUATION_SYSTEM& system);
// The active rows solved; each unknown's variable takes its value as a real
// literal.  A non-square or singular matrix, or a coefficient without value,
// changes no variable.  Returns the errors.
uint32_t solve(TLM0_INST_ENVIRONNEMENT& env, TLM_EQUATION_SYSTEM& system);
// Empties the rows and the unknowns.
void clear_solution(TLM_EQUATION_SYSTEM& system);

// An OD algorithm: the types it builds and, for the block-building form, the
// component type, the interfaces that connect blocks and components, and the
// naming type with its interface.  Every name is a symbol of the knowledge
// base's name table, 0 = not given.
struct ALGORITHME_OD : TLM_NAMED_RECORD {
    static constexpr uint32_t LIST_BLOCK = 10;
    static constexpr uint32_t BUILT_TYPE_BLOCK = 4;

    using TLM_NAMED_RECORD::TLM_NAMED_RECORD;
    // The block-building form with its one built type.
    ALGORITHME_OD(const FILE_READ_ELT& position, uint32_t name_id, uint32_t loop_name, uint32_t built_type,
                  uint32_t component_type_name, uint32_t block_component, uint32_t block_downstream,
                  uint32_t block_upstream, uint32_t component_downstream, uint32_t component_upstream,
                  uint32_t component_block, uint32_t naming_type_name, uint32_t naming_interface_name);

    // The first equation system of that name, null when none.
    TLM_EQUATION_SYSTEM* find_equation_system(uint32_t name_id) const
    {
        for (uint32_t i = 1; i <= equation_systems.nb_cur(); ++i)
            if (equation_systems.element(i)->name == name_id)
                return equation_systems.element(i);
        return nullptr;
    }

    uint32_t loop = 0; // the loop algorithm
    uint32_t component_type = 0;
    uint32_t block_component_interface = 0;
    uint32_t block_upstream_interface = 0;
    uint32_t block_downstream_interface = 0;
    uint32_t component_upstream_interface = 0;
    uint32_t component_downstream_interface = 0;
    uint32_t component_block_interface = 0;
    uint32_t naming_type = 0;
    uint32_t naming_interface = 0;
    uint32_t trace_level = 0; // of execution, 0 = none
    BLOCTAB<TLM_EQUATION_SYSTEM> equation_systems{LIST_BLOCK};
    BLOCTAB<uint32_t> built_objects{LIST_BLOCK};     // names of the objects the last execution built
    BLOCTAB<uint32_t> built_types{BUILT_TYPE_BLOCK}; // names of the types the algorithm builds
};

// The algorithms of a knowledge base, keyed by name (5 buckets, block 5).
class ALGORITHME_OD_TAB : public KEYED_HTABLE<ALGORITHME_OD, HTABLE_KIND::algorithms,
                                              &field_key_code<ALGORITHME_OD, &ALGORITHME_OD::name>,
                                              &field_key_equal<ALGORITHME_OD, &ALGORITHME_OD::name>> {
public:
    // The algorithm of that name, null when none.
    ALGORITHME_OD* find(uint32_t name_id) const
    {
        ALGORITHME_OD probe(FILE_READ_ELT(), name_id);
        return HTABLE<ALGORITHME_OD>::find(&probe);
    }
};
