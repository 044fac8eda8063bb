// The reliability models of a knowledge base instantiated once the base is
// verified, and their level-0 emission for each failure with reliability
// data: the model's attributes and rules copied into the failure's object,
// named for the failure, with its parameters and in its groups, read back
// through the level-0 loader.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "level1/check/kb_verify.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/object_instantiation.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/tlm1_object.h"
#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/instantiation_fixture.h"
#include "tests/level1/level0_tables.h"

namespace {

using insttest::StudyInstantiation;
using kbtest::LEVEL0_TABLES;

// jam names a kind that the set has no model of; seized has a condition
// that folds to false, which leaves it no use of its default kind.
const char* const plant_base =
    "GROUP_NAMES mech ; elec ;\n"
    "CLASS pump ;\n"
    " CONSTANT rate DOMAIN REAL ROLE DESIGN DEFAULT 0.002 ;\n"
    " FAILURE stuck RELIABILITY_DATA GROUP mech MODEL_GLM GAMMA 0.1 LAMBDA rate * 2.0 MU 0.5 ;\n"
    "CLASS valve ;\n"
    " ATTRIBUTE open DOMAIN BOOLEAN DEFAULT TRUE ;\n"
    " FAILURE leak RELIABILITY_DATA GROUP elec IF open MODEL_GLM GAMMA 0.0 LAMBDA 0.01 MU 0.25 ;\n"
    " FAILURE jam RELIABILITY_DATA GROUP elec MODEL_G GAMMA 0.3 ;\n"
    " FAILURE seized RELIABILITY_DATA GROUP elec IF 1 > 2 MODEL_GLM GAMMA 0.0 LAMBDA 0.5 MU 0.5 ;\n";
// A model attribute, a design constant of the model, and rules reading the
// parameters, the failure ("NM") and the data's condition.
const char* const glm_model = "RELIABILITY_MMODEL MODEL_GLM ;\n"
                              " ATTRIBUTE rate_NM DOMAIN REAL DEFAULT LAMBDA + GAMMA ;\n"
                              " CONSTANT k DOMAIN REAL ROLE DESIGN DEFAULT 1.0 ;\n"
                              " INTERACTION repair IF condition AND NM THEN rate_NM <-- MU ;\n"
                              " OCCURRENCE wear_NM IF condition MAY_OCCUR FAULT NM DIST EXP ( LAMBDA ) ;\n";
const char* const plant_study = "OBJECT p1 IS_A pump ;\nOBJECT v1 IS_A valve ;\n";

class FiabModelEmission : public StudyInstantiation {
protected:
    void SetUp() override
    {
        StudyInstantiation::SetUp();
        ASSERT_TRUE(load<TLM1_PARSER>(plant_base, "kb.tk")) << messages();
        study.add_fiab_model_set(id("models"));
        ASSERT_TRUE(load<TLM1_PARSER>(glm_model, "models.tk")) << messages();
        ASSERT_TRUE(verify_knowledge_base(study)) << messages();
        ASSERT_TRUE(load<TLM0_PARSER>(plant_study, "study.tk")) << messages();
        ASSERT_TRUE(study.build_objects()) << messages();
        TLM1_VERIF_ENVIRONNEMENT verification(study);
        ASSERT_TRUE(control_objects(study, verification, false, true)) << messages();
        messages();
    }

    TLM1_FIAB_MODEL_MODEL& glm()
    {
        return *study.current_fiab_model_set()->models.find_by_kind(FIAB_MODEL_GLM);
    }

    // Every object instantiated with its groups selected, then declared and
    // defined in level-0 tables that hold the predefined groups and the
    // default stage; the errors of the emission.
    uint32_t treat(LEVEL0_TABLES& tables)
    {
        TLM0_INST_ENVIRONNEMENT env(study, true);
        uint32_t errors = 0;
        for_each_held(study.objects, [&](TLM1_OBJECT& o) {
            errors += instantiate(env, o, 1, selection({"", "mech", "elec"}));
        });
        EXPECT_EQ(errors, 0u) << messages();
        tables.prepare(id(display_word(msg::INST_group_without_name_keyword)),
                       id(display_word(msg::INST_group_all_keyword)),
                       {id(display_word(msg::INST_default_stage_keyword))});
        env.level0_tables = &tables.tables();
        for (bool declaration : {true, false})
            for_each_held(study.objects, [&](TLM1_OBJECT& o) { errors += emit_level0(env, o, declaration); });
        env.level0_tables = nullptr;
        return errors;
    }

    std::string rules_file() { return (folder_ / "study.rir").string(); }
};

// Verified, the model is instantiated at knowledge-base level, as the
// current model: its attribute's value is resolved (reading parameters).
TEST_F(FiabModelEmission, TheVerifiedBaseInstantiatesItsModels)
{
    TLM1_FIAB_MODEL_MODEL& model = glm();
    EXPECT_EQ(model.state, FIAB_MODEL_INSTANTIATED);
    const TLM1_VARIABLE* rate = model.variables.find(id("rate_NM"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->state, VARIABLE_INSTANTIATED);
    EXPECT_NE(rate->value.resolved, 0u);
    EXPECT_EQ(messages(), "");
}

// Each failure with a model of its kind and a use of it gets its own copy:
// attributes and rules named for it, values from its parameters, rules in
// its groups.  jam (no model of its kind) and seized (no use left) get
// nothing and report nothing; the parameter record is cleared after.
TEST_F(FiabModelEmission, EachFailureGetsItsOwnCopyOfTheModel)
{
    LEVEL0_TABLES tables(&study.names);
    ASSERT_EQ(treat(tables), 0u) << messages();
    EXPECT_EQ(messages(), "");
    for (uint32_t word = 0; word < FIAB_NB_WORDS; ++word) {
        if (word != FIAB_WORD_NM_NAME) {
            EXPECT_EQ(fiab_param_values[word], 0u) << word;
        }
    }

    // The model's attribute follows the object's own; its design constant k
    // gets none.
    EXPECT_EQ(tables.objects(), "p1:pump rate(1,3,=1) stuck(4,1,=2) rate_stuck(4,3,=4)\n"
                                "v1:valve open(4,1,=11) leak(4,1,=12) jam(4,1,=20) seized(4,1,=21) "
                                "rate_leak(4,3,=13)\n");
    // "NM" is the failure, "condition" the data's condition (true without
    // one), the parameters the failure's values; a name without "NM" gets
    // the failure's name appended.
    EXPECT_EQ(tables.read_back(rules_file()), "ORDRE_DES_ETAPES\n\tdefault_step\n"
                                              "NOM_DES_GROUPES\n\tmech;\n\telec;\n\n"
                                              "OBJET p1;\n"
                                              "CONSTANTE rate DOMAINE REEL =0.002;\n"
                                              "ATTRIBUT stuck DOMAINE BOOLEEN =FAUX;\n"
                                              "ATTRIBUT rate_stuck DOMAINE REEL =(rate(p1) * 2) + 0.1;\n"
                                              "INTERACTION\n"
                                              "\trepairstuck\n\tETAPE default_step\n\tGROUPE ALL mech\n"
                                              "\tSI VRAI ET stuck(p1)\n"
                                              "\tALORS rate_stuck(p1)<--0.5;\n"
                                              "OCCURRENCE\n"
                                              "\twear_stuck\n\tGROUPE ALL mech\n"
                                              "\tSI (stuck(p1) = FAUX) ET VRAI\n"
                                              "\tIL_PEUT_SE_PRODUIRE\n"
                                              "\tDEFAILLANCE stuck LOI EXP(rate(p1) * 2)\n"
                                              "\t\tPROVOQUE stuck(p1)<--VRAI;\n\n"
                                              "OBJET v1;\n"
                                              "ATTRIBUT (*const*)open DOMAINE BOOLEEN =VRAI;\n"
                                              "ATTRIBUT leak DOMAINE BOOLEEN =FAUX;\n"
                                              "ATTRIBUT (*const*)jam DOMAINE BOOLEEN =FAUX;\n"
                                              "ATTRIBUT (*const*)seized DOMAINE BOOLEEN =FAUX;\n"
                                              "ATTRIBUT rate_leak DOMAINE REEL =0.01 + 0;\n"
                                              "INTERACTION\n"
                                              "\trepairleak\n\tETAPE default_step\n\tGROUPE ALL elec\n"
                                              "\tSI open(v1) ET leak(v1)\n"
                                              "\tALORS rate_leak(v1)<--0.25;\n"
                                              "OCCURRENCE\n"
                                              "\twear_leak\n\tGROUPE ALL elec\n"
                                              "\tSI (leak(v1) = FAUX) ET open(v1)\n"
                                              "\tIL_PEUT_SE_PRODUIRE\n"
                                              "\tDEFAILLANCE leak LOI EXP(0.01)\n"
                                              "\t\tPROVOQUE leak(v1)<--VRAI;\n");
    // The model keeps its own groups: the copies took the failures'.
    HTABLE_ITERATOR<TLM1_INTER_RULE> rules(&glm().interaction_rules);
    ASSERT_NE(rules.next(), 0u);
    EXPECT_EQ(rules.current()->groups().nb_cur(), 0u);
}

} // namespace
