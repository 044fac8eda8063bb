// The records that the emission of stages and objects appends to the level-0
// tables, as text, and the stages of a rules file read back through the
// level-0 loader (beside tests/level1/level0_tables.h, in a unit of its own
// for the same reason).
#pragma once

#include <cstdint>
#include <string>

class SYMBOL_TAB;
class TLM_COMPILED_TABLES;

namespace kbtest {

// Each object record on a line: "name:type[:description]", then each
// attribute as " name(kind,domain[,reinit][,=instruction])".
std::string level0_objects(const TLM_COMPILED_TABLES& tables, const SYMBOL_TAB& names);
// Each stage record on a line: its names joined by ",", then " label=..."
// and " if=instruction" when set, and " rules=" with the rule numbers.
std::string level0_stages(const TLM_COMPILED_TABLES& tables, const SYMBOL_TAB& names);
// Each instruction on a line: "n: opcode", then each operand in use as
// " kind:word1:word2".
std::string level0_instructions(const TLM_COMPILED_TABLES& tables);
// The stages of the rules file at the path as the loader reads them,
// "names|rules" on a line each; "load failed" when it refuses the file.
std::string loaded_stages(const std::string& path);

} // namespace kbtest
