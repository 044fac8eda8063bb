// Verification of a whole knowledge base: the fixed sequence of passes over
// the base, and the passes that the study and the editing requests run on
// their own (the reliability-model sets, the control of objects).
#pragma once

class TLM1_MODEL;
class TLM1_VERIF_ENVIRONNEMENT;

// Verification of the whole base.  Unless the base is verified already,
// five passes run in order and the first that fails stops them: the
// coherence of the base, inheritance (and the objects built from their
// types), the interfaces of the types, the stages and the types, the OD
// algorithms.  A failure leaves the state -1 and returns false.  Once they
// passed (state 2), the reliability-model sets and the system objects are
// verified, every time; true when both were sound, the state staying 2.
bool verify_knowledge_base(TLM1_MODEL& kb);

// The five passes in order, up to the first that fails (false).
bool run_verification_passes(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env);

// The passes, each true when it counted no error.  Warnings (a system, a
// group or a stage declared and never used) never fail the coherence.
bool coherence_control(TLM1_MODEL& kb);
bool control_interfaces(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env);
bool control_stages_and_types(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env);
bool verify_algorithms(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env);
// Each set in list order: verified, then its models instantiated at the
// level of the base; a set that fails is dropped and the next one follows.
bool verify_fiab_model_sets(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env);
// The control of every object, but the non-system ones when asked and
// those controlled already (state 4 or more) when asked.
bool control_objects(TLM1_MODEL& kb, TLM1_VERIF_ENVIRONNEMENT& env, bool only_system_objects,
                     bool only_unfinished);
