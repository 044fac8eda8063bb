// The level-0 side of the study treatment tests, kept in a unit of its own
// (the level-0 and level-1 headers each name the value domains): a compiled
// rules file read back through the level-0 loader, checked record by record,
// and run in the simulation session.
#pragma once

#include <string>

namespace rules_check {

// The loaded model printed as level-0 text, or "refused: " and the
// loader's reason.
std::string loaded_text(const std::string& path);
// The records of the loaded file that break the file's rules, one per line
// ("" when none): an instruction whose opcode is not below 90 or whose
// operand names an instruction, object or attribute outside the tables; an
// affectation, rule or stage that does.  "refused: ..." when the loader
// refuses the file.
std::string invalid_records(const std::string& path);
// Loads the file into the simulation session, keeps every rule and
// starts the interactive simulation; the fireable transitions of the
// initial state as the session lists them, or "failed" (the session is
// stopped again in both cases).
std::string initial_transitions(const std::string& path);

} // namespace rules_check
