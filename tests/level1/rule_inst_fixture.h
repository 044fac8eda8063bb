// A fixture for the tests of the instantiation and emission of rules: a base
// written with English keywords is read and verified, and an instantiation
// environment is set on one of its objects as the instantiation of that
// object sets it (the object current, its scope open).
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "level1/check/kb_verify.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_rule.h"
#include "tests/level1/kb_text_fixture.h"

namespace kbtest {

class RuleInstantiation : public KnowledgeBaseText {
protected:
    // Reads and verifies the base; true when both succeed.
    bool verify_base(const std::string& text)
    {
        set_languages(LANGUAGE_ENGLISH, LANGUAGE_ENGLISH);
        return load(text) && verify_knowledge_base(kb);
    }

    // A fresh environment on the object, folding constants or not.
    TLM0_INST_ENVIRONNEMENT& enter(const char* object_name, bool fold)
    {
        env = std::make_unique<TLM0_INST_ENVIRONNEMENT>(kb, fold);
        TLM1_OBJECT* o = object(object_name);
        env->set_current_object(o);
        env->open_scope(o->type_name, o->name);
        return *env;
    }

    TLM1_INTER_RULE& inter_rule(const char* object_name, const char* rule)
    {
        return *object(object_name)->interaction_rules.find(id(rule));
    }
    TLM1_OCCUR_RULE& occur_rule(const char* object_name, const char* rule)
    {
        return *object(object_name)->occurrence_rules.find(id(rule));
    }

    // The level-1 text of instantiated rules, as the text of an
    // instantiated object shows them.
    std::string text_of(const TLM1_INTER_RULE& rule)
    {
        std::ostringstream os;
        rule.write_text(os, kb.names, kb.expressions, true);
        return os.str();
    }
    std::string text_of(const TLM1_OCCUR_RULE& rule)
    {
        std::ostringstream os;
        rule.write_text(os, kb.names, kb.expressions);
        return os.str();
    }
    // The source text of a node.
    std::string source(uint32_t node)
    {
        if (node == 0)
            return "";
        const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(kb.expressions.node(node), &kb.names);
        return text.text() != nullptr ? text.text() : "";
    }

    std::unique_ptr<TLM0_INST_ENVIRONNEMENT> env;
};

} // namespace kbtest
