// A fixture for the tests that run OD algorithms on a study: a knowledge base
// read from a text, the algorithms given to it (from their companion-document
// elements, or as records), verified, and the objects of a study text built
// and controlled; the counter of generated names starts again for each test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "level1/inst/variable_instantiation.h"
#include "level1/io/algorithm_xml.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/od_names.h"
#include "level1/kb/od_records.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"
#include "tests/level1/instantiation_fixture.h"

namespace odtest {

using l1test::count_of;

class OdStudy : public insttest::StudyInstantiation {
protected:
    void SetUp() override
    {
        StudyInstantiation::SetUp();
        reset_od_object_counter();
    }

    // The base, then each algorithm read from its element, verified; then the
    // study's objects, built and controlled.  All must be sound; the messages
    // are dropped.
    void load_study(const std::string& base, std::initializer_list<std::string> algorithms,
                    const std::string& objects)
    {
        ASSERT_TRUE(load<TLM1_PARSER>(base, "kb.tk")) << messages();
        for (const std::string& element : algorithms)
            add_algorithm(element);
        verify_and_load(objects);
    }
    // The same with the algorithm given as a record.
    void load_study(const std::string& base, const ALGORITHME_OD& algorithm, const std::string& objects)
    {
        ASSERT_TRUE(load<TLM1_PARSER>(base, "kb.tk")) << messages();
        ASSERT_EQ(study.add_algorithm(algorithm), 0u);
        verify_and_load(objects);
    }

    void add_algorithm(const std::string& element)
    {
        XML_PARSER parser(&main_catalogue);
        std::istringstream in(element);
        ASSERT_TRUE(parser.parse_stream(in, true)) << element;
        ALGORITHME_OD algorithm;
        ASSERT_TRUE(read_xml(*parser.root(), algorithm, study.names, study.types, study.expressions))
            << messages();
        ASSERT_EQ(study.add_algorithm(algorithm), 0u);
    }

    // Each object's variables instantiated (the constants take their value),
    // as a treatment has them before its algorithms run.
    void instantiate_variables()
    {
        TLM0_INST_ENVIRONNEMENT env(study, true);
        for_each_held(study.objects, [&](TLM1_OBJECT& o) {
            env.open_scope(o.type_name, o.name);
            env.set_current_object(&o);
            for_each_held(o.variables, [&](TLM1_VARIABLE& v) {
                if (v.constant_kind() != 0) {
                    EXPECT_EQ(instantiate(env, v), 0u) << messages();
                }
            });
            env.close_scope(o.name);
        });
        env.set_current_object(nullptr);
    }

    ALGORITHME_OD* algorithm(const char* name) { return study.algorithms.find(id(name)); }

    // The names of a list, separated by spaces.
    std::string names_of(const BLOCTAB<uint32_t>& list)
    {
        std::string out;
        for (uint32_t i = 1; i <= list.nb_cur(); ++i)
            out += (out.empty() ? "" : " ") + std::string(text(*list.element(i)));
        return out;
    }
    // The names in an object's content of that interface; "?" without the object.
    std::string content(const char* object_name, const char* interface_name)
    {
        const TLM1_OBJECT* o = object(object_name);
        if (o == nullptr)
            return "?";
        const TLM0_INTERFACE* c = o->interfaces.find(id(interface_name));
        return c != nullptr ? names_of(c->objects()) : "-";
    }
};

} // namespace odtest
