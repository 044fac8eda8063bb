// The verification of reliability data and of reliability-model sets: the
// data of failures verified with their variables (parameters, default model,
// replaced failure), a configuration's data verified against the base's, the
// models of a set with their built-in variables and states, and the sets of a
// base dropped one by one when they fail.
#include <gtest/gtest.h>

#include <string>

#include "level1/check/fiab_verify.h"
#include "level1/check/kb_verify.h"
#include "level1/kb/fiab_model.h"
#include "level1/kb/tlm1_model.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

class FiabVerification : public kbtest::KnowledgeBaseText {
protected:
    // Loads the text (which must be accepted), drops the parse's messages and
    // verifies the base; the messages of the verification are kept.
    bool verify_base(const std::string& base)
    {
        EXPECT_TRUE(load(base)) << messages();
        messages();
        return verify_knowledge_base(kb);
    }

    // The instantiated data of a failure of a type.
    const TLM0_FIAB_DATA* data_of(const char* type_name, const char* failure)
    {
        const TLM1_VARIABLE* v = variable(type(type_name), failure);
        return v != nullptr ? v->instantiated_fiab_data() : nullptr;
    }

    // The names of the reliability-model sets in list order, the current one starred.
    static std::string sets(const TLM1_MODEL& base)
    {
        std::string s;
        for (uint32_t i = 1; i <= base.fiab_model_sets.nb_cur(); ++i) {
            const TLM1_FIAB_MODEL_SET* set = base.fiab_model_sets.element(i);
            s += (s.empty() ? "" : " ") + std::string(base.names.text(set->name)) +
                 (set == base.current_fiab_model_set() ? "*" : "");
        }
        return s;
    }

    // A new set, current, holding the models of the text.
    void add_set(TLM1_MODEL& base, const char* name, const std::string& models)
    {
        base.add_fiab_model_set(base.names.intern(name));
        ASSERT_TRUE(load_into(base, models, std::string(name) + ".tk")) << messages();
        messages();
    }

    static const TLM1_FIAB_MODEL_MODEL* model(const TLM1_MODEL& base, uint32_t position, uint32_t kind)
    {
        return base.fiab_model_sets.element(position)->models.find_by_kind(kind);
    }
};

// A failure's data: each value verified into the instantiated copy, a
// single use taken as the default model, the declared data left as read.
TEST_F(FiabVerification, SoundDataAreVerifiedIntoTheInstantiatedCopy)
{
    set_language(LANGUAGE_ENGLISH);
    EXPECT_TRUE(
        verify_base("CLASS pump ;\n"
                    " CONSTANT rate DOMAIN REAL ROLE DESIGN DEFAULT 2.0e-3 ;\n"
                    " CONSTANT count DOMAIN INTEGER ROLE DESIGN DEFAULT 3 ;\n"
                    " FAILURE stuck RELIABILITY_DATA MODEL_GLM GAMMA 0.1 LAMBDA rate * 2.0 MU count ;\n"
                    " FAILURE worn RELIABILITY_DATA DEFAULT_MODEL MODEL_G MODEL_G GAMMA 1\n"
                    "   MODEL_WB ALPHA 1.0 BETA 2.0 T0 0.0 MODEL_REPLACED REPLACES stuck ;\n"
                    " FAILURE frozen RELIABILITY_DATA MODEL_FROZEN ;\n"))
        << messages();
    EXPECT_EQ(messages(), "");

    const TLM0_FIAB_DATA* stuck = data_of("pump", "stuck");
    ASSERT_NE(stuck, nullptr);
    EXPECT_EQ(stuck->default_model, FIAB_MODEL_GLM);
    EXPECT_EQ(variable(type("pump"), "stuck")->fiab_data()->default_model, 0);
    EXPECT_EQ(data_of("pump", "worn")->default_model, FIAB_MODEL_G);
    EXPECT_EQ(data_of("pump", "frozen")->default_model, FIAB_MODEL_FIGE);
    // The verified values stand in the copy, the source ones in the declaration.
    const uint32_t verified = stuck->find_model_use(FIAB_MODEL_GLM)->parameters[2];
    const uint32_t source =
        variable(type("pump"), "stuck")->fiab_data()->find_model_use(FIAB_MODEL_GLM)->parameters[2];
    EXPECT_NE(verified, source);
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    env.current_type = type("pump");
    EXPECT_EQ(kb.expressions.node(verified).domain(env), DOMAIN_REAL);
}

// Each fault of the data is reported under the context of the data, and of
// the use for a parameter, and fails the failure's type.
TEST_F(FiabVerification, FaultsOfTheDataAreReportedWithTheirContexts)
{
    set_language(LANGUAGE_ENGLISH);
    struct CASE {
        const char* data;
        const char* message;
        bool in_use; // reported under the use's context
    };
    const CASE cases[] = {
        {"MODEL_GLM GAMMA 0.1 LAMBDA 0.2", "The class 'GLM' model requires the parameter 'MU'.", true},
        {"MODEL_G GAMMA 0.1 LAMBDA 0.2", "The class 'G' model doesn't accept the parameter 'LAMBDA'.", true},
        {"MODEL_G GAMMA 0.1 MODEL_F FREQUENCY 2.0",
         "Many reliability models are defined but none is defined like a default model!", false},
        {"DEFAULT_MODEL MODEL_WB MODEL_G GAMMA 0.1",
         "The class WB default model is not defined in reliability data.", false},
        {"MODEL_G GAMMA speed",
         "The parameter 'GAMMA' has the value 'speed' which is not a conception constant.", true},
        {"MODEL_G GAMMA rate",
         "The parameter 'GAMMA' has the value 'rate' which is not a conception constant.", true},
        {"MODEL_G GAMMA 'fast'",
         "The parameter 'GAMMA' with the value ''fast'' can't be within a real domain.", true},
        {"MODEL_G GAMMA 0.1 MODEL_REPLACED REPLACES 1",
         "The replacing expression '1' is not an access to a variable.", false},
        {"MODEL_G GAMMA 0.1 MODEL_REPLACED REPLACES speed",
         "The replacing expression 'speed' is not an access to a failure.", false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.data);
        TLM1_MODEL base;
        ASSERT_TRUE(load_into(base, std::string("CLASS pump ;\n"
                                                " ATTRIBUTE speed DOMAIN REAL DEFAULT 1.0 ;\n"
                                                " CONSTANT rate DOMAIN REAL DEFAULT 1.0 ;\n"
                                                " FAILURE stuck RELIABILITY_DATA ") +
                                        c.data + " ;\n"))
            << messages();
        messages();
        EXPECT_FALSE(verify_knowledge_base(base));
        const std::string out = messages();
        EXPECT_EQ(count_of(out, "Error   : "), 1u) << out;
        // The data's context, then the use's or the message itself.
        const std::string contexts =
            "kb.tk(4) : During the control of the reliability data,\n" +
            std::string(c.in_use ? "kb.tk(4) : During the control of the reliability model " : "Error   : ");
        EXPECT_NE(out.find(contexts), std::string::npos) << out;
        EXPECT_NE(out.find("Error   : " + std::string(c.message) + "\n"), std::string::npos) << out;
        EXPECT_EQ(base.types.find(base.names.intern("pump"))->state, TYPE_FAILED);
    }
}

// The same faults in French, with every context from the type down.
TEST_F(FiabVerification, FrenchMessagesNameTheFrenchKeywords)
{
    EXPECT_FALSE(verify_base("TYPE pompe ;\n"
                             " PANNE bloquee DONNEES_FIABILISTES MODELE_GLTM GAMMA 0.1 LAMBDA 0.2\n"
                             "   MODELE_G GAMMA 0.3 LAMBDA 0.4 ;\n"));
    EXPECT_EQ(messages(), "kb.tk(1) : Lors de la verification du type pompe,\n"
                          "kb.tk(2) : Lors de la verification de la variable bloquee,\n"
                          "kb.tk(2) : Lors de la verification des donn\xe9"
                          "es fiabilistes,\n"
                          "Erreur  : Plusieurs modeles sont d\xe9"
                          "finis mais aucun n'est d\xe9"
                          "fini par "
                          "d\xe9"
                          "faut !\n"
                          "kb.tk(1) : Lors de la verification du type pompe,\n"
                          "kb.tk(2) : Lors de la verification de la variable bloquee,\n"
                          "kb.tk(2) : Lors de la verification des donn\xe9"
                          "es fiabilistes,\n"
                          "kb.tk(2) : Lors de la verification du modele de fiabilit\xe9 GLTM,\n"
                          "Erreur  : Le modele de type 'GLTM' requiert un parametre 'TM'\n"
                          "kb.tk(1) : Lors de la verification du type pompe,\n"
                          "kb.tk(2) : Lors de la verification de la variable bloquee,\n"
                          "kb.tk(2) : Lors de la verification des donn\xe9"
                          "es fiabilistes,\n"
                          "kb.tk(3) : Lors de la verification du modele de fiabilit\xe9 G,\n"
                          "Erreur  : Le modele de type 'G' n'accepte pas de parametre 'LAMBDA'\n");
}

// A configuration's data overloads the base's: it may give only some of the
// parameters, must name only the base's models, and finds the default model
// in the base; its groups and condition are the base's business.
TEST_F(FiabVerification, AConfigurationOverloadIsVerifiedAgainstTheBaseData)
{
    set_language(LANGUAGE_ENGLISH);
    ASSERT_TRUE(load("CLASS pump ;\n ATTRIBUTE speed DOMAIN REAL DEFAULT 1.0 ;\n"));
    const FILE_READ_ELT at(id("config.tc"), 7);
    const uint32_t value = kb.expressions.make_real_constant(0.5).index();
    const auto data = [&](std::initializer_list<uint8_t> kinds, uint8_t default_model) {
        TLM_FIAB_DATA d(at);
        for (uint8_t kind : kinds)
            d.add_model_use(at, kind)->set_parameter(kind == FIAB_MODEL_F ? 5 : 2, value, false);
        d.default_model = default_model;
        return d;
    };
    const TLM_FIAB_DATA glm = data({FIAB_MODEL_GLM}, 0);
    const TLM_FIAB_DATA glm_f_default = data({FIAB_MODEL_GLM, FIAB_MODEL_F}, FIAB_MODEL_F);
    const TLM_FIAB_DATA glm_f = data({FIAB_MODEL_GLM, FIAB_MODEL_F}, 0);
    struct CASE {
        const char* name;
        TLM_FIAB_DATA overload;
        const TLM_FIAB_DATA* base;
        const char* message; // "" when sound
    };
    const CASE cases[] = {
        {"parameters the base gives", data({FIAB_MODEL_GLM}, 0), &glm, ""},
        {"without base", data({FIAB_MODEL_GLM}, 0), nullptr, "requires the parameter 'GAMMA'"},
        {"a model the base lacks", data({FIAB_MODEL_F}, 0), &glm,
         "The configuration overloads the model F which is not defined in the knowledge base."},
        {"the base's default", data({FIAB_MODEL_GLM, FIAB_MODEL_F}, 0), &glm_f_default, ""},
        {"no default anywhere", data({FIAB_MODEL_GLM, FIAB_MODEL_F}, 0), &glm_f,
         "Many reliability models are defined but none is defined like a default model!"},
        {"a default the base lacks", data({FIAB_MODEL_GLM}, FIAB_MODEL_F), &glm,
         "The class F default model is not defined in reliability data."},
        {"a default the base uses", data({FIAB_MODEL_GLM}, FIAB_MODEL_F), &glm_f, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        env.groups_used = 1; // data without groups is warned of, but only without base
        TLM_FIAB_DATA overload = c.overload;
        const uint32_t errors = verify(env, overload, c.base);
        const std::string out = messages();
        const bool sound = *c.message == '\0';
        EXPECT_EQ(errors != 0, !sound) << out;
        if (sound)
            EXPECT_EQ(out, "");
        else
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
    }
}

// A set's models are verified like types: the built-in variables are
// declared in them (their parameters in the language of the base), their
// own standard variables become model attributes, and their rules need not
// name a group in a base that uses groups.
TEST_F(FiabVerification, AModelDeclaresItsBuiltInVariables)
{
    for (const uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        SCOPED_TRACE(language);
        set_language(language);
        TLM1_MODEL base;
        const auto name = [&](const char* text) { return base.names.intern(text); };
        const bool french = language == LANGUAGE_FRENCH;
        ASSERT_TRUE(load_into(
            base, french ? "NOMS_DES_GROUPES g ;\nTYPE t ;\n INTERACTION r GROUPE g SI VRAI ALORS x <-- 1 ;\n"
                           " ATTRIBUT x DOMAINE ENTIER ;\n"
                         : "GROUP_NAMES g ;\nCLASS t ;\n INTERACTION r GROUP g IF TRUE THEN x <-- 1 ;\n"
                           " ATTRIBUTE x DOMAIN INTEGER ;\n"))
            << messages();
        add_set(base, "models",
                french ? "MMODELE_FIABILISTE MODELE_GLTM ;\n"
                         " ATTRIBUT duree_NM DOMAINE REEL PAR_DEFAUT TM * 2.0 ;\n"
                         " CONSTANTE k DOMAINE REEL ROLE CONCEPTION PAR_DEFAUT 1.0 ;\n"
                         " INTERACTION repare SI condition ET NM ALORS duree_NM <-- k ;\n"
                       : "RELIABILITY_MMODEL MODEL_GLMT ;\n"
                         " ATTRIBUTE time_NM DOMAIN REAL DEFAULT MT * 2.0 ;\n"
                         " CONSTANT k DOMAIN REAL ROLE DESIGN DEFAULT 1.0 ;\n"
                         " INTERACTION repair IF condition AND NM THEN time_NM <-- k ;\n");
        EXPECT_TRUE(verify_knowledge_base(base)) << messages();
        EXPECT_EQ(messages(), "");
        EXPECT_EQ(sets(base), "models*");
        const TLM1_FIAB_MODEL_MODEL* m = model(base, 1, FIAB_MODEL_GLTM);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->state, FIAB_MODEL_INSTANTIATED);
        struct BUILT_IN {
            const char* name;
            uint32_t kind;
            uint32_t domain;
        };
        const BUILT_IN built_ins[] = {{"NM", VARIABLE_FAILURE, DOMAIN_BOOLEAN},
                                      {"condition", VARIABLE_ATTRIBUTE, DOMAIN_BOOLEAN},
                                      {"GAMMA", VARIABLE_CONSTANT, DOMAIN_REAL},
                                      {"LAMBDA", VARIABLE_CONSTANT, DOMAIN_REAL},
                                      {french ? "TM" : "MT", VARIABLE_CONSTANT, DOMAIN_REAL}};
        for (const BUILT_IN& b : built_ins) {
            const TLM1_VARIABLE* v = m->variables.find(name(b.name));
            ASSERT_NE(v, nullptr) << b.name;
            EXPECT_EQ(v->kind, b.kind) << b.name;
            EXPECT_EQ(v->domain_code, b.domain) << b.name;
            EXPECT_EQ(v->role, ROLE_FIAB_MODEL_BUILT_IN) << b.name;
            EXPECT_EQ(v->owner, m->name) << b.name;
        }
        EXPECT_EQ(m->variables.find(name(french ? "MT" : "TM")), nullptr);
        EXPECT_EQ(m->variables.find(name(french ? "duree_NM" : "time_NM"))->role, ROLE_FIAB_MODEL_ATTRIBUTE);
        EXPECT_EQ(m->variables.find(name("k"))->role, ROLE_DESIGN);
    }
}

// A model is verified from the states 0 and 1 only; verified, it is left as
// it is, and after errors it is verified again.
TEST_F(FiabVerification, TheStateOfAModelDecidesWhetherItIsVerified)
{
    set_language(LANGUAGE_ENGLISH);
    ASSERT_TRUE(load("CLASS t ;\n"));
    add_set(kb, "set",
            "RELIABILITY_MMODEL MODEL_G ;\n ATTRIBUTE a DOMAIN REAL DEFAULT GAMMA ;\n"
            "RELIABILITY_MMODEL MODEL_F ;\n ATTRIBUTE b DOMAIN REAL DEFAULT nowhere ;\n");
    TLM1_FIAB_MODEL_SET& set = *kb.current_fiab_model_set();
    TLM1_FIAB_MODEL_MODEL& good = *set.models.find_by_kind(FIAB_MODEL_G);
    TLM1_FIAB_MODEL_MODEL& bad = *set.models.find_by_kind(FIAB_MODEL_F);
    TLM1_VERIF_ENVIRONNEMENT env(kb);
    EXPECT_EQ(good.state, FIAB_MODEL_DECLARED);

    const uint32_t first = verify(env, set);
    EXPECT_NE(first, 0u);
    const std::string out = messages();
    EXPECT_EQ(count_of(out, "Error   : "), first) << out;
    EXPECT_NE(out.find("set.tk(3) : During the control of the class F,\n"), std::string::npos) << out;
    EXPECT_EQ(good.state, FIAB_MODEL_VERIFIED);
    EXPECT_EQ(bad.state, FIAB_MODEL_FAILED);
    EXPECT_EQ(env.current_fiab_model, nullptr);
    EXPECT_EQ(env.level, 0u);
    EXPECT_EQ(env.binding_count(), 0u);

    // Mended, the failed model is verified again; the verified one is not,
    // even with a faulty variable added.
    TLM1_VARIABLE& b = *bad.variables.find(id("b"));
    b.value = {kb.expressions.make_real_constant(1.0).index(), 0, 0};
    b.state = VARIABLE_DECLARED;
    TLM1_VARIABLE late(FILE_READ_ELT(id("set.tk"), 9), id("late"), VARIABLE_ATTRIBUTE);
    late.domain_code = DOMAIN_REAL;
    late.set_value(late, kb.expressions.find_variable_access(id("nowhere"), 0), kb.names);
    ASSERT_EQ(good.declare_variable(late, kb.names), 0u);
    EXPECT_EQ(verify(env, set), 0u);
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(bad.state, FIAB_MODEL_VERIFIED);
    EXPECT_EQ(good.variables.find(id("late"))->state, VARIABLE_DECLARED);
}

// The flag that asks rules for groups is cleared while a set is verified and
// given back as it was, whatever the set holds.
TEST_F(FiabVerification, ASetGivesBackTheGroupsFlag)
{
    set_language(LANGUAGE_ENGLISH);
    ASSERT_TRUE(load("CLASS t ;\n"));
    TLM1_FIAB_MODEL_SET empty(id("empty"));
    add_set(kb, "rules", "RELIABILITY_MMODEL MODEL_G ;\n INTERACTION r IF TRUE THEN NM <-- TRUE ;\n");
    for (const uint8_t flag : {uint8_t(0), uint8_t(1)}) {
        TLM1_VERIF_ENVIRONNEMENT env(kb);
        env.groups_used = flag;
        EXPECT_EQ(verify(env, empty), 0u);
        EXPECT_EQ(env.groups_used, flag);
        kb.current_fiab_model_set()->models.find_by_kind(FIAB_MODEL_G)->state = FIAB_MODEL_DECLARED;
        EXPECT_EQ(verify(env, *kb.current_fiab_model_set()), 0u) << messages();
        EXPECT_EQ(env.groups_used, flag);
    }
    EXPECT_EQ(messages(), "");
}

// A set that fails is dropped and the next one is verified in its place; the
// current set stays current while it is sound, and the models that the
// environments see are always those of the current set.
TEST_F(FiabVerification, AFaultySetIsDroppedAndTheNextOneKept)
{
    set_language(LANGUAGE_ENGLISH);
    const char* const sound = "RELIABILITY_MMODEL MODEL_G ;\n ATTRIBUTE a DOMAIN REAL DEFAULT GAMMA ;\n";
    const char* const faulty = "RELIABILITY_MMODEL MODEL_G ;\n ATTRIBUTE a DOMAIN REAL DEFAULT nowhere ;\n";
    struct CASE {
        const char* sets; // s: sound, f: faulty, in list order; the last is current
        const char* left;
    };
    const CASE cases[] = {{"fs", "2*"}, {"sf", "1"}, {"ffs", "3*"}, {"sfs", "1 3*"}, {"fsf", "2"}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.sets);
        TLM1_MODEL base;
        ASSERT_TRUE(load_into(base, "CLASS t ;\n"));
        for (uint32_t i = 0; c.sets[i] != '\0'; ++i)
            add_set(base, std::to_string(i + 1).c_str(), c.sets[i] == 's' ? sound : faulty);
        const bool all_sound = std::string(c.sets).find('f') == std::string::npos;
        // The environment made before the sets moved sees the current set's models after.
        TLM1_VERIF_ENVIRONNEMENT env(base);
        EXPECT_EQ(verify_fiab_model_sets(base, env), all_sound);
        const std::string out = messages();
        EXPECT_EQ(count_of(out, "nowhere"), count_of(c.sets, "f")) << out;
        EXPECT_EQ(sets(base), c.left);
        const TLM1_FIAB_MODEL_SET* current = base.current_fiab_model_set();
        EXPECT_EQ(env.fiab_models, current != nullptr ? &current->models : nullptr);
        for (uint32_t i = 1; i <= base.fiab_model_sets.nb_cur(); ++i)
            EXPECT_EQ(model(base, i, FIAB_MODEL_G)->state, FIAB_MODEL_INSTANTIATED);
        // The whole base verifies now: the kept sets count no error.
        EXPECT_TRUE(verify_knowledge_base(base));
        EXPECT_EQ(base.state, MODEL_VERIFIED);
        EXPECT_EQ(messages(), "");
    }
}

// A system object's rules come from its type; verifying the base again, or
// after a change, verifies them again without reporting anything new.
TEST_F(FiabVerification, ASystemObjectsInheritedRulesVerifyAgainWithoutFalseErrors)
{
    set_language(LANGUAGE_ENGLISH);
    ASSERT_TRUE(load("GROUP_NAMES g ;\n"
                     "CLASS part ;\n"
                     " ATTRIBUTE speed DOMAIN REAL DEFAULT 1.0 ;\n"
                     " FAILURE stuck RELIABILITY_DATA GROUP g MODEL_G GAMMA 0.1 ;\n"
                     " INTERACTION r GROUP g IF speed > 0.5 THEN speed <-- 2.0 ;\n"
                     " OCCURRENCE o GROUP g IF NOT stuck MAY_OCCUR FAULT f DIST EXP ( 0.1 ) INDUCING stuck "
                     "<-- TRUE ;\n"
                     "SYSTEM_OBJECT plant IS_A part ;\n"));
    messages();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 2) {
            ASSERT_EQ(kb.add_type(TLM1_TYPE(FILE_READ_ELT(id("kb.tk"), 9), id("other"))), 0u);
        }
        EXPECT_TRUE(verify_knowledge_base(kb)) << messages();
        EXPECT_EQ(messages(), "");
        const TLM1_OBJECT* plant = object("plant");
        ASSERT_NE(plant, nullptr);
        EXPECT_EQ(plant->state, OBJECT_CONTROLLED);
        EXPECT_EQ(plant->error_count, 0u);
    }
}

} // namespace
