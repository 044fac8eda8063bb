// The parser of study texts: the configuration parser where objects are
// declared freely, type definitions are refused and the GLOBAL block gives
// the values of the global object.
//
// A refused TYPE is still read into a type of the parser's own, so that its
// fields are checked, and dropped at its end.  A GLOBAL block fills the
// GLOBAL type's system object, which the model merges into the one it holds.
#pragma once

#include <cstdint>

#include "level1/study/config_parser.h"

class TLM0_PARSER : public TLM0_CONFIG_PARSER {
public:
    explicit TLM0_PARSER(TLM0_MODEL* model);

    // Ordinary and system objects alike.
    void begin_object(const TOKEN_VALUE* location, uint32_t name, uint32_t type, uint32_t kind) override;
    // A named type is refused (ALL_no_type_definition_in_BDF); without a name
    // (GLOBAL) the global object becomes current.
    void begin_type(const TOKEN_VALUE* location, uint32_t name) override;
    // The GLOBAL block's object is added when the parse is still ok; a
    // refused type is dropped.
    void end_type() override;
};
