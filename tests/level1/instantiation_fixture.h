// A fixture for the tests of the instantiation of a study's items and of
// their level-0 emission: a study model holding a knowledge base read from a
// text and verified, and the objects of a study text built and controlled;
// the group selections of a treatment, and the source form of the stages of
// a variable's value.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "level1/check/kb_verify.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/parse/tlm1_parser.h"
#include "level1/study/study_parser.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/study_fixture.h"

namespace insttest {

using l1test::count_of;

class StudyInstantiation : public studytest::StudyTexts {
protected:
    // Loads and verifies the base, then reads the study's objects, builds and
    // controls them; all must be sound.  Drops the messages.
    void load_verified(const std::string& base, const std::string& objects)
    {
        ASSERT_TRUE(load<TLM1_PARSER>(base, "kb.tk")) << messages();
        verify_and_load(objects);
    }
    // Verifies the base loaded, then reads the study's objects, builds and
    // controls them; all must be sound.  Drops the messages.
    void verify_and_load(const std::string& objects)
    {
        ASSERT_TRUE(verify_knowledge_base(study)) << messages();
        ASSERT_TRUE(load<TLM0_PARSER>(objects, "study.tk")) << messages();
        ASSERT_TRUE(study.build_objects()) << messages();
        TLM1_VERIF_ENVIRONNEMENT verification(study);
        ASSERT_TRUE(control_objects(study, verification, false, true)) << messages();
        messages();
    }

    uint32_t id(const char* text) { return study.names.intern(text); }
    const char* text(uint32_t symbol) { return symbol != 0 ? study.names.text(symbol) : ""; }
    TLM1_OBJECT* object(const char* name) { return study.objects.find(id(name)); }
    TLM1_VARIABLE* variable(const char* object_name, const char* name)
    {
        TLM1_OBJECT* o = object(object_name);
        return o != nullptr ? o->variables.find(id(name)) : nullptr;
    }

    // A selection of groups by name; "" stands for the name id 0 (the rules
    // without groups).
    TLM_HNAME_TAB selection(std::initializer_list<const char*> groups)
    {
        TLM_HNAME_TAB set;
        for (const char* g : groups)
            set.add(*g != '\0' ? id(g) : 0u);
        return set;
    }

    // The source form of a node, "-" for none.
    std::string node_text(uint32_t node) { return node != 0 ? source(node) : std::string("-"); }
    std::string resolved(const char* object_name, const char* variable_name)
    {
        const TLM1_VARIABLE* v = variable(object_name, variable_name);
        return v != nullptr ? node_text(v->value.resolved) : "no variable";
    }
};

} // namespace insttest
