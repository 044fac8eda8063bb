// A fixture for the tests of the study model and of the study and
// configuration parsers: the knowledge-base fixture's captured messages and
// languages (keywords as each text fixes them, messages in English), a study model, and texts written to
// files of a private folder and read with scan_file.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "level1/expr/tlm1_expression.h"
#include "level1/study/tlm0_model.h"
#include "level1/text/display_text.h"
#include "tests/level1/kb_fixture.h"

namespace studytest {

using l1test::count_of;

class StudyTexts : public kbtest::KnowledgeBaseItems {
protected:
    void SetUp() override
    {
        KnowledgeBaseItems::SetUp();
        undetermined_keywords();
        folder_ = std::filesystem::temp_directory_path() /
                  ("study_texts_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        KnowledgeBaseItems::TearDown();
    }

    // Each text fixes its keyword language; the messages are in English.
    void undetermined_keywords() { set_languages(LANGUAGE_UNSET, LANGUAGE_ENGLISH); }

    // Writes the text to a file of the folder; returns its path.
    std::string write_file(const std::string& name, const std::string& text)
    {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Writes the text and reads it with a parser of the given class on the study.
    template <class PARSER> bool load(const std::string& text, const std::string& name = "f.tk")
    {
        undetermined_keywords();
        PARSER parser(&study);
        return parser.scan_file(write_file(name, text).c_str());
    }

    uint32_t study_sym(const char* text) { return study.names.intern(text); }
    const char* study_text(uint32_t symbol) { return study.names.text(symbol); }
    // The source form of a node of the study's expression table.
    std::string source(uint32_t node) { return expression_source_text(study.expressions, node, study.names); }

    TLM0_MODEL study;
    std::filesystem::path folder_;
};

} // namespace studytest
