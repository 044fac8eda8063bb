// A fixture for the readers that add to a study: a fresh session in a
// temporary current folder with the cooling-plant knowledge base loaded and
// its study's objects read and built, messages captured.
#pragma once

#include "level1/expr/tlm1_expression.h"
#include "level1/parse/expression_text.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/study_load.h"
#include "tests/common/temp_dir.h"
#include "tests/server/captured_messages.h"

#include <gtest/gtest.h>

#include <string>

namespace server_test {

class LoadedStudy : public CapturedMessages {
protected:
    LoadedStudy() : here_(dir_.path()) {}
    void SetUp() override
    {
        CapturedMessages::SetUp();
        fresh_study();
    }
    // A new session with the base and the study loaded, messages dropped.
    void fresh_study()
    {
        const std::string fixture = TLM_TEST_DATA "/kb/";
        keyword_catalogue.language = LANGUAGE_UNSET;
        ASSERT_TRUE(new_session());
        test_common::spit("cooling.tk", test_common::slurp(fixture + "cooling.tk"));
        load_knowledge_base(nullptr, "cooling.tk", "TALMEK");
        ASSERT_EQ(study().status(), STATUS_KB_VERIFIED) << messages();
        // Parsed, not loaded: a process loads one study only, and other tests load theirs.
        test_common::spit("study.tk", test_common::slurp(fixture + "cooling_study.tk"));
        ASSERT_TRUE(TLM0_PARSER(&study()).scan_file("study.tk")) << messages();
        ASSERT_TRUE(study().verify_study()) << messages();
        messages();
    }
    static TLM0_MODEL& study() { return *current_study(); }
    static const char* text(uint32_t name) { return name != 0 ? study().names.text(name) : ""; }
    // The node of the text parsed in the study (mode of the expression parser).
    static uint32_t parsed(const std::string& text, TEXT_MODE mode = TEXT_TERM)
    {
        return parse_expression_node(study().expressions, text.c_str(), &study().names, mode).index();
    }
    static bool has(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    test_common::TempDir dir_;
    test_common::CurrentFolder here_;
};

} // namespace server_test
