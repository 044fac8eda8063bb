// Reliability-model models and sets: the finds of the model table and of the
// set list, and the text of an instantiated failure's data, written with the
// model of its kind (the failure's name and parameters in place of the
// model's) or, without that model, as a macro call.
#include "level1/kb/fiab_model.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/level1/kb_fixture.h"

namespace {

using kbtest::KnowledgeBaseItems;

class FiabModels : public KnowledgeBaseItems {
protected:
    void TearDown() override
    {
        fiab_param_values = FIAB_PARAM_VALUES();
        KnowledgeBaseItems::TearDown();
    }

    FILE_READ_ELT at(uint32_t line) { return FILE_READ_ELT(sym("m.tk"), line); }

    TLM1_VARIABLE variable(const char* name, VARIABLE_KIND kind, uint32_t domain, uint8_t role)
    {
        TLM1_VARIABLE v(at(2), sym(name), kind);
        v.domain_code = domain;
        v.role = role;
        return v;
    }

    // A GLM model: the built-in NM and lambda, a rate attribute and a
    // temporary constant, and one interaction rule.
    TLM1_FIAB_MODEL_MODEL glm_model()
    {
        TLM1_FIAB_MODEL_MODEL m(at(1), sym("GLM"), FIAB_MODEL_GLM);
        m.declare_variable(variable("NM", VARIABLE_FAILURE, DOMAIN_BOOLEAN, ROLE_FIAB_MODEL_BUILT_IN), names);
        m.declare_variable(variable("rate_NM", VARIABLE_ATTRIBUTE, DOMAIN_REAL, ROLE_FIAB_MODEL_ATTRIBUTE),
                           names);
        m.declare_variable(variable("LAMBDA", VARIABLE_CONSTANT, DOMAIN_REAL, ROLE_FIAB_MODEL_BUILT_IN),
                           names);
        m.declare_variable(variable("k", VARIABLE_CONSTANT, DOMAIN_REAL, ROLE_TEMPORARY), names);
        TLM1_INTER_RULE r(at(5), sym("repair"));
        r.set_then(expressions.true_node().index(), names);
        m.declare_inter_rule(r, names);
        return m;
    }

    TLM_FIAB_DATA glm_data()
    {
        TLM_FIAB_DATA data(at(9));
        TLM_FIAB_MODEL_USE* use = data.add_model_use(at(9), FIAB_MODEL_GLM);
        use->set_parameter(2, expressions.real_one_node().index(), false);
        data.groups().add(sym("G1"));
        return data;
    }

    std::string instantiated_text(const TLM_FIAB_DATA& data, const TLM1_FIAB_MODEL_MODEL_TAB& models)
    {
        std::ostringstream os;
        write_instantiated_fiab_data(os, data, sym("P1"), names, expressions, domains, models);
        return os.str();
    }
};

TEST_F(FiabModels, ModelsAreFoundByKindAndByName)
{
    TLM1_FIAB_MODEL_MODEL_TAB models;
    models.add(TLM1_FIAB_MODEL_MODEL(at(1), sym("GLM"), FIAB_MODEL_GLM));
    models.add(TLM1_FIAB_MODEL_MODEL(at(2), sym("G"), FIAB_MODEL_G));
    models.add(TLM1_FIAB_MODEL_MODEL(at(3), sym("G2"), FIAB_MODEL_G));
    EXPECT_EQ(models.find_by_kind(FIAB_MODEL_G)->name, sym("G"));
    EXPECT_EQ(models.find_by_kind(FIAB_MODEL_WB), nullptr);
    EXPECT_EQ(models.find_by_name(sym("G2"))->line, 3u);
    EXPECT_EQ(models.find_by_name(sym("WB")), nullptr);
    models.release(2); // a released model is no longer met
    EXPECT_EQ(models.find_by_kind(FIAB_MODEL_G)->name, sym("G2"));

    const TLM1_FIAB_MODEL_MODEL& m = *models.element(1);
    EXPECT_EQ(m.kind(), TYPOBJ_NOT_AN_OBJECT);
    EXPECT_EQ(m.find_interface(sym("GLM")), nullptr);
    EXPECT_EQ(m.state, FIAB_MODEL_DECLARED);
    EXPECT_EQ(TLM1_FIAB_MODEL_MODEL(sym("X")).model_kind, 0u);
}

TEST_F(FiabModels, SetListFindsTheFirstSetOfAName)
{
    TLM1_FIAB_MODEL_SET_LIST sets;
    sets.add(TLM1_FIAB_MODEL_SET(0));
    sets.add(TLM1_FIAB_MODEL_SET(sym("macros")));
    sets.add(TLM1_FIAB_MODEL_SET(sym("macros")));
    EXPECT_EQ(sets.find(0), sets.element(1));
    EXPECT_EQ(sets.find(sym("macros")), sets.element(2));
    EXPECT_EQ(sets.find(sym("other")), nullptr);
    EXPECT_EQ(sets.element(2)->stages.nb_cur(), 0u);
    EXPECT_EQ(sets.element(2)->models.nb_cur(), 0u);
}

TEST_F(FiabModels, InstantiatedFailureWritesItsModel)
{
    TLM1_FIAB_MODEL_MODEL_TAB models;
    models.add(glm_model());
    TLM_FIAB_DATA data = glm_data();
    data.replaced_failure = expressions.find_variable_access(sym("P0"), 0);
    fiab_param_values.set(FIAB_WORD_NM, 0, 77);

    // The built-in variables are not written; names are the failure's; the
    // rule takes the data's groups.  (Expressions print empty in these tests.)
    EXPECT_EQ(instantiated_text(data, models),
              "(*REMPLACEE PAR P0*);\n"
              "\tATTRIBUT\n\t  rate_P1\n\t\tDOMAINE REEL;\n"
              "\tCONSTANTE\n\t  kP1\n\t\tDOMAINE REEL;\n"
              "\tINTERACTION\n\t  repairP1\n\t\tGROUPE G1\n\t\tETAPE etape_par_defaut\n"
              "\t\tALORS VRAI;\n");
    // The record is cleared after use, but for the name form of NM.
    EXPECT_EQ(fiab_param_values[FIAB_WORD_MODEL_NAME], 0u);
    EXPECT_EQ(fiab_param_values[2], 0u);
    EXPECT_EQ(fiab_param_values[FIAB_WORD_NM_NAME], expressions.find_variable_access(sym("P1"), 0));

    set_language(LANGUAGE_ENGLISH);
    const std::string english = instantiated_text(data, models);
    EXPECT_EQ(english.substr(0, english.find('\n') + 1), "(*REPLACED BY P0*);\n");
    EXPECT_NE(english.find("\tATTRIBUTE\n\t  rate_P1"), std::string::npos) << english;
}

TEST_F(FiabModels, WithoutItsModelAFailureIsWrittenAsAMacroCall)
{
    TLM1_FIAB_MODEL_MODEL_TAB models;
    models.add(TLM1_FIAB_MODEL_MODEL(at(1), sym("G"), FIAB_MODEL_G));
    const TLM_FIAB_DATA data = glm_data();
    EXPECT_EQ(instantiated_text(data, models), "\n\t\tMODELE_GLM(VRAI,P1,0,1,0,GROUPE G1)\n");
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(instantiated_text(data, TLM1_FIAB_MODEL_MODEL_TAB()),
              "\n\t\tMODEL_GLM(TRUE,P1,0,1,0,GROUP G1)\n");
}

} // namespace
