// The level-0 text of a treatment turned into a compiled rules file, kept
// apart from the level-1 headers (both levels name their value domains alike).
#pragma once

#include <cstdint>

// Parses and verifies the level-0 text file in a fresh parse context (its
// expressions folded by fold_level: 0 none, 1 constant operators, 2 also
// named constants), then, when that succeeded, compiles it into the rules
// file.  True when both succeeded; the parser's and compiler's messages say why not.
bool compile_level0_text(const char* text_file, const char* rules_file, uint8_t fold_level);
