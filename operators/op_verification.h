// Texts and guards that the verification bodies of every operator family share.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "level1/expr/tlm1_expression.h"
#include "support/messages/message_name.h"
#include "utils/dyntab.h"

class TLM1_OPERATOR;
class TLM1_ENVIRONNEMENT;
class TLM1_VERIF_ENVIRONNEMENT;

// The enumerated domain made of the one name, found or added in the
// environment's domain table; DOMAIN_ENUMERATED without a table.
uint32_t enumerated_domain_of_name(TLM1_ENVIRONNEMENT& env, uint32_t name);

// The text of a domain code in the current language, as the messages cite
// it; empty for DOMAIN_ERROR.
std::string verification_domain_text(const TLM1_VERIF_ENVIRONNEMENT& env, uint32_t domain);
// The source form of a node, "" for no node.
std::string verification_node_text(const TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& node);
// The source form of a node, built the first time it is asked for: most
// verifications cite their node only when they report, and building the text
// costs more than the checks themselves.
class LAZY_NODE_TEXT {
public:
    LAZY_NODE_TEXT(const TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& node) : env_(env), node_(node)
    {
    }
    LAZY_NODE_TEXT(const LAZY_NODE_TEXT&) = delete;
    LAZY_NODE_TEXT& operator=(const LAZY_NODE_TEXT&) = delete;
    const std::string& str() const
    {
        if (!text_)
            text_ = verification_node_text(env_, node_);
        return *text_;
    }
    const char* c_str() const { return str().c_str(); }

private:
    const TLM1_VERIF_ENVIRONNEMENT& env_;
    TLM1_EXPRESSION node_;
    mutable std::optional<std::string> text_;
};
// The source form of the node of a key (made in the environment's table).
std::string verification_key_text(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION_KEY& key);
// The keyword of an operator in the current language.
const char* verification_keyword_text(const TLM1_OPERATOR& op);
// Reports a key of the main catalogue: 1 when it counts as an error, else 0.
uint32_t verification_report(MESSAGE_NAME key, ...);
// Resets the record and verifies the operand (none: nothing, no error);
// `verified` receives the verified node, the operand itself when the
// operation makes none.  Returns the errors.
uint32_t verify_operand(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& operand,
                        TLM1_EXPRESSION& verified);
// Reports that the domain does not suit the operator of the key's
// expression (VER_domain_incompatible_with_operator); returns the errors.
uint32_t report_domain_against_operator(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION_KEY& key,
                                        uint32_t domain);
// The parameter kinds of a random draw by law (law index 0 to 13): 2 integer,
// 3 real, in order, and whether the list repeats (parameters in groups).  The
// verification and the compilation of the draws read the same lists.
bool rnd_parameter_kinds(uint32_t law, DYNTAB<uint32_t>& kinds);

// Pops the environment back to the level it had when the guard was made
// (also when an exception leaves the scope).
class LEVEL_GUARD {
public:
    explicit LEVEL_GUARD(TLM1_ENVIRONNEMENT& env);
    LEVEL_GUARD(const LEVEL_GUARD&) = delete;
    LEVEL_GUARD& operator=(const LEVEL_GUARD&) = delete;
    ~LEVEL_GUARD();

private:
    TLM1_ENVIRONNEMENT& env_;
    uint32_t level_;
};
