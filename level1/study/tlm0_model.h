// The study model: a knowledge base together with what a treatment adds to
// it before it is turned into level 0 (its configurations, the selected rule
// groups, the options of the instantiation and of the output).
//
// TLM0_MODEL keeps both virtual operations of TLM1_MODEL and adds tables and
// words of its own.  Study and configuration texts are read into it by the
// study and configuration parsers.
#pragma once

#include <cstdint>

#include "level1/kb/tlm1_model.h"
#include "level1/study/tlm0_configuration.h"
#include "utils/bloctab.h"
#include "utils/hash_tables.h"

class TLM0_MODEL : public TLM1_MODEL {
public:
    static constexpr uint32_t CONFIGURATION_BLOCK = 10;

    // The knowledge-base part as TLM1_MODEL builds it (with the GLOBAL type
    // and its system object when create_global_items is set), no
    // configuration, no selected group, option words 0, flags false.
    explicit TLM0_MODEL(bool create_global_items = false);
    TLM0_MODEL(const TLM0_MODEL&) = delete;
    TLM0_MODEL& operator=(const TLM0_MODEL&) = delete;

    // Appends a copy of the configuration; one of a name already held is
    // reported (SCAN_configuration_defined_twice) and added all the same.  A
    // configuration without kind becomes the base when it is the only one,
    // else an overload.  Returns the error count.
    uint32_t add_configuration(const TLM0_CONFIGURATION& configuration);
    // The first configuration of that name, null when none.
    TLM0_CONFIGURATION* find_configuration(uint32_t name_id) const;

    BLOCTAB<TLM0_CONFIGURATION> configurations{CONFIGURATION_BLOCK};
    TLM_HNAME_TAB selected_groups; // name id 0: the rules without group
    uint32_t instantiation_options = 0;
    uint32_t output_form = 0;
    uint8_t study_fatal = 0;
    uint8_t simulation_mode = 0;
    uint32_t tree_object = 0; // name id, 0 = none
};
