// A fixture for the tests of knowledge-base items: the level-1 fixture's
// captured messages, languages and tables, with the keyword tables filled,
// French keywords and messages to start with, and a domain table.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm_domain_tab.h"
#include "support/keywords/keywords.h"
#include "support/xml/xml_node.h"
#include "tests/level1/level1_parse_fixture.h"

namespace kbtest {

using l1test::count_of;

class KnowledgeBaseItems : public l1test::Level1Parse {
protected:
    void SetUp() override
    {
        Level1Parse::SetUp();
        fill_keyword_tables();
        set_language(LANGUAGE_FRENCH);
    }

    // The language of the keywords and of the messages.
    void set_language(uint32_t language) { set_languages(language, language); }

    uint32_t sym(const char* text) { return names.intern(text); }

    // Messages written since the last call.
    std::string messages() { return take_messages(); }

    // The element and its subtree in compact form.
    static std::string xml(const XML_NODE& node)
    {
        std::ostringstream os;
        node.write(os, -1);
        return os.str();
    }

    // The environment's tables: this fixture's.
    TLM1_ENVIRONMENT_TABLES tables()
    {
        TLM1_ENVIRONMENT_TABLES t;
        t.names = &names;
        t.expressions = &expressions;
        t.domains = &domains;
        return t;
    }

    TLM_DOMAIN_TAB domains;
};

} // namespace kbtest
