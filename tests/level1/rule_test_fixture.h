// A fixture for the tests of rules, transitions and stages: the messages of
// main_catalogue captured, the keyword and message languages chosen per test
// and restored, a name table and an expression table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>
#include <string>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/group_cond.h"
#include "support/keywords.h"
#include "support/message_catalogue.h"
#include "support/tlm_symbol.h"
#include "support/xml_node.h"

namespace kbtest {

class KbItems : public ::testing::Test {
protected:
    void SetUp() override
    {
        fill_keyword_tables();
        saved_stream_ = main_catalogue.stream;
        saved_keywords_ = keyword_catalogue.language;
        saved_messages_ = message_display.language;
        main_catalogue.stream = &out_;
        set_language(LANGUAGE_FRENCH);
        depth_ = main_catalogue.context_depth();
        errors_ = main_catalogue.error_count;
    }

    void TearDown() override
    {
        EXPECT_EQ(main_catalogue.context_depth(), depth_) << "a context was left behind";
        main_catalogue.stream = saved_stream_;
        keyword_catalogue.language = saved_keywords_;
        message_display.language = saved_messages_;
    }

    // The keywords and the messages in one language.
    void set_language(uint32_t language)
    {
        keyword_catalogue.language = language;
        message_display.language = language;
    }

    uint32_t sym(const char* text) { return names.intern(text); }
    const char* text(uint32_t symbol) const { return names.text(symbol); }

    TLM_NAME_LIST list(std::initializer_list<const char*> texts)
    {
        TLM_NAME_LIST l(TLM1_GROUP_COND::GROUP_BLOCK);
        for (const char* t : texts)
            l.add(sym(t));
        return l;
    }
    std::string list_text(const TLM_NAME_LIST& l) const
    {
        std::string s;
        for (uint32_t i = 1; i <= l.nb_cur(); ++i)
            s += std::string(i > 1 ? " " : "") + names.text(*l.element(i));
        return s;
    }

    // A node of the expression table (distinct per number).
    uint32_t expr(int32_t n) { return expressions.make_integer_constant(1000 + n).index(); }

    // The messages written since the last call, and the errors counted.
    std::string take_messages()
    {
        std::string s = out_.str();
        out_.str("");
        return s;
    }
    uint32_t new_errors()
    {
        uint32_t n = main_catalogue.error_count - errors_;
        errors_ = main_catalogue.error_count;
        return n;
    }

    // The tags of a node's children, and "TAG=text" for those with a value.
    static std::string children_of(const XML_NODE* node)
    {
        std::string s;
        for (uint32_t i = 1; i <= node->nb_children(); ++i) {
            const XML_NODE* c = node->child(i);
            s += std::string(i > 1 ? " " : "") + c->name();
            if (c->value(false) != nullptr && *c->value() != '\0')
                s += std::string("=") + c->value();
        }
        return s;
    }

    SYMBOL_TAB names;
    TLM1_EXPRESSION_TAB expressions{101};

private:
    std::ostringstream out_;
    std::ostream* saved_stream_ = nullptr;
    uint32_t saved_keywords_ = 0;
    uint32_t saved_messages_ = 0;
    uint32_t depth_ = 0;
    uint32_t errors_ = 0;
};

} // namespace kbtest
