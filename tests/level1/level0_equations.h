// The equation side of the level-0 tables in the emission tests, kept in a
// unit of its own as level0_readback.h is (the level-0 and level-1 headers
// both name the value domains).
#pragma once

#include <cstdint>
#include <string>

class SYMBOL_TAB;
class TLM_COMPILED_TABLES;

namespace readback {

// Appends an empty equation system of that name.
void add_system(TLM_COMPILED_TABLES& tables, uint32_t name);
// Each equation on a line: "name object [label] [if=instruction] rhs=instruction"
// then its terms " coefficient*object:attribute" with a "!" after an
// attribute that is not variable; then each system as "system: numbers".
std::string equations(const TLM_COMPILED_TABLES& tables, const SYMBOL_TAB& names);

} // namespace readback
