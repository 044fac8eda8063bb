// A fixture for the tests of knowledge-base items: the messages of
// main_catalogue captured, the keyword tables filled, keyword and message
// languages chosen per test and restored, and the tables an item works with
// (names, expressions, domains).
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "level1/check/tlm1_environment.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/tlm_domain_tab.h"
#include "level1/kb/variable_messages.h"
#include "support/keywords.h"
#include "support/message_catalogue.h"
#include "support/tlm_symbol.h"
#include "support/xml_node.h"

namespace kbtest {

class KnowledgeBaseItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows are registered at start-up by their unit: make sure it is linked.
        ASSERT_NE(variable_message_rows[0].key, nullptr);
        fill_keyword_tables();
        saved_stream_ = main_catalogue.stream;
        saved_keywords_ = keyword_catalogue.language;
        saved_messages_ = message_display.language;
        main_catalogue.stream = &out_;
        set_language(LANGUAGE_FRENCH);
        depth_ = main_catalogue.context_depth();
    }

    void TearDown() override
    {
        EXPECT_EQ(main_catalogue.context_depth(), depth_) << "a context was left behind";
        main_catalogue.stream = saved_stream_;
        keyword_catalogue.language = saved_keywords_;
        message_display.language = saved_messages_;
    }

    // The language of the keywords and of the messages.
    void set_language(uint32_t language)
    {
        keyword_catalogue.language = language;
        message_display.language = language;
    }

    uint32_t sym(const char* text) { return names.intern(text); }

    // Messages written since the last call.
    std::string messages()
    {
        std::string s = out_.str();
        out_.str("");
        return s;
    }

    // The element and its subtree in compact form.
    static std::string xml(const XML_NODE& node)
    {
        std::ostringstream os;
        node.write(os, -1);
        return os.str();
    }

    // The environment over this fixture's tables.
    TLM1_ENVIRONMENT_TABLES tables()
    {
        TLM1_ENVIRONMENT_TABLES t;
        t.names = &names;
        t.expressions = &expressions;
        t.domains = &domains;
        return t;
    }

    SYMBOL_TAB names;
    TLM1_EXPRESSION_TAB expressions;
    TLM_DOMAIN_TAB domains;

private:
    std::ostringstream out_;
    std::ostream* saved_stream_ = nullptr;
    uint32_t saved_keywords_ = 0;
    uint32_t saved_messages_ = 0;
    uint32_t depth_ = 0;
};

inline size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace kbtest
