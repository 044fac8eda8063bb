// A fixture for the tests of the study's instantiation and output: a study
// read from a level-1 base text and a study text written to a private
// folder, keywords as each text fixes them, messages captured in English.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "level1/expr/tlm1_expression.h"
#include "level1/parse/tlm1_parser.h"
#include "level1/study/config_parser.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "support/keywords/keywords.h"
#include "tests/common/temp_dir.h"
#include "tests/server/captured_messages.h"

namespace server_test {

class StudyTexts : public CapturedMessages {
protected:
    StudyTexts() : dir_("study_texts_") {}

    // Reads the text with a parser of that class on the study; true without error.
    template <class PARSER> bool read(const std::string& text, const std::string& name)
    {
        keyword_catalogue.language = LANGUAGE_UNSET;
        test_common::spit(dir_.file(name), text);
        return PARSER(&study).scan_file(dir_.file(name).c_str());
    }
    // The base, then the study's objects; both must read without error.
    void read_study(const std::string& base, const std::string& objects)
    {
        ASSERT_TRUE(read<TLM1_PARSER>(base, "kb.tk")) << messages();
        ASSERT_TRUE(read<TLM0_PARSER>(objects, "study.tk")) << messages();
    }
    // The verification and controls that precede an instantiation, all
    // sound, and the option word of a treatment that instantiates rules.
    void prepare(uint32_t options = INST_OPTION_HELD | INST_OPTION_RULES)
    {
        ASSERT_TRUE(study.verify_study()) << messages();
        ASSERT_EQ(study.control_interfaces(nullptr, nullptr, true, CONTENT_OF_RUNNING_STUDY), 0u)
            << messages();
        ASSERT_EQ(study.verify_configurations(nullptr), 0u) << messages();
        study.mark_expressions();
        study.instantiation_options = options;
    }

    uint32_t id(const char* text) { return study.names.intern(text); }
    TLM1_OBJECT* object(const char* name) { return study.objects.find(id(name)); }
    TLM1_VARIABLE* variable(const char* object_name, const char* name)
    {
        TLM1_OBJECT* o = object(object_name);
        return o != nullptr ? o->variables.find(id(name)) : nullptr;
    }
    // The source text of a node, "-" for none.
    std::string node_text(uint32_t node)
    {
        if (node == 0)
            return "-";
        const ZSTRING text = TLM1_EXPRESSION_TAB::expression_text(study.expressions.node(node), &study.names);
        return text.text() != nullptr ? text.text() : "";
    }
    // The latest value of a variable as source text.
    std::string value_of(const char* object_name, const char* name)
    {
        const TLM1_VARIABLE* v = variable(object_name, name);
        return v != nullptr ? node_text(v->value.latest()) : "no variable";
    }
    std::string path(const std::string& name) const { return dir_.file(name); }

    test_common::TempDir dir_;
    TLM0_MODEL study;
};

} // namespace server_test
