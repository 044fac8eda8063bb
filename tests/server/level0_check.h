// Test helper: what the level-0 engine makes of a study's output, behind
// texts only (the level-0 and level-1 headers do not mix in one source).
#pragma once

#include <string>

namespace server_test {

// Parses a level-0 text and compiles it into the rules file; "" when both
// went well, else "failed: " and the level-0 messages.
std::string parse_and_compile(const std::string& text_file, const std::string& rules_file);

// What the simulation session shows of a rules file: its initial state and
// the transitions that may fire in it, as XML; "not started" and the
// messages when it does not load or start.
std::string simulated(const std::string& rules_file);

// What a simulation session loads from a rules file, for comparing two
// rules files of one study: the printed model (PRINT_TLM0_MODEL), the
// transitions of the first state (LIST_TRANSITIONS) and every object's
// values (SHOW_OBJECT), as text; "not started" and the messages when the
// file does not load or start.
std::string loaded_model(const std::string& rules_file);

} // namespace server_test
