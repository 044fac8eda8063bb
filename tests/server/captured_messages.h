// Test helper: the main catalogue's messages captured in English (keywords
// in French), with the request messages registered as the message handler
// registers them; the catalogue's stream, languages and answer element are
// put back at the end of each test.
#pragma once

#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/startup/request_messages.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace server_test {

class CapturedMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool registered = add_request_messages();
        (void)registered;
        saved_stream_ = main_catalogue.stream;
        saved_messages_ = message_display.language;
        saved_keywords_ = keyword_catalogue.language;
        main_catalogue.stream = &out_;
        message_display.language = LANGUAGE_ENGLISH;
        keyword_catalogue.language = LANGUAGE_FRENCH;
    }
    void TearDown() override
    {
        main_catalogue.answer_node = nullptr;
        main_catalogue.stream = saved_stream_;
        message_display.language = saved_messages_;
        keyword_catalogue.language = saved_keywords_;
    }
    // The messages written since the last call.
    std::string messages()
    {
        std::string s = out_.str();
        out_.str("");
        return s;
    }

private:
    std::ostringstream out_;
    std::ostream* saved_stream_ = nullptr;
    uint32_t saved_messages_ = 0;
    uint32_t saved_keywords_ = 0;
};

} // namespace server_test
