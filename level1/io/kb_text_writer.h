// The level-1 text of a knowledge base and of its types
// (level1/io/kb_text_writer.cpp), keywords in the current language.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "support/messages/message_name.h"

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class TLM1_MODEL;
class TLM1_TYPE;
class TLM1_TYPE_TAB;
class TLM_DOMAIN_TAB;
class TLM_HNAME_TAB;
class TLM_NAME_ENTRY_LIST;

// The word of the heading key and a line per entry ("\t", the name, its label
// and ";\n"), then a line end; with a selection, only the entries it holds.
// Nothing when no entry is written.
void write_name_entries(std::ostream& out, MESSAGE_NAME heading_key, const TLM_NAME_ENTRY_LIST& list,
                        const SYMBOL_TAB& names, const TLM_HNAME_TAB* selected = nullptr);
// The type in level-1 text.  The members inherited from types of `types` are
// written too, each behind a comment naming where it comes from; the KIND_OF
// clause is written when a parent other than the root type is given.
void write_text(std::ostream& out, const TLM1_TYPE& type, const TLM1_TYPE_TAB& types,
                const TLM_DOMAIN_TAB& domains, const SYMBOL_TAB& names,
                const TLM1_EXPRESSION_TAB& expressions, uint32_t root_type);
// The base in level-1 text; the stage of trees is declared first when the
// base has none.  complete: the types are written with the members they
// inherit.
void write_text(std::ostream& out, TLM1_MODEL& kb, bool complete);
