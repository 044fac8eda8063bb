// The emission of a study's stages and objects into the level-0 tables: the
// records they append (objects, attributes with their compiled values,
// stages with their compiled conditions), every object declared before any
// is defined, and the rules file written from the tables and read back
// through the level-0 loader.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/object_instantiation.h"
#include "level1/inst/stage_instantiation.h"
#include "level1/inst/variable_instantiation.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm_stage.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/instantiation_fixture.h"
#include "tests/level1/level0_readback.h"
#include "tests/level1/level0_tables.h"

namespace {

using insttest::StudyInstantiation;
using kbtest::LEVEL0_TABLES;

// p2 reads an attribute of p1, which is emitted after it.
const char* const plant_base = "STEPS_ORDER first LABEL \"the first\" ; second , third CONDITION 2 > 1 ;\n"
                               "CLASS pump ;\n"
                               " CONSTANT rate DOMAIN REAL DEFAULT 2.5 ;\n"
                               " ATTRIBUTE flow DOMAIN INTEGER DEFAULT 2 + 3 ;\n"
                               " ATTRIBUTE level DOMAIN 'full' 'low' DEFAULT 'low' ;\n"
                               " ATTRIBUTE on DOMAIN BOOLEAN REINITIALISATION TRUE ;\n"
                               " FAILURE stuck ;\n"
                               " INTERACTION start STEP third IF flow > 4 THEN on <-- TRUE ;\n"
                               "CLASS feeder ;\n"
                               " ATTRIBUTE demand DOMAIN INTEGER DEFAULT 1 ;\n";
const char* const plant_study = "OBJECT p2 IS_A feeder ;\n"
                                " ATTRIBUTE demand = flow OF p1 ;\n"
                                "OBJECT p1 IS_A pump ;\n"
                                " DESCRIPTION \"main pump\" ;\n";

class ObjectEmission : public StudyInstantiation {
protected:
    void SetUp() override
    {
        StudyInstantiation::SetUp();
        load_verified(plant_base, plant_study);
    }

    // The treatment's instantiation of every stage and object, with or
    // without constant resolution; the errors.
    uint32_t instantiate(TLM0_INST_ENVIRONNEMENT& env)
    {
        uint32_t errors = 0;
        for (uint32_t i = 1; i <= study.stages.nb_cur(); ++i)
            errors += ::instantiate(env, *study.stages.element(i));
        for_each_held(study.objects,
                      [&](TLM1_OBJECT& o) { errors += ::instantiate(env, o, 1, selection({""})); });
        return errors;
    }

    // The stages, then every object declared, then every object defined; the errors.
    uint32_t emit(TLM0_INST_ENVIRONNEMENT& env, LEVEL0_TABLES& tables)
    {
        env.level0_tables = &tables.tables();
        uint32_t errors = 0;
        for (uint32_t i = 1; i <= study.stages.nb_cur(); ++i)
            errors += emit_level0(env, *study.stages.element(i));
        for (bool declaration : {true, false})
            for_each_held(study.objects, [&](TLM1_OBJECT& o) { errors += emit_level0(env, o, declaration); });
        env.level0_tables = nullptr;
        return errors;
    }

    std::string rules_file() { return (folder_ / "study.rir").string(); }

    // Level-0 tables with their two predefined groups, as the emission sets
    // them up: the group of every rule ("ALL", the word of
    // INST_group_without_name_keyword) and the group of the rules without group.
    std::unique_ptr<LEVEL0_TABLES> level0_tables()
    {
        auto tables = std::make_unique<LEVEL0_TABLES>(&study.names);
        tables->prepare(id(display_word(msg::INST_group_without_name_keyword)),
                        id(display_word(msg::INST_group_all_keyword)), {});
        return tables;
    }
    std::string objects(LEVEL0_TABLES& t) { return t.objects(); }
    std::string stages(LEVEL0_TABLES& t) { return t.stages(); }
    std::string instructions(LEVEL0_TABLES& t) { return t.instructions(); }
};

TEST_F(ObjectEmission, ObjectsAttributesAndStagesReadBackThroughTheLoader)
{
    TLM0_INST_ENVIRONNEMENT env(study, true);
    ASSERT_EQ(instantiate(env), 0u) << messages();
    const std::unique_ptr<LEVEL0_TABLES> level0 = level0_tables();
    LEVEL0_TABLES& tables = *level0;
    ASSERT_EQ(emit(env, tables), 0u) << messages();
    EXPECT_EQ(env.level0_object, nullptr);
    EXPECT_EQ(env.current_object, nullptr);

    // Kinds: 1 constant, 4 any other; domains capped at 5, an enumerated
    // one keeping its values (read back below); each value
    // compiled into its instruction (the constant from its verified value,
    // the others folded), the stage's condition first.
    EXPECT_EQ(objects(tables), "p2:feeder demand(4,2,=2)\n"
                               "p1:pump:main pump rate(1,3,=3) flow(4,2,=4) level(4,5,=5) on(4,1,reinit,=6) "
                               "stuck(4,1,=7)\n");
    // The rule of the stage "third" is listed in the entry that names it.
    EXPECT_EQ(stages(tables), "first label=the first rules=\n"
                              "second,third if=1 rules=1\n");
    // p2 reads flow, attribute 2 of object 2 (p1), declared before any
    // object was defined.
    EXPECT_NE(instructions(tables).find("\n2: 11 2:2:2\n"), std::string::npos) << instructions(tables);

    // The attribute that the rule assigns is variable.
    EXPECT_EQ(tables.read_back(rules_file()), "ORDRE_DES_ETAPES\n"
                                              "\tfirst LIBELLE \"the first\"\n"
                                              "\tsecond CONDITION VRAI\n"
                                              "\n"
                                              "OBJET p2;\n"
                                              "ATTRIBUT (*const*)demand DOMAINE ENTIER =flow(p1);\n"
                                              "\n"
                                              "OBJET p1;\n"
                                              "\tDESCRIPTION \"main pump\";\n"
                                              "CONSTANTE rate DOMAINE REEL =2.5;\n"
                                              "ATTRIBUT (*const*)flow DOMAINE ENTIER =5;\n"
                                              "ATTRIBUT (*const*)level DOMAINE  'full' 'low' ='low';\n"
                                              "ATTRIBUT on DOMAINE BOOLEEN REINITIALISATION VRAI;\n"
                                              "ATTRIBUT (*const*)stuck DOMAINE BOOLEEN =FAUX;\n"
                                              "INTERACTION\n"
                                              "\tstart\n"
                                              "\tETAPE second\n"
                                              "\tSI flow(p1) > 4\n"
                                              "\tALORS on(p1)<--VRAI;\n");
    EXPECT_EQ(tables.loaded_stages(rules_file()), "first|\nsecond,third|1\n");
    EXPECT_EQ(messages(), "");
}

// What the tables do not hold is reported and fails the emission, which
// leaves no record naming it: a value reading an object that was not
// emitted keeps no instruction; an object defined without its declaration
// gets nothing.
TEST_F(ObjectEmission, WhatTheTablesDoNotHoldFailsTheEmission)
{
    TLM0_INST_ENVIRONNEMENT env(study, true);
    ASSERT_EQ(instantiate(env), 0u) << messages();
    const std::unique_ptr<LEVEL0_TABLES> level0 = level0_tables();
    LEVEL0_TABLES& tables = *level0;
    env.level0_tables = &tables.tables();
    TLM1_OBJECT& p2 = *object("p2");
    EXPECT_EQ(emit_level0(env, p2, true), 0u);
    EXPECT_EQ(emit_level0(env, p2, false), 1u);
    EXPECT_NE(messages().find("The object p1 is not defined in model"), std::string::npos);
    EXPECT_EQ(emit_level0(env, *object("p1"), false), 1u);
    const std::string out = messages();
    EXPECT_NE(out.find("The object p1 is not defined in model"), std::string::npos) << out;
    env.level0_tables = nullptr;
    EXPECT_EQ(objects(tables), "p2:feeder demand(4,2)\n");
    EXPECT_EQ(instructions(tables), "");
    EXPECT_EQ(env.current_object, nullptr);
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

// The emission of a reliability model's variables for one failure names
// their attributes with "NM" standing for the failure (the parameter record
// names it); a variable that the first pass gave no attribute carries no value.
TEST_F(ObjectEmission, VariablesOfAModelAreNamedForTheFailure)
{
    TLM0_INST_ENVIRONNEMENT env(study, true);
    const std::unique_ptr<LEVEL0_TABLES> level0 = level0_tables();
    env.level0_tables = &level0->tables();
    env.level0_object = level0->add_object(id("p1"), id("pump"), {});
    TLM1_VARIABLE rate = *variable("p1", "rate");
    rate.name = id("rate_NM");
    TLM1_VARIABLE level = *variable("p1", "level");
    level.name = id("level");

    fiab_param_values.set(FIAB_WORD_MODEL_NAME, id("stuck"));
    EXPECT_EQ(emit_level0(env, rate, true), 0u);
    EXPECT_EQ(emit_level0(env, level, true), 0u);
    EXPECT_EQ(emit_level0(env, rate, false), 0u);
    EXPECT_EQ(emit_level0(env, level, false), 0u);
    fiab_param_values.clear();
    EXPECT_EQ(objects(*level0), "p1:pump rate_stuck(1,3,=1) levelstuck(4,5,=2)\n");

    // Without the record, no name is expanded: "level" has no attribute.
    EXPECT_EQ(emit_level0(env, level, false), 0u);
    const std::string listed = instructions(*level0);
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 2) << listed; // no instruction 3
    EXPECT_EQ(messages(), "");
}

} // namespace
