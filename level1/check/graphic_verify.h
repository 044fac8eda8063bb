// The checks of the graphic descriptions of a knowledge base: the variants
// and connection points of the type under control (with their accepted
// connections and filling rules), and the base's filters and processing
// models.
#pragma once

#include <cstdint>

struct ACCEPTED_CONNECTION;
struct GR_CONNECTION_POINT;
struct GR_FILTER;
struct GR_PROCESSING_MODEL;
struct GR_VARIANT;
class SYMBOL_TAB;
class TLM_HNAME_TAB;
class TLM_NAME_ENTRY_LIST;
class TLM1_TYPE_TAB;
class TLM1_VERIF_ENVIRONNEMENT;

// The visualisation must be one of the base's, the condition a boolean
// expression of the type under control.  Adds the errors to the variant's
// count and returns it.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, GR_VARIANT& variant);

// The rule kinds must suit the kind of the point, then the rules the
// types on both ends.  Returns the errors found.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, const ACCEPTED_CONNECTION& connection,
                const GR_CONNECTION_POINT& point);

// Verifies each accepted connection; adds the errors to the point's count
// and returns it.
uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, GR_CONNECTION_POINT& point);

// Every type named must exist.  Returns the errors found.
uint32_t verify(const GR_FILTER& filter, const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names);

// Every group must be declared and every display mode one of the base's.
// Returns the errors found.
uint32_t verify(const GR_PROCESSING_MODEL& model, const TLM_NAME_ENTRY_LIST& groups,
                const TLM_HNAME_TAB& visualisations, const SYMBOL_TAB& names);
