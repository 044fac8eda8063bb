// A fixture for the tests of the level-1 grammar: messages of main_catalogue
// captured, keyword and message languages chosen per test and restored, a
// name table and an expression table.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level0/scan/scanner.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/parse/expression_text.h"
#include "level1/parse/parse_trace.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace l1test {

struct OUTCOME {
    bool accepted;
    std::vector<std::string> calls;
    std::string messages;
};

class Level1Parse : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_stream_ = main_catalogue.stream;
        saved_keywords_ = keyword_catalogue.language;
        saved_messages_ = message_display.language;
        main_catalogue.stream = &out_;
        set_languages(LANGUAGE_UNSET, LANGUAGE_UNSET);
        depth_ = main_catalogue.context_depth();
    }

    void TearDown() override
    {
        EXPECT_EQ(main_catalogue.context_depth(), depth_) << "a context was left behind";
        main_catalogue.stream = saved_stream_;
        keyword_catalogue.language = saved_keywords_;
        message_display.language = saved_messages_;
        yy_set_parse_mode(0);
    }

    // The keyword language (the scanner's too) and the message language.
    void set_languages(uint32_t keywords, uint32_t messages)
    {
        message_display.language = messages;
        keyword_catalogue.language = keywords;
        scan_catalogue = nullptr; // the scanner's mode alone, no language word
        scan_language_word = nullptr;
        yy_set_parse_mode(static_cast<int32_t>(keywords));
    }

    // Parses a declaration text read from a file named f.tk.
    OUTCOME parse(const std::string& text, std::set<std::string> refused = {})
    {
        TRACE_PARSER parser(&names, &expressions, std::move(refused));
        std::string bytes = text;
        FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
        const bool accepted = parser.parse(file, "f.tk");
        std::fclose(file);
        return {accepted, parser.calls, take_messages()};
    }

    // The term of the expression of a text, or "null".
    std::string expression(const std::string& text, TEXT_MODE mode = TEXT_TERM)
    {
        const TLM1_EXPRESSION node = parse_expression_node(expressions, text.c_str(), &names, mode);
        return node ? expression_term(expressions, &names, node.index()) : std::string("null");
    }

    std::string take_messages()
    {
        std::string s = out_.str();
        out_.str("");
        return s;
    }

    SYMBOL_TAB names;
    TLM1_EXPRESSION_TAB expressions;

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

} // namespace l1test
