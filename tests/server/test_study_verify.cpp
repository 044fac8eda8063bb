// The verification of a study read from level-1 texts: the knowledge base
// verified once and its objects controlled, the interface contents of the
// objects (deduced ones emptied after their check), the configurations and
// the errors of each of their steps, single variables and expressions in the
// scope of an object or a type, and the configuration variables and manual
// rule conditions of an event tree; then configurations of the shipped study,
// loaded as the server loads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "level1/expr/tlm1_expression.h"
#include "level1/kb/tlm1_rule.h"
#include "level1/parse/expression_text.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/study_load.h"
#include "tests/common/temp_dir.h"
#include "tests/level1/kb_text_fixture.h"
#include "tests/server/captured_messages.h"

namespace {

using kbtest::count_of;

class StudyVerification : public kbtest::KnowledgeBaseText {
protected:
    void SetUp() override
    {
        KnowledgeBaseText::SetUp();
        set_language(LANGUAGE_ENGLISH);
    }

    // The base, then the objects of the study, each of which must be accepted.
    void load_study(const std::string& base, const std::string& objects)
    {
        ASSERT_TRUE(load_into(study, base, "kb.tk")) << messages();
        test_common::spit(folder.file("study.tk"), objects);
        test_common::CurrentFolder here(folder.path());
        TLM0_PARSER parser(&study);
        ASSERT_TRUE(parser.scan_file("study.tk")) << messages();
        messages();
    }

    uint32_t name(const char* text) { return study.names.intern(text); }
    TLM1_OBJECT* study_object(const char* object_name) { return study.objects.find(name(object_name)); }
    TLM1_VARIABLE* study_variable(const char* object_name, const char* variable_name)
    {
        return study_object(object_name)->variables.find(name(variable_name));
    }
    uint32_t node(const char* text)
    {
        const TLM1_EXPRESSION parsed =
            parse_expression_node(study.expressions, text, &study.names, TEXT_TERM);
        EXPECT_TRUE(parsed) << text;
        return parsed.index();
    }
    std::string source(uint32_t expression)
    {
        return expression_source_text(study.expressions, expression, study.names);
    }

    // A configuration of that kind, added to the study; its position is c.cfg line 1.
    TLM0_CONFIGURATION& add_configuration(const char* configuration_name, uint8_t kind,
                                          const char* label = "")
    {
        TLM0_CONFIGURATION c(name("c.cfg"), 1, name(configuration_name));
        c.kind = kind;
        if (*label != 0)
            c.label = name(label);
        EXPECT_EQ(study.add_configuration(c), 0u);
        return *study.configurations.element(study.configurations.nb_cur());
    }

    TLM0_MODEL study;
};

const char* const part_base = "GROUP_NAMES idle ;\n"
                              "CLASS part ;\n"
                              " ATTRIBUTE level DOMAIN INTEGER DEFAULT 3 ;\n"
                              " CONSTANT size DOMAIN INTEGER ROLE DESIGN DEFAULT 1 ;\n"
                              " FAILURE worn RELIABILITY_DATA MODEL_F FREQUENCY 0.01 ;\n"
                              " FAILURE plain ;\n"
                              " INTERFACE feeds KIND part ROLE TEMPORARY ;\n"
                              " INTERFACE next KIND part CARDINAL 1 TO 1 ;\n"
                              "SYSTEM_OBJECT plant IS_A part ;\n"
                              " INTERFACE next = plant ;\n";

const char* const part_objects = "OBJECT p1 IS_A part ;\n"
                                 " INTERFACE next = p2 ;\n"
                                 "OBJECT p2 IS_A part ;\n"
                                 " INTERFACE next = p1 ;\n";

// The base is verified by the first call only; every later one builds the
// objects declared since and controls every object, not only the system ones.
TEST_F(StudyVerification, TheBaseIsVerifiedOnceAndEveryObjectIsControlledEachTime)
{
    load_study(part_base, part_objects);
    ASSERT_EQ(study.state, MODEL_MODIFIED);
    EXPECT_TRUE(study.verify_study()) << messages();
    EXPECT_EQ(count_of(messages(), "The group idle is defined and not used"), 1u);
    EXPECT_EQ(study.state, MODEL_VERIFIED);
    for (const char* object_name : {"plant", "p1", "p2"})
        EXPECT_EQ(study_object(object_name)->state, OBJECT_CONTROLLED) << object_name;

    // An object declared since is built from its type: its content of
    // "next" is empty, which its control refuses.
    study.objects.add(TLM1_OBJECT(FILE_READ_ELT(name("late.tk"), 4), name("p3"), name("part"), false));
    EXPECT_FALSE(study.verify_study());
    const std::string out = messages();
    EXPECT_EQ(count_of(out, "idle"), 0u) << out; // the base's passes did not run again
    EXPECT_NE(out.find("During the control of the object p3,"), std::string::npos) << out;
    EXPECT_EQ(study.state, MODEL_VERIFIED);
    EXPECT_EQ(study_object("p3")->state, OBJECT_WITH_ERRORS);
    EXPECT_NE(study_object("p3")->interfaces.find(name("next")), nullptr);
}

TEST_F(StudyVerification, ABaseThatFailsLeavesItsObjectsUncontrolled)
{
    load_study("CLASS part KIND_OF nowhere ;\n", "OBJECT p1 IS_A part ;\n");
    EXPECT_FALSE(study.verify_study());
    EXPECT_NE(messages().find("nowhere"), std::string::npos);
    EXPECT_EQ(study.state, MODEL_VERIFICATION_FAILED);
    EXPECT_EQ(study_object("p1")->state, OBJECT_DECLARED);
}

TEST_F(StudyVerification, AnObjectThatItsControlRefusesFailsTheStudy)
{
    load_study(part_base, "OBJECT p1 IS_A part ;\n INTERFACE next = ghost ;\n");
    EXPECT_FALSE(study.verify_study());
    EXPECT_NE(messages().find("ghost"), std::string::npos);
    EXPECT_EQ(study.state, MODEL_VERIFIED);
    EXPECT_EQ(study_object("p1")->state, OBJECT_WITH_ERRORS);
}

// A deduced content is checked as the algorithms left it, then emptied; the
// other contents and a content given alone are left as they are.
TEST_F(StudyVerification, DeducedContentsAreEmptiedAfterTheirCheck)
{
    load_study(part_base, part_objects);
    ASSERT_TRUE(study.verify_study()) << messages();
    messages();
    TLM1_OBJECT& p1 = *study_object("p1");
    TLM0_INTERFACE& feeds = *p1.interfaces.find(name("feeds"));
    TLM0_INTERFACE& next = *p1.interfaces.find(name("next"));
    ASSERT_EQ(feeds.role & ROLE_TEMPORARY, ROLE_TEMPORARY);
    ASSERT_EQ(next.role & ROLE_TEMPORARY, 0);

    // Kept when asked to keep them, and when the content is given.
    feeds.add_object(name("ghost"), study.names);
    next.set_modified(1);
    EXPECT_EQ(study.control_interfaces(&p1, nullptr, false, CONTENT_OF_RUNNING_STUDY), 1u);
    EXPECT_EQ(study.control_interfaces(&p1, &feeds, true, CONTENT_OF_RUNNING_STUDY), 1u);
    EXPECT_EQ(study.control_interfaces(&p1, &next, true, CONTENT_OF_RUNNING_STUDY), 0u);
    std::string out = messages();
    EXPECT_EQ(count_of(out, "During the control of the object p1,"), 2u) << out;
    EXPECT_EQ(count_of(out, "ghost"), 2u) << out;
    EXPECT_TRUE(feeds.holds(name("ghost")));

    // Every object: the content is checked with its name, then emptied.
    EXPECT_EQ(study.control_interfaces(nullptr, nullptr, true, CONTENT_OF_RUNNING_STUDY), 1u);
    out = messages();
    EXPECT_EQ(count_of(out, "ghost"), 1u) << out;
    EXPECT_EQ(count_of(out, "During the control of the object p2,"), 0u) << out; // nothing to say of p2
    EXPECT_EQ(feeds.objects().nb_cur(), 0u);
    EXPECT_EQ(feeds.modified(), 0);
    EXPECT_TRUE(next.holds(name("p2")));
    EXPECT_EQ(next.modified(), 1);
    EXPECT_EQ(study.control_interfaces(nullptr, nullptr, true, CONTENT_OF_RUNNING_STUDY), 0u);
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

// Each step of a configuration's verification, alone in a configuration of
// its own: the messages under the configuration's and the assignment's contexts.
TEST_F(StudyVerification, ErrorsOfEachStepOfAConfiguration)
{
    load_study(part_base, part_objects);
    ASSERT_TRUE(study.verify_study()) << messages();
    messages();
    struct CASE {
        const char* name;
        uint8_t kind;
        const char* object;
        const char* variable;
        const char* value; // null: reliability data of model F given to the failure
        uint32_t errors;
        const char* message; // a part of the messages, "" for none
        const char* context; // of the assignment; null: the configuration's alone
    };
    const char* const value_context =
        "During the control of the configuration on the variable %s of the object %s ,";
    const char* const fiab_context =
        "During the control of reliability values  on the failure %s of the object %s ,";
    const CASE cases[] = {
        {"sound", CONFIG_KIND_BASE, "p1", "level", "7", 0, "", value_context},
        {"design", CONFIG_KIND_OVERLOAD, "p1", "size", "2", 0, "", value_context},
        {"no object", CONFIG_KIND_BASE, "ghost", "level", "1", 1, "The object ghost is not defined.",
         value_context},
        {"no variable", CONFIG_KIND_BASE, "p1", "height", "1", 1,
         "The variable height of the object p1 is not defined.", value_context},
        {"domain", CONFIG_KIND_BASE, "p1", "level", "2.5", 1, "level", value_context},
        {"flag on design", CONFIG_KIND_FLAG, "p1", "size", "2", 1,
         "The conception constant size(p1) cannot be modified by flag flag on design.", nullptr},
        {"flag", CONFIG_KIND_FLAG, "p1", "level", "2", 0, "", value_context},
        {"not a failure", CONFIG_KIND_BASE, "p1", "level", nullptr, 1,
         "The variable level of the object p1  is not a failure.", fiab_context},
        {"no data", CONFIG_KIND_BASE, "p1", "plain", nullptr, 1,
         "The failure plain of the object p1 is not a failure with reliability data.", fiab_context},
        {"no failure", CONFIG_KIND_BASE, "p1", "gone", nullptr, 1,
         "The variable gone of the object p1 is not defined.", fiab_context},
        {"data", CONFIG_KIND_BASE, "p1", "worn", nullptr, 0, "", fiab_context},
    };
    // Data of one model with its one parameter, for the failure of p1.
    auto give_data = [&](TLM0_CONFIGURATION& configuration, const char* failure, uint8_t model) {
        TLM0_CONFIG_FIAB data(FILE_READ_ELT(name("c.cfg"), 6));
        data.target.set(name("p1"), name(failure));
        data.add_model_use(FILE_READ_ELT(name("c.cfg"), 7), model)
            ->set_parameter(model == FIAB_MODEL_F ? 5 : 1, node("0.02"), true);
        EXPECT_EQ(configuration.add_config_fiab(data, study.names), 0u);
    };
    uint32_t total = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TLM0_CONFIGURATION& configuration = add_configuration(c.name, c.kind);
        if (c.value != nullptr) {
            configuration.add_assignment(name(c.object), name(c.variable), FILE_READ_ELT(name("c.cfg"), 5),
                                         node(c.value));
        } else {
            give_data(configuration, c.variable, FIAB_MODEL_F);
        }
        EXPECT_EQ(study.verify_configurations(&configuration), c.errors);
        total += c.errors;
        const std::string out = messages();
        if (c.errors == 0) {
            EXPECT_EQ(out, "");
            continue;
        }
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find("During the control of the configuration " + std::string(c.name) + ","),
                  std::string::npos)
            << out;
        if (c.context != nullptr) {
            char context[200];
            std::snprintf(context, sizeof context, c.context, c.variable, c.object);
            EXPECT_NE(out.find(context), std::string::npos) << out;
        }
        EXPECT_NE(out.find("c.cfg"), std::string::npos) << out;
    }
    // Every configuration in table order, each counted again.
    EXPECT_EQ(study.verify_configurations(nullptr), total);
    messages();

    // A model that the failure's data in the knowledge base does not use.
    TLM0_CONFIGURATION& own_model = add_configuration("own model", CONFIG_KIND_OVERLOAD);
    give_data(own_model, "worn", FIAB_MODEL_G);
    EXPECT_EQ(study.verify_configurations(&own_model), 1u);
    EXPECT_NE(messages().find(
                  "The configuration overloads the model G which is not defined in the knowledge base. "),
              std::string::npos);
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

// The verified value of an assignment is kept beside the value as read.
TEST_F(StudyVerification, AnAssignmentKeepsItsVerifiedValue)
{
    load_study(part_base, part_objects);
    ASSERT_TRUE(study.verify_study()) << messages();
    TLM0_CONFIGURATION& configuration = add_configuration("c", CONFIG_KIND_BASE);
    const uint32_t read = node("level OF p2 + 1");
    configuration.add_assignment(name("p1"), name("level"), FILE_READ_ELT(name("c.cfg"), 2), read);
    EXPECT_EQ(study.verify_configurations(nullptr), 0u) << messages();
    const TLM0_CONFIG_AFFECTATION& assignment = *configuration.assignments.element(1);
    EXPECT_EQ(assignment.source_value, read);
    EXPECT_NE(assignment.resolution, 0u);
    EXPECT_EQ(assignment.value(), assignment.resolution);
}

TEST_F(StudyVerification, VariablesDataAndExpressionsInTheScopeOfAnObjectOrAType)
{
    load_study(part_base, part_objects);
    ASSERT_TRUE(study.verify_study()) << messages();
    messages();
    TLM1_OBJECT* p1 = study_object("p1");
    TLM1_TYPE* part = study.types.find(name("part"));
    TLM1_VARIABLE* level = study_variable("p1", "level");

    struct CASE {
        const char* text;
        TLM1_OBJECT* object;
        TLM1_TYPE* type;
        TLM1_VARIABLE* variable;
        uint32_t domain;
        bool verified;
    };
    const CASE cases[] = {
        {"level + 1", p1, nullptr, nullptr, 0, true},
        {"level + 1", p1, nullptr, nullptr, DOMAIN_INTEGER, true},
        {"level + 1", p1, nullptr, nullptr, DOMAIN_REAL, true}, // widened
        {"level + 1", p1, nullptr, nullptr, DOMAIN_BOOLEAN, false},
        {"height + 1", p1, nullptr, nullptr, 0, false},
        {"level > size", nullptr, part, nullptr, DOMAIN_BOOLEAN, true},
        {"level > height", nullptr, part, nullptr, 0, false},
        // With a variable its domain decides; the domain given is not used.
        {"4", p1, nullptr, level, DOMAIN_BOOLEAN, true},
        {"2.5", p1, nullptr, level, DOMAIN_REAL, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " domain " + std::to_string(c.domain));
        EXPECT_EQ(study.verify_expression(node(c.text), c.object, c.type, c.variable, c.domain), c.verified);
        const std::string out = messages();
        EXPECT_EQ(out.empty(), c.verified) << out;
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
    }

    // A working copy of a variable, verified in the object's scope.
    for (const auto& [text, errors] : {std::pair{"level + size", 0u}, std::pair{"height", 1u}}) {
        TLM1_VARIABLE copy(FILE_READ_ELT(name("edit"), 1), name("extra"), VARIABLE_ATTRIBUTE);
        copy.domain_code = DOMAIN_INTEGER;
        copy.value.read = node(text);
        EXPECT_EQ(study.verify_variable(p1, &copy), errors) << text;
        EXPECT_EQ(messages().empty(), errors == 0) << text;
    }

    // Reliability data: as the knowledge base's own, every parameter is
    // required; as an overload of the failure's data, none.  Its values
    // name the object's variables.
    const TLM_FIAB_DATA* worn = study_variable("p1", "worn")->fiab_data();
    ASSERT_NE(worn, nullptr);
    TLM_FIAB_DATA data(FILE_READ_ELT(name("edit"), 2));
    TLM_FIAB_MODEL_USE* use = data.add_model_use(FILE_READ_ELT(name("edit"), 3), FIAB_MODEL_F);
    EXPECT_EQ(study.verify_fiab_data(p1, &data, nullptr), 1u);
    EXPECT_NE(messages().find("requires the parameter"), std::string::npos);
    EXPECT_EQ(study.verify_fiab_data(p1, &data, worn), 0u);
    EXPECT_EQ(messages(), "");
    use->set_parameter(5, node("size * 0.001"), true);
    EXPECT_EQ(study.verify_fiab_data(p1, &data, nullptr), 0u);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

// One boolean constant per configuration on the tree object: true for a
// base and an overload, false for a profile and a variant, no value but the
// flag mark for a flag, whose label tells it apart.
TEST_F(StudyVerification, ConfigurationVariablesOfAnEventTree)
{
    load_study(part_base, part_objects + std::string("OBJECT tree IS_A part ;\n INTERFACE next = p1 ;\n"));
    ASSERT_TRUE(study.verify_study()) << messages();
    messages();
    EXPECT_EQ(study.declare_configuration_variables(name("tree")), 0u);
    EXPECT_EQ(study.tree_object, name("tree"));

    struct CASE {
        const char* name;
        uint8_t kind;
        const char* label;
        const char* value; // "" for none
        const char* variable_label;
        bool flag;
    };
    const CASE cases[] = {
        {"b", CONFIG_KIND_BASE, "the base", "TRUE", "the base", false},
        {"o", CONFIG_KIND_OVERLOAD, "", "TRUE", "", false},
        {"f", CONFIG_KIND_FLAG, "on demand", "", "FLAGon demand", true},
        {"p", CONFIG_KIND_PROFILE, "", "FALSE", "", false},
        {"v", CONFIG_KIND_VARIANT, "a variant", "FALSE", "a variant", false},
        {"g", CONFIG_KIND_FLAG, "", "", "FLAG", true},
    };
    for (const CASE& c : cases)
        add_configuration(c.name, c.kind, c.label);
    EXPECT_EQ(study.declare_configuration_variables(name("tree")), 0u) << messages();
    EXPECT_EQ(messages(), "");
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const TLM1_VARIABLE* variable = study_variable("tree", c.name);
        ASSERT_NE(variable, nullptr);
        EXPECT_EQ(variable->kind, VARIABLE_CONSTANT);
        EXPECT_EQ(variable->domain(), DOMAIN_BOOLEAN);
        EXPECT_EQ(variable->value.read != 0 ? source(variable->value.read) : "", c.value);
        EXPECT_STREQ(variable->label != 0 ? study.names.text(variable->label) : "", c.variable_label);
        EXPECT_EQ((variable->flags & VARIABLE_VALUE_ELSEWHERE) != 0, c.flag);
        EXPECT_EQ(study.find_configuration(name(c.name))->flag_object, name("tree"));
    }
    // The tree object's control accepts them, valueless flags included.
    EXPECT_TRUE(study.verify_study()) << messages();

    EXPECT_EQ(study.declare_configuration_variables(name("nowhere")), 1u);
    EXPECT_NE(messages().find("The object nowhere is not defined."), std::string::npos);
}

TEST_F(StudyVerification, ManualRuleConditionsNameTheConfigurationsThatListTheRule)
{
    load_study(part_base, part_objects);
    for (const auto& [configuration_name, rules] :
         {std::pair{"c1", std::vector<const char*>{"r", "s"}}, std::pair{"c2", std::vector<const char*>{}},
          std::pair{"c3", std::vector<const char*>{"r"}}}) {
        TLM0_CONFIGURATION& c = add_configuration(configuration_name, CONFIG_KIND_FLAG);
        for (const char* rule : rules)
            EXPECT_EQ(c.add_manual_rule(name(rule), study.names), 0u);
    }
    struct CASE {
        const char* rule;
        const char* condition;
    };
    for (const CASE& c : {CASE{"r", "r AND (c1 OR c3)"}, CASE{"s", "s AND c1"}, CASE{"t", "FALSE"}}) {
        TLM1_INTER_RULE rule(FILE_READ_ELT(name("tree.xml"), 3), name(c.rule));
        EXPECT_EQ(study.set_manual_rule_condition(rule), 0u);
        EXPECT_EQ(source(rule.condition()), c.condition) << c.rule;
    }
    EXPECT_EQ(messages(), "");
}

// ------------------------------------------------------------ on the shipped study

class ShippedStudy : public server_test::CapturedMessages {
protected:
    ShippedStudy() : here_(dir_.path()) {}
    void SetUp() override
    {
        CapturedMessages::SetUp();
        keyword_catalogue.language = LANGUAGE_UNSET; // found from the base's first keyword
        ASSERT_TRUE(new_session());
        for (const char* file : {"cooling.tk", "cooling_study.tk"})
            test_common::spit(file, test_common::slurp(TLM_TEST_DATA "/kb/" + std::string(file)));
        load_knowledge_base(nullptr, "cooling.tk", "TALMEK");
        load_study("cooling_study.tk");
        ASSERT_EQ(study().status(), STATUS_KB_VERIFIED) << messages();
        messages();
    }

    static TLM0_MODEL& study() { return *current_study(); }
    static uint32_t name(const char* text) { return study().names.intern(text); }
    static uint32_t node(const char* text)
    {
        return parse_expression_node(study().expressions, text, &study().names, TEXT_TERM).index();
    }
    // A configuration of that kind with one assignment per {object (null:
    // none), variable, value}, added to the study.
    static TLM0_CONFIGURATION&
    add(const char* configuration_name, uint8_t kind,
        std::initializer_list<std::tuple<const char*, const char*, const char*>> values)
    {
        TLM0_CONFIGURATION c(name("plant.cfg"), 1, name(configuration_name));
        c.kind = kind;
        uint32_t line = 2;
        for (const auto& [object, variable, value] : values)
            c.add_assignment(object != nullptr ? name(object) : 0, name(variable),
                             FILE_READ_ELT(c.file, line++), node(value));
        study().add_configuration(c);
        return *study().configurations.element(study().configurations.nb_cur());
    }

    test_common::TempDir dir_;
    test_common::CurrentFolder here_;
};

TEST_F(ShippedStudy, ConfigurationsOfTheStudyAndTheirMistakes)
{
    add("normal", CONFIG_KIND_BASE, {{"p2", "working", "TRUE"}, {nullptr, "mission_time", "100.0"}});
    add("spare", CONFIG_KIND_FLAG, {{"p1", "rate", "2.0e-3"}, {"basin", "level", "'low'"}});
    TLM0_CONFIGURATION& worse = add("worse", CONFIG_KIND_OVERLOAD, {});
    TLM0_CONFIG_FIAB data(FILE_READ_ELT(name("plant.cfg"), 9));
    data.target.set(name("p1"), name("stuck"));
    data.add_model_use(FILE_READ_ELT(name("plant.cfg"), 10), FIAB_MODEL_GLM)
        ->set_parameter(2, node("0.01"), true);
    EXPECT_EQ(worse.add_config_fiab(data, study().names), 0u);
    EXPECT_EQ(study().verify_configurations(nullptr), 0u) << messages();
    EXPECT_EQ(messages(), "");

    // The mistakes, in French this time.
    TLM0_CONFIGURATION& wrong = add("wrong", CONFIG_KIND_PROFILE, {{"basin", "level", "'empty'"}});
    TLM0_CONFIG_FIAB on_attribute(FILE_READ_ELT(name("plant.cfg"), 12));
    on_attribute.target.set(name("basin"), name("level"));
    EXPECT_EQ(wrong.add_config_fiab(on_attribute, study().names), 0u);
    message_display.language = LANGUAGE_FRENCH;
    EXPECT_EQ(study().verify_configurations(&wrong), 2u);
    const std::string out = messages();
    EXPECT_NE(out.find("Lors de la verification de la configuration wrong,"), std::string::npos) << out;
    EXPECT_NE(out.find("Lors de la verification de la configuration sur la variable level de l'objet basin,"),
              std::string::npos)
        << out;
    // The texts are ISO-8859-1 bytes.
    const char* const fiab_context = "Lors de la verification des donn\xe9"
                                     "es de fiabilit\xe9 sur la panne level de l'objet basin,";
    EXPECT_NE(out.find(fiab_context), std::string::npos) << out;
    EXPECT_NE(out.find("La variable level de l'objet basin n'est pas une panne."), std::string::npos) << out;
    EXPECT_EQ(main_catalogue.context_depth(), 0u);
}

} // namespace

// The application of a flag configuration on the stage of trees, on a flag
// object that may hold no rule (a system object): the messages name the
// configuration's file.
TEST_F(StudyVerification, ApplicationMessagesNameTheConfigurationFile)
{
    load_study(part_base, part_objects);
    ASSERT_TRUE(study.verify_study()) << messages();
    messages();
    TLM0_CONFIGURATION& flag = add_configuration("f", CONFIG_KIND_FLAG);
    flag.add_assignment(name("p1"), name("level"), FILE_READ_ELT(name("c.cfg"), 2), node("5"));
    EXPECT_EQ(study.declare_configuration_variables(name("plant")), 0u); // a system object
    const uint32_t stage = study.declare_tree_stage(nullptr);
    TLM1_ENVIRONNEMENT env(study.environment_tables());
    EXPECT_EQ(flag.apply(env, false, stage), 1u);
    const std::string out = messages();
    EXPECT_NE(out.find("c.cfg(1) : During the application of the configuration c.cfg,"), std::string::npos)
        << out;
}
