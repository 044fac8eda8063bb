// Study texts read into a study: objects of every kind, refused type
// definitions, the GLOBAL block's object merged into the knowledge base's,
// configurations beside them.
#include "level1/study/study_parser.h"

#include "level1/parse/tlm1_parser.h"
#include "support/messages/message_names.h"
#include "tests/level1/study_fixture.h"

namespace {

using studytest::count_of;

// Both loaders fill the same `study`, which lets a test read a knowledge base first and a study on
// top of it, as in use. They differ in the parser, and the parser decides what is allowed.
class StudyParse : public studytest::StudyTexts {
protected:
    bool load_study(const std::string& text) { return load<TLM0_PARSER>(text, "s.tk"); }
    bool load_base(const std::string& text) { return load<TLM1_PARSER>(text, "b.tk"); }

    // Gives null when the name is not there, and several tests rely on that to show that nothing
    // was inserted.
    const TLM1_OBJECT* object(const char* name) { return study.objects.find(study_sym(name)); }
    const TLM1_OBJECT* global_object() { return object(display_word(msg::INST_GLOBAL_OBJ_keyword)); }
};

TEST_F(StudyParse, OrdinaryObjectsAreAcceptedInAStudyAndRefusedInAKnowledgeBase)
{
    EXPECT_TRUE(load_study("OBJET o EST_UN T ;\n"
                           "  ATTRIBUT a = 4 ;\n"
                           "OBJET_SYSTEME s EST_UN T ;\n"))
        << messages();
    EXPECT_EQ(messages(), "");
    ASSERT_NE(object("o"), nullptr);
    EXPECT_FALSE(object("o")->is_system_object());
    EXPECT_EQ(object("o")->type_name, study_sym("T"));
    EXPECT_EQ(object("o")->line, 1u);
    const TLM1_VARIABLE* a = object("o")->variables.find(study_sym("a"));
    ASSERT_NE(a, nullptr);
    // The value is kept as an expression node, so it is turned back into text to be compared.
    EXPECT_EQ(source(a->value.read), "4");
    ASSERT_NE(object("s"), nullptr);
    EXPECT_TRUE(object("s")->is_system_object());

    undetermined_keywords();
    // A model apart from `study`, which already holds an object o. There, the refusal could not be
    // told from a name met twice.
    TLM0_MODEL base;
    TLM1_PARSER parser(&base);
    EXPECT_FALSE(parser.scan_file(write_file("b.tk", "OBJET o EST_UN T ;\n").c_str()));
    EXPECT_NE(messages().find("The object 'o' of the class T can't be defined"), std::string::npos);
    EXPECT_EQ(base.objects.find(base.names.intern("o")), nullptr);
}

// The definition is refused but still read up to its end. If the parser stopped at the first line,
// the fields of T would be taken for something else and give further errors.
TEST_F(StudyParse, TypeDefinitionIsRefusedItsFieldsReadAndNothingInserted)
{
    EXPECT_FALSE(load_study("TYPE T ;\n"
                            "  ATTRIBUT a ;\n"
                            "  CONSTANTE k PAR_DEFAUT 2 ;\n"
                            "OBJET o EST_UN U ;\n"));
    const std::string m = messages();
    EXPECT_EQ(count_of(m, "The definition of the class 'T' is prohibited in the study"), 1u) << m;
    EXPECT_NE(m.find("s.tk(1)"), std::string::npos) << m;
    EXPECT_EQ(count_of(m, "Error   :"), 1u) << m; // the fields gave no further message
    EXPECT_EQ(study.types.find(study_sym("T")), nullptr);
    EXPECT_NE(object("o"), nullptr); // the rest of the study is read
}

// The '=' slot is wrong in any class, so it is reported besides the refusal: two errors, where the
// fields of the test before gave none.
TEST_F(StudyParse, RefusedTypeStillReportsItsOwnErrors)
{
    EXPECT_FALSE(load_study("TYPE T ; ATTRIBUT a = 1 ;\n"));
    const std::string m = messages();
    EXPECT_NE(m.find("The definition of the class 'T' is prohibited in the study"), std::string::npos) << m;
    EXPECT_EQ(count_of(m, "Error   :"), 2u) << m;
    EXPECT_NE(m.find("In the attribute a,\nError   : The slot '=' is prohibited in class defintion."),
              std::string::npos)
        << m;
    EXPECT_EQ(study.types.find(study_sym("T")), nullptr);
}

// No knowledge base is loaded here, so the block has to create the object by itself. Its name also
// serves as the name of its type, though no such type exists.
TEST_F(StudyParse, GlobalBlockGivesTheGlobalSystemObject)
{
    EXPECT_TRUE(load_study("GLOBAL CONSTANTE k = 2 ;\n")) << messages();
    const TLM1_OBJECT* g = global_object();
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(study_text(g->name), "GLOBAL_TYPE_OBJ");
    EXPECT_STREQ(study_text(g->type_name), "GLOBAL_TYPE_OBJ");
    EXPECT_TRUE(g->is_system_object());
    const TLM1_VARIABLE* k = g->variables.find(study_sym("k"));
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(source(k->value.read), "2");
    EXPECT_EQ(study.types.find(study_sym("GLOBAL_TYPE_OBJ")), nullptr); // a study defines no type
}

// With a knowledge base present, the object already exists when the study is read, and both GLOBAL
// blocks have to add to it and not define it again.
TEST_F(StudyParse, GlobalObjectOfTheStudyMergesIntoTheKnowledgeBases)
{
    ASSERT_TRUE(load_base("GLOBAL CONSTANTE g PAR_DEFAUT 1 ;\n"
                          "TYPE T ; ATTRIBUT a PAR_DEFAUT 0 ;\n"))
        << messages();
    ASSERT_NE(global_object(), nullptr);
    const uint32_t objects_before = study.objects.nb_cur();

    EXPECT_TRUE(load_study("GLOBAL CONSTANTE k = 2 ;\n"
                           "OBJET o EST_UN T ; ATTRIBUT a = 3 ;\n"
                           "GLOBAL CONSTANTE m = 5 ;\n"))
        << messages();
    EXPECT_EQ(messages(), ""); // no clash with the knowledge base's global object
    // Three definitions in the study, but only o is a new object; the two GLOBAL blocks leave the
    // count alone.
    EXPECT_EQ(study.objects.nb_cur(), objects_before + 1);
    const TLM1_OBJECT* g = global_object();
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->is_system_object());
    EXPECT_NE(g->variables.find(study_sym("k")), nullptr);
    EXPECT_NE(g->variables.find(study_sym("m")), nullptr);
    const TLM1_TYPE* global_type = study.types.find(study_sym("GLOBAL_TYPE_OBJ"));
    ASSERT_NE(global_type, nullptr);
    EXPECT_NE(global_type->variables.find(study_sym("g")), nullptr);
    // What the study adds goes into the object only. The type keeps g, from the knowledge base,
    // and does not learn of k.
    EXPECT_EQ(global_type->variables.find(study_sym("k")), nullptr);
}

// The block itself is correct; it is the refused type before it that makes the parse fail. An
// ordinary object is treated differently: in the refused type test above, o is inserted although
// the parse fails.
TEST_F(StudyParse, GlobalBlockOfAFailedParseIsNotAdded)
{
    EXPECT_FALSE(load_study("TYPE T ;\n"
                            "GLOBAL CONSTANTE k = 2 ;\n"));
    EXPECT_EQ(global_object(), nullptr);
}

TEST_F(StudyParse, ObjectNameMetTwiceIsReportedAndTheFirstKept)
{
    EXPECT_FALSE(load_study("OBJET o EST_UN T ; ATTRIBUT a = 1 ;\n"
                            "OBJET o EST_UN U ;\n"));
    EXPECT_NE(messages().find("The object o has already been defined"), std::string::npos);
    ASSERT_NE(object("o"), nullptr);
    // T and not U: the second definition does not overwrite the first.
    EXPECT_EQ(object("o")->type_name, study_sym("T"));
}

TEST_F(StudyParse, StudyWithConfigurationsInEnglish)
{
    EXPECT_TRUE(load_study("OBJECT o IS_A T ;\n"
                           "  ATTRIBUTE a = 1 ;\n"
                           "GLOBAL CONSTANT k = 2 ;\n"
                           "CONFIGURATION c VALUES a OF o = 7 ;\n"))
        << messages();
    ASSERT_NE(object("o"), nullptr);
    ASSERT_NE(global_object(), nullptr);
    ASSERT_EQ(study.configurations.nb_cur(), 1u);
    const TLM0_CONFIG_AFFECTATION& v = *study.configurations.element(1)->assignments.element(1);
    EXPECT_EQ(v.target.object, study_sym("o"));
    EXPECT_EQ(v.target.variable, study_sym("a"));
    EXPECT_EQ(source(v.source_value), "7");
    // The assignment is on the fourth line of the text, after the object, its attribute and the
    // GLOBAL block.
    EXPECT_EQ(v.line, 4u);
}

} // namespace
