// Transitions: the alternatives of an occurrence rule, and the table of the
// probability laws.
//
// A transition says what may occur (its kind), when (a probability law and
// its parameter list) and what it does (an INDUCING action, and for a repair
// the failures it repairs).  Its parts are set once by the parser actions: a
// second value is reported and replaces the first.  Names are name ids of the
// knowledge base's name table; expressions are node indexes of its
// expression table (0 = none).
//
// The law table describes the 39 laws by code: parameter domains (R real, I
// integer; with `repeat` the whole group may repeat) and the check applied to
// the parameter values at instantiation.  Their keywords are those of
// law_keyword (support/keywords/keywords.h).
#pragma once

#include <cstdint>
#include <iosfwd>

#include "level0/engine/vocabulary.h"
#include "level1/kb/group_cond.h"
#include "level1/kb/tlm1_characteristic.h"
#include "utils/dyntab.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class XML_NODE;

// ---------------------------------------------------------------- laws

enum : uint32_t {
    LAW_NONE = 0,
    LAW_INSTANTANEOUS = 1,
    LAW_LAST = 39,
};

// What the instantiation checks of a law's parameter values.
enum class LAW_CHECK : uint8_t {
    none,
    probability,  // parameter 1 within [0, 1]
    not_negative, // parameter 1 not negative
    weibull,      // parameter 1 in [1, 3]; parameters 2 and 4 not negative
    gumbel,       // parameters 1 and 2 not negative
    shape_1_3,    // parameter 1 in [1, 3]
    shape_1_2,    // parameter 1 in [1, 2]
};

struct TLM_LAW {
    const char* parameters; // one letter per parameter: 'R' real, 'I' integer
    bool repeat;            // the parameter group may repeat
    LAW_CHECK check;
};

// Row `code` for codes 1 to 39; row 0 (no parameter, no check) for 0 and
// every other code.
const TLM_LAW& law_of(uint32_t code);
// The expected domains of the law's parameters (3 real, 2 integer), in
// order, and whether the group repeats.
bool law_parameter_domains(uint32_t code, DYNTAB<uint32_t>& domains);

// A parameter value at instantiation: its domain (2 integer, 3 real) and value.
struct LAW_VALUE {
    uint32_t domain;
    double value;
};
// Applies the law's check to the values of the domain it names (a real bound
// to a real value, an integer bound to an integer value; other values and
// missing positions are not checked); reports INST_law_value_out_of_bounds,
// INST_negative_law_value or INST_law_value_negative.  Returns the errors.
uint32_t check_law_values(uint32_t code, const LAW_VALUE* values, uint32_t count);

// ---------------------------------------------------------------- transitions

class TLM1_TRANSITION : public FILE_READ_ELT, public TLM1_CHARACTERISTIC {
public:
    static constexpr uint32_t REPAIRED_BLOCK = 4;

    TLM1_TRANSITION() = default;
    // As the parser begins one: every other part 0, no repaired name.
    TLM1_TRANSITION(const FILE_READ_ELT& position, uint32_t name, TRANSITION_KIND kind)
        : FILE_READ_ELT(position), TLM1_CHARACTERISTIC(name), kind_(kind)
    {
    }

    uint32_t name_id() const { return name; }
    TRANSITION_KIND kind() const { return kind_; }
    uint32_t law_code() const { return law_code_; }
    // The parts as read; the *_stages accessors give the three stages (read,
    // verified, resolved by the instantiation of a copy).
    uint32_t law_parameter() const { return law_parameter_.read; }
    uint32_t action() const { return action_.read; }
    const DEFERRED_EXPRESSION& law_parameter_stages() const { return law_parameter_; }
    const DEFERRED_EXPRESSION& action_stages() const { return action_; }
    // The same for the verification, which fills the verified stages.
    DEFERRED_EXPRESSION& law_parameter_stages() { return law_parameter_; }
    DEFERRED_EXPRESSION& action_stages() { return action_; }
    const TLM_NAME_LIST& repaired() const { return repaired_; }

    // The set-once parts; each returns the error count.
    uint32_t set_action(uint32_t action, const SYMBOL_TAB& names);
    uint32_t set_law(uint32_t code, uint32_t parameter, const SYMBOL_TAB& names);
    // Each pair of equal names of the list reports SCAN_name_used_twice_error;
    // the list is taken in any case.
    uint32_t set_repaired(const TLM_NAME_LIST& list, const SYMBOL_TAB& names);

    // A copy made before its original was verified takes the verified stages
    // of the parts it shares with it.
    void take_verification(const TLM1_TRANSITION& verified);

    // For the instantiation of a copy, where an unavailability becomes a
    // failure and a complement makes the law instantaneous.
    void set_kind(TRANSITION_KIND transition_kind) { kind_ = transition_kind; }
    void set_law_code(uint32_t code) { law_code_ = code; }

    // An ALTERNATIVE element: NAME, LABEL, DIST, PARAMETER, TYPE, INDUCING and
    // one REPAIR per repaired name.
    void write_xml(XML_NODE* parent, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions) const;
    // The transition's lines in an occurrence rule (keywords in the current language).
    void write_text(std::ostream& os, const SYMBOL_TAB& names, const TLM1_EXPRESSION_TAB& expressions,
                    bool skip_repaired) const;

private:
    DEFERRED_EXPRESSION law_parameter_;
    uint32_t law_code_ = 0;
    TRANSITION_KIND kind_{};
    DEFERRED_EXPRESSION action_;
    TLM_NAME_LIST repaired_{REPAIRED_BLOCK};
};
