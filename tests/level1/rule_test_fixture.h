// A fixture for the tests of rules, transitions and stages, on the level-1
// fixture (messages captured, languages restored, a name table and an
// expression table): one language for keywords and messages, name lists,
// distinct expression nodes, the errors counted and the children of an XML
// element.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "level1/kb/group_cond.h"
#include "support/keywords/keywords.h"
#include "support/xml/xml_node.h"
#include "tests/level1/level1_parse_fixture.h"

namespace kbtest {

class KbItems : public l1test::Level1Parse {
protected:
    void SetUp() override
    {
        Level1Parse::SetUp();
        fill_keyword_tables();
        set_language(LANGUAGE_FRENCH);
        errors_ = main_catalogue.error_count;
    }

    // The keywords and the messages in one language.
    void set_language(uint32_t language) { set_languages(language, language); }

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

    // The errors counted since the last call.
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
            if (*c->value() != '\0')
                s += std::string("=") + c->value();
        }
        return s;
    }

private:
    uint32_t errors_ = 0;
};

} // namespace kbtest
