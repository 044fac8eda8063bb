// Fault-tree generation: the study instantiated into a compiled rules file,
// a parameter document for the fault-tree generator, the generator run and
// its output checked.
//
// The server builds no tree itself.  It writes, in its current folder,
// "tmptlm0.rir" (and, on the text route, "tmptlm0.tk"), and "tmptalme.xml":
// the root of the request's parameter document copied with the instantiated
// study appended as its last child TREE.  It then runs the generator
// "halvek" of its own program folder, by its absolute path and with an
// argument vector (never a shell):
//   tmptlm0.rir tmptalme.xml -lang WORD -Tlm0lang WORD -o FILE
// the words "english" or "français" (ISO-8859-1) for the languages of the
// messages and of the keywords.  The generator's standard streams go into
// "errors.txt", which is kept for the user whenever the generation failed
// after it ran.  The working files stay on disk; the study is reset to the
// verified knowledge base whatever happened.
#pragma once

#include "support/text/zstring.h"
#include "utils/bloctab.h"

// The program file name of the generator, in the server's program folder.
inline constexpr const char* FAULT_TREE_PROGRAM = "halvek";

// Generates the fault tree into output_file.  The configuration (XML or
// text), the event tree, the macro file (source or header) and the groups
// are those of the treatment; parameter_file is the generator's parameter
// document.  True when the generator wrote a non-empty output file.
bool generate_fault_tree(const char* output_file, bool config_is_xml, const char* config_file,
                         const char* event_tree_file, const char* parameter_file, const char* macro_file,
                         bool macro_is_source, const BLOCTAB<ZSTRING>& groups);
