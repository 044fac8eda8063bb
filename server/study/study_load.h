// Loading a knowledge base and a study into the current study model.
//
// A session gets its knowledge base from one load: a level-1 text file
// (extension .tk) passed through the C preprocessor with the constants
// defined beforehand, parsed into the current study, completed by its
// companion XML document and verified.  A study (objects written in the same
// language) can then be loaded once on top of it.  Every message goes
// through the main catalogue, into the current answer during a request.
//
// The preprocessed text goes into a working file of the current folder that
// did not exist before the load (the base name with .tk, else "tmpgcc.txt",
// else a fresh private temporary file), and the load removes it again: a
// file of the user's is never written over nor removed.
#pragma once

// Adds the preprocessor constant {name, value} for the knowledge-base load;
// a name already defined keeps its first value.  Only before any load
// (status 2); otherwise the status error and XML_BDC_already_loaded.
void define_precompiled_constant(const char* name, const char* value);

// Loads and verifies the knowledge base of the .tk file into the current
// study, its root type named root_type.  companion: null for none, "" to
// look for the .bdc (else .xml) file beside the knowledge base, otherwise
// the companion file itself.  With an answer document the answer gets the
// keyword language of the base (BDC_LANGUAGE); without one, success is
// reported as XML_BDC_loaded_verified.  True when the base was loaded and
// verified.
bool load_knowledge_base(const char* companion, const char* file, const char* root_type);
// After a refused load: reports XML_BDC_restart_needed when an earlier load
// failed (the knowledge base stays as that load left it until a restart).
void report_restart_needed();

// Loads and verifies a study file on the verified knowledge base, once per
// process; XML_BDF_loaded_verified on success, and true.
bool load_study(const char* file);

// True once a study has been loaded and verified in this process.
bool study_loaded();
