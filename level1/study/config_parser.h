// The parser of configuration texts: the knowledge-base parser with the
// CONFIGURATION blocks and their VALEURS entries.
//
// A configuration under construction is held by the parser with the context
// depth its begin_ found; its end copies it into the study model
// (TLM0_MODEL::add_configuration) and drops it.  A configured value is only
// recorded here: its names are resolved when the study is verified.  An
// erroneous VALEURS entry keeps the refusing default.
#pragma once

#include <cstdint>

#include "level1/parse/tlm1_parser.h"
#include "level1/study/tlm0_configuration.h"
#include "level1/study/tlm0_model.h"

class TLM0_CONFIG_PARSER : public TLM1_PARSER {
public:
    // Works on the study model's tables; no configuration is current.
    explicit TLM0_CONFIG_PARSER(TLM0_MODEL* model);

    TLM0_MODEL* study() const { return study_; }

    // In a configuration: its description (a second one is reported and the
    // first kept); elsewhere as in a knowledge base.
    void set_description(uint32_t text) override;
    void begin_configuration(const TOKEN_VALUE* location, uint32_t name) override;
    void begin_values(const TOKEN_VALUE* location) override;
    // Appends {object, variable, position, value} to the current configuration.
    void set_configured_value(const TOKEN_VALUE* location, uint32_t object, uint32_t variable,
                              uint32_t value) override;
    void end_values() override;
    // Adds the configuration to the study, then drops it.
    void end_configuration() override;
    void drop_configuration() override;

    // The configuration under construction, null when none (for tests and tools).
    const TLM0_CONFIGURATION* current_configuration() const { return configuration_.get(); }

private:
    TLM1_HELD_ITEM<TLM0_CONFIGURATION> configuration_;
    uint32_t values_depth_ = 0;
    bool in_values_ = false;
    TLM0_MODEL* study_;
};
