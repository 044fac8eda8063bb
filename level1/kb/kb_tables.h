// The tables of one knowledge base that its items are read, written and
// verified against: a set of pointers into the base (or into the pieces a
// test or a configuration puts together), any of them null when absent.  An
// environment is made from it and gives it back; the items' own writers and
// queries take it where they need more than the name table.
#pragma once

class SYMBOL_TAB;
class TLM1_EXPRESSION_TAB;
class TLM1_TYPE_TAB;
class TLM1_FIAB_MODEL_MODEL_TAB;
class TLM1_OBJECT_TAB;
class ALGORITHME_OD_TAB;
class TLM_DOMAIN_TAB;
class TLM1_PRECOMP_CST_TAB;

// The knowledge-base tables an environment works on.
struct TLM1_ENVIRONMENT_TABLES {
    TLM1_TYPE_TAB* types = nullptr;
    TLM1_FIAB_MODEL_MODEL_TAB* fiab_models = nullptr;
    TLM_DOMAIN_TAB* domains = nullptr;
    ALGORITHME_OD_TAB* algorithms = nullptr;
    TLM1_PRECOMP_CST_TAB* precomputed_constants = nullptr;
    TLM1_EXPRESSION_TAB* expressions = nullptr;
    SYMBOL_TAB* names = nullptr;
    TLM1_OBJECT_TAB* objects = nullptr;
};
