// The companion-document forms of OD algorithms: the algorithm element with
// its names and the construction rules it gives its types, and the elements
// of a type's rules, equations and rules (level1/io/algorithm_xml.cpp).
// Expressions are read into their read stage and written in their latest.
#pragma once

#include <cstdint>

struct ALGORITHME_OD;
struct OD_EQUATION;
struct OD_RULE;
struct OD_TYPE_RULES;
class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class TLM1_TYPE_TAB;
class XML_NODE;

// Reads the algorithm from its companion-document element; the type rules it
// holds go to their types.  True without error.
bool read_xml(const XML_NODE& element, ALGORITHME_OD& algorithm, SYMBOL_TAB& names, TLM1_TYPE_TAB& types,
              TLM1_EXPRESSION_TAB& expressions);
// An ALGORITHME_OD child with the names set, and, without a component type,
// the rules each type declares for it.  The equation systems and the trace
// level are not written.
void write_xml(XML_NODE* parent, const ALGORITHME_OD& algorithm, const SYMBOL_TAB& names,
               const TLM1_TYPE_TAB& types, const TLM1_EXPRESSION_TAB& expressions);

// The EQUATIONS, DEPART, ENTREE and SORTIE groups of a REGLES_TYPE element (a
// second equation of one name counts an error and is kept).  Returns the
// error count.
uint32_t read_xml(const XML_NODE& element, OD_TYPE_RULES& rules, SYMBOL_TAB& names,
                  TLM1_EXPRESSION_TAB& expressions);
// The groups that are not empty, under the parent.
void write_xml(XML_NODE* parent, const OD_TYPE_RULES& rules, const SYMBOL_TAB& names,
               const TLM1_EXPRESSION_TAB& expressions);

// NOM_EQUATION, NOM_SYSTEME, CONDITION_CPP, CONDITION and FORMULE; the parts
// keep their read stage.  Returns the error count.
uint32_t read_xml(const XML_NODE& element, OD_EQUATION& equation, SYMBOL_TAB& names,
                  TLM1_EXPRESSION_TAB& expressions);
// An EQUATION child with the fields set, each part in its latest stage.
void write_xml(XML_NODE* parent, const OD_EQUATION& equation, const SYMBOL_TAB& names,
               const TLM1_EXPRESSION_TAB& expressions);

// NOM_REGLE, CONDITION_CPP, SOIT, CONDITION, ALORS and SINON; the parts keep
// their read stage.  Returns the error count.
uint32_t read_xml(const XML_NODE& element, OD_RULE& rule, SYMBOL_TAB& names,
                  TLM1_EXPRESSION_TAB& expressions);
// A REGLE child with the fields set, each part in its latest stage.
void write_xml(XML_NODE* parent, const OD_RULE& rule, const SYMBOL_TAB& names,
               const TLM1_EXPRESSION_TAB& expressions);
