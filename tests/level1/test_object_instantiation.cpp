// The instantiation of a study's objects: which variables are instantiated
// and how their values are reduced and folded, the states reached, the
// reliability data kept to the selected groups, the reset before the next
// treatment, the values of constants, and the conditions of the stages.
#include <gtest/gtest.h>

#include <string>

#include "level1/check/object_control.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/object_instantiation.h"
#include "level1/inst/stage_instantiation.h"
#include "level1/inst/variable_instantiation.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm_stage.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/instantiation_fixture.h"

namespace {

using insttest::count_of;
using insttest::StudyInstantiation;

const char* const pump_base = "GROUP_NAMES g1 ; g2 ;\n"
                              "STEPS_ORDER first ; second , third CONDITION 2 > 1 ;\n"
                              "CLASS pump ;\n"
                              " CONSTANT rate DOMAIN REAL DEFAULT 2.0 * 3.0 ;\n"
                              " ATTRIBUTE flow DOMAIN INTEGER DEFAULT 2 + 3 ;\n"
                              " ATTRIBUTE speed DOMAIN REAL DEFAULT rate * 2.0 ;\n"
                              " FAILURE stuck RELIABILITY_DATA GROUP g1 MODEL_GLM GAMMA 0.5"
                              " LAMBDA 0.001 MU 0.1 ;\n";
const char* const pump_study = "OBJECT p1 IS_A pump ;\n";

class ObjectInstantiation : public StudyInstantiation {
protected:
    void SetUp() override
    {
        StudyInstantiation::SetUp();
        load_verified(pump_base, pump_study);
    }

    const TLM0_FIAB_DATA* stuck_data() { return variable("p1", "stuck")->instantiated_fiab_data(); }
    std::string stuck_groups()
    {
        std::string out;
        const TLM_NAME_LIST& groups = stuck_data()->groups();
        for (uint32_t i = 1; i <= groups.nb_cur(); ++i)
            out += (out.empty() ? "" : " ") + std::string(text(*groups.element(i)));
        return out;
    }
};

// Every variable but the constants takes its reduced verified value; with
// constant resolution a constant result becomes its literal.  The object
// reaches state 5 without selected groups, 6 with some.
TEST_F(ObjectInstantiation, VariablesButConstantsTakeTheirReducedValues)
{
    struct CASE {
        bool fold;
        const char* group; // nullptr: no group selected
        const char* flow;
        const char* speed;
        uint32_t state;
    };
    const CASE cases[] = {
        {false, nullptr, "2 + 3", "rate OF p1 * 2", OBJECT_INSTANTIATED_VARIABLES},
        // A value instantiated already (here by the treatment before) is
        // reduced again from where it stands.
        {true, nullptr, "5", "12", OBJECT_INSTANTIATED_VARIABLES},
        {true, "g1", "5", "12", OBJECT_INSTANTIATED},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.speed);
        TLM1_OBJECT& p1 = *object("p1");
        reset_instantiation(p1);
        TLM0_INST_ENVIRONNEMENT env(study, c.fold);
        const TLM_HNAME_TAB selected = c.group != nullptr ? selection({c.group}) : selection({});
        // The constant's value for the study, as a configuration gives it.
        TLM1_VARIABLE& rate = *variable("p1", "rate");
        rate.value.resolved = 0;
        resolve_deferred_expression(rate.value, env);
        EXPECT_EQ(instantiate(env, p1, 1, selected), 0u) << messages();
        EXPECT_EQ(resolved("p1", "speed"), c.speed);
        EXPECT_EQ(resolved("p1", "flow"), c.flow);
        EXPECT_EQ(variable("p1", "flow")->state, VARIABLE_INSTANTIATED);
        EXPECT_EQ(rate.state, VARIABLE_VERIFIED) << "constants are not instantiated";
        EXPECT_EQ(p1.state, c.state);
        // The environment is left as it was found.
        EXPECT_EQ(env.current_object, nullptr);
        EXPECT_EQ(env.binding_count(), 0u);
        EXPECT_EQ(env.values.nb_cur(), 0u);
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
    }
}

TEST_F(ObjectInstantiation, WithoutVariableFlagsNoVariableIsInstantiated)
{
    TLM0_INST_ENVIRONNEMENT env(study, true);
    EXPECT_EQ(instantiate(env, *object("p1"), 0, selection({})), 0u);
    EXPECT_EQ(resolved("p1", "flow"), "-");
    EXPECT_EQ(object("p1")->state, OBJECT_INSTANTIATED_VARIABLES);
}

// The failure's data keeps the selected groups only; without one it goes,
// unless the flags keep it.  The parameters of its model are folded in any case.
TEST_F(ObjectInstantiation, ReliabilityDataKeepsTheSelectedGroups)
{
    struct CASE {
        const char* group;
        uint32_t flags;
        bool kept;
        const char* groups;
    };
    const CASE cases[] = {
        {"g1", 1, true, "g1"},
        {"g2", 1, false, ""},
        {"g2", 1 | 4, true, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + std::to_string(c.flags));
        TLM1_OBJECT& p1 = *object("p1");
        reset_instantiation(p1);
        TLM1_VERIF_ENVIRONNEMENT verification(study);
        control(verification, p1);
        ASSERT_NE(stuck_data(), nullptr) << "the control gives the failure its data again";
        // A parameter whose value is known is folded in any case.
        TLM_FIAB_MODEL_USE* use =
            variable("p1", "stuck")->instantiated_fiab_data()->find_model_use(FIAB_MODEL_GLM);
        ASSERT_NE(use, nullptr);
        use->parameters[2] = study.expressions
                                 .make_binary(&qop_real_plus, study.expressions.make_real_constant(0.001),
                                              study.expressions.make_real_constant(0.001))
                                 .index();
        TLM0_INST_ENVIRONNEMENT env(study, false);
        EXPECT_EQ(instantiate(env, p1, c.flags, selection({c.group})), 0u) << messages();
        ASSERT_EQ(stuck_data() != nullptr, c.kept);
        if (!c.kept)
            continue;
        EXPECT_EQ(stuck_groups(), c.groups);
        const TLM_FIAB_MODEL_USE* glm = stuck_data()->find_model_use(FIAB_MODEL_GLM);
        ASSERT_NE(glm, nullptr);
        EXPECT_EQ(node_text(glm->parameters[2]), "0.002");
        EXPECT_EQ(node_text(glm->parameters[3]), "0.1");
    }
}

TEST_F(ObjectInstantiation, TheResetPreparesTheNextTreatment)
{
    TLM1_OBJECT& p1 = *object("p1");
    TLM0_INST_ENVIRONNEMENT env(study, true);
    ASSERT_EQ(instantiate(env, p1, 1, selection({"g1"})), 0u) << messages();
    TLM1_VARIABLE& flow = *variable("p1", "flow");
    flow.flags = VARIABLE_CONFIGURED;
    flow.level0_index = 3;

    reset_instantiation(p1);
    EXPECT_EQ(p1.state, OBJECT_CONTROLLED);
    EXPECT_EQ(p1.inst_interaction_rules.nb_cur() + p1.inst_occurrence_rules.nb_cur(), 0u);
    EXPECT_EQ(flow.state, VARIABLE_VERIFIED) << "inherited: verified again by its type, not by the object";
    EXPECT_EQ(flow.flags, 0u);
    EXPECT_EQ(flow.level0_index, -1);
    EXPECT_EQ(stuck_data(), nullptr);
    // A variable the object defines itself is verified again.
    TLM1_VARIABLE own = flow;
    own.origin = 0;
    own.state = VARIABLE_INSTANTIATED;
    reset_instantiation(own);
    EXPECT_EQ(own.state, VARIABLE_DECLARED);
}

// A constant's value for the study is its literal when it is known; a
// constant without value is reported, unless its value comes from elsewhere.
TEST_F(ObjectInstantiation, TheInitialValueOfAConstant)
{
    TLM0_INST_ENVIRONNEMENT env(study, true);
    TLM1_VARIABLE& rate = *variable("p1", "rate");
    rate.value.resolved = rate.value.verified;
    bool constant = false;
    EXPECT_EQ(compute_initial_value(env, rate, id("p1"), constant), 0u);
    EXPECT_TRUE(constant);
    EXPECT_EQ(resolved("p1", "rate"), "6");

    rate.value = {};
    constant = false;
    EXPECT_EQ(compute_initial_value(env, rate, id("p1"), constant), 1u);
    EXPECT_TRUE(constant);
    const std::string out = messages();
    EXPECT_NE(out.find("During the computation of the initial value rate of p1"), std::string::npos) << out;
    EXPECT_NE(out.find("The constant 'rate' defined in "), std::string::npos) << out;
    EXPECT_NE(out.find("kb.tk(4) has no value."), std::string::npos) << out;

    rate.flags = VARIABLE_VALUE_ELSEWHERE;
    EXPECT_EQ(compute_initial_value(env, rate, 0, constant), 0u);
    EXPECT_EQ(messages(), "");
}

TEST_F(ObjectInstantiation, StageConditionsAreReducedForTheStudy)
{
    for (bool fold : {true, false}) {
        SCOPED_TRACE(fold);
        TLM_STAGE& first = *study.stages.find(id("first"));
        TLM_STAGE& second = *study.stages.find(id("third"));
        second.condition.resolved = 0;
        TLM0_INST_ENVIRONNEMENT env(study, fold);
        EXPECT_EQ(instantiate(env, first), 0u);
        EXPECT_EQ(instantiate(env, second), 0u);
        EXPECT_EQ(first.state, STAGE_INSTANTIATED);
        EXPECT_EQ(first.condition.resolved, 0u);
        EXPECT_EQ(second.state, STAGE_INSTANTIATED);
        EXPECT_EQ(node_text(second.condition.resolved), fold ? "TRUE" : "2 > 1");
    }
    EXPECT_EQ(messages(), "");
}

const char* const tank_base = "GROUP_NAMES g1 ; g2 ;\n"
                              "CLASS tank ;\n"
                              " ATTRIBUTE level DOMAIN INTEGER DEFAULT 0 ;\n"
                              " INTERACTION fill GROUP g1 g2 IF level = 0 THEN level <-- 1 ;\n"
                              " INTERACTION drain GROUP g2 IF level > 0 THEN level <-- 0 ;\n"
                              " INTERACTION idle IF level > 5 THEN level <-- 5 ;\n"
                              " OCCURRENCE leak GROUP g1 IF level > 0 MAY_OCCUR TRANSITION drip"
                              " DIST EXP ( 0.1 ) INDUCING level <-- 0 ;\n";

class RuleSelection : public StudyInstantiation {
protected:
    void SetUp() override
    {
        StudyInstantiation::SetUp();
        load_verified(tank_base, "OBJECT t1 IS_A tank ;\n");
    }

    // The instantiated rules of a table as "name:groups" in storage order.
    template <class TABLE> std::string rules(const TABLE& table)
    {
        std::string out;
        for (uint32_t i = 1; i <= table.nb_cur(); ++i) {
            const auto& rule = *table.element(i);
            out += (out.empty() ? "" : " ") + std::string(text(rule.name_id())) + ":";
            for (uint32_t g = 1; g <= rule.groups().nb_cur(); ++g)
                out += (g > 1 ? "," : "") + std::string(text(*rule.groups().element(g)));
        }
        return out;
    }
};

// Only the rules of the selected groups are instantiated, each with the
// groups selected of its own; the rules without groups need the name id 0
// in the selection.  The object's own rules keep all their groups.
TEST_F(RuleSelection, OnlyTheRulesOfTheSelectedGroupsAreInstantiated)
{
    struct CASE {
        std::initializer_list<const char*> selected;
        const char* interactions;
        const char* occurrences;
        uint32_t state;
    };
    const CASE cases[] = {
        {{"g1"}, "fill:g1", "leak:g1", OBJECT_INSTANTIATED},
        {{"g2"}, "fill:g2 drain:g2", "", OBJECT_INSTANTIATED},
        {{""}, "idle:", "", OBJECT_INSTANTIATED},
        {{"g1", "g2", ""}, "fill:g1,g2 drain:g2 idle:", "leak:g1", OBJECT_INSTANTIATED},
        {{}, "", "", OBJECT_INSTANTIATED_VARIABLES},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(rules(object("t1")->interaction_rules));
        TLM1_OBJECT& t1 = *object("t1");
        reset_instantiation(t1);
        TLM0_INST_ENVIRONNEMENT env(study, true);
        TLM_HNAME_TAB selected;
        for (const char* g : c.selected)
            selected.add(*g != '\0' ? id(g) : 0u);
        EXPECT_EQ(instantiate(env, t1, 1, selected), 0u) << messages();
        EXPECT_EQ(rules(t1.inst_interaction_rules), c.interactions);
        EXPECT_EQ(rules(t1.inst_occurrence_rules), c.occurrences);
        EXPECT_EQ(t1.state, c.state);
        EXPECT_EQ(rules(t1.interaction_rules), "fill:g1,g2 drain:g2 idle:");
    }
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

// An access to the single object of an interface that does not hold one is
// reported and ends that variable's instantiation with one error; the other
// variables are instantiated, and the environment and the message contexts
// are left as they were.
TEST_F(StudyInstantiation, AnAbandonedAccessFailsItsVariableOnly)
{
    ASSERT_NO_FATAL_FAILURE(load_verified("CLASS pump ;\n"
                                          " ATTRIBUTE flow DOMAIN INTEGER DEFAULT 1 ;\n"
                                          "CLASS feeder ;\n"
                                          " INTERFACE spare KIND pump CARDINAL 1 TO 1 ;\n"
                                          " ATTRIBUTE demand DOMAIN INTEGER DEFAULT flow OF spare ;\n"
                                          " ATTRIBUTE other DOMAIN INTEGER DEFAULT 2 + 3 ;\n",
                                          "OBJECT p1 IS_A pump ;\n"
                                          "OBJECT f1 IS_A feeder ;\n"
                                          " INTERFACE spare = p1 ;\n"));
    // The treatment destroys p1 after the control: f1 has no spare left.
    study.objects.replace_object_references(id("p1"), 0);
    TLM0_INST_ENVIRONNEMENT env(study, true);
    TLM1_OBJECT& f1 = *object("f1");
    EXPECT_EQ(instantiate(env, f1, 1, selection({})), 1u);
    const std::string out = messages();
    EXPECT_EQ(count_of(out, "Error"), 1u) << out;
    EXPECT_NE(out.find("During the instanciation of the object f1,"), std::string::npos) << out;
    EXPECT_NE(out.find("During the instanciation of the variable demand,"), std::string::npos) << out;
    EXPECT_EQ(f1.state, OBJECT_WITH_ERRORS);
    EXPECT_EQ(variable("f1", "demand")->state, VARIABLE_VERIFIED);
    EXPECT_EQ(resolved("f1", "other"), "5");
    EXPECT_EQ(env.current_object, nullptr);
    EXPECT_EQ(env.binding_count(), 0u);
    EXPECT_EQ(env.values.nb_cur(), 0u);
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

} // namespace
