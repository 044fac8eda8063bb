// The session of the processing server: the one current study model of the
// process, its status as the requests see it, the guards the request
// handlers call, and the temporary files of the simulation modes.
//
// The status is never stored: each call computes it from the current study
// (TLM0_MODEL::status).  A guard that refuses a request reports one error
// naming the current status, which is then the request's whole answer.
#pragma once

#include <cstdint>

class TLM0_MODEL;
class TLM1_MODEL;

// The size of a status text buffer and of a status error message.
inline constexpr uint32_t STATUS_TEXT_SIZE = 1024;

// The current study, null before new_session.
TLM0_MODEL* current_study();
// The name id, in the current study's name table, of the origin of the
// elements that requests create; 0 before new_session.
uint32_t origin_name();

// Replaces the current study by a new, empty one (no knowledge base) and
// interns the origin name in it.  True when a current study exists.
bool new_session();
// The same on a copy of a knowledge base (one that a load left, say) instead
// of an empty one: the new study holds what a new session and that load
// would leave in it.
bool new_session(const TLM1_MODEL& knowledge_base);
// Removes "tmptlm0.rir" and "tmptlm0.tk" of the current folder, each only
// when it is a regular file that may be read and written, then resets the
// study.
void remove_temporary_files();

// The status of the current study (0 without one); with a buffer of
// STATUS_TEXT_SIZE bytes, also its text.
uint32_t status_text(char* buffer);
// True when the current status equals the required one (exact) or is at
// least it; otherwise reports XML_free_error with the status text and
// gives false.
bool require_status(uint32_t required, bool exact);
// Serves STATUS: a STATUS element with the status text as LABEL in the
// current answer, or the text as a plain message without an answer.
void report_status();
// True when a knowledge base is loaded (status at least 3); otherwise
// reports XML_no_bdc_loaded and gives false.
bool require_knowledge_base();
// Serves VERIFY_ID_TLM1: XML_verif_ok when the text is exactly one
// identifier of the language; otherwise an error always answers it.
// The knowledge base is not touched.
void verify_name(const char* text);
