// The study model's configuration table: kinds given on addition, names met
// twice, descriptions.
#include "level1/io/kb_xml_writer.h"
#include "level1/study/tlm0_model.h"

#include "tests/level1/study_fixture.h"

namespace {

using studytest::count_of;

// Tests of the study model: its configuration table, its status, its fatal flag, its copy from a
// knowledge base and its XML. The first fixture adds configurations to the study and reads back
// kinds, lookups and messages. The second works on the model's state, where the status is worked
// out from the root type, the verification state, the fatal flag, the options and the mode.
// Several tests build a new model for each case because a set fatal flag is not lowered by
// computing it again.
class StudyModel : public studytest::StudyTexts {};

TEST_F(StudyModel, ConfigurationsWithoutKindBecomeBaseThenOverloadsAndGivenKindsStay)
{
    EXPECT_EQ(study.configurations.nb_cur(), 0u);
    EXPECT_EQ(study.instantiation_options, 0u);
    EXPECT_EQ(study.output_form, 0u);
    EXPECT_EQ(study.selected_groups.nb_cur(), 0u);
    EXPECT_EQ(study.types.nb_cur(), 0u);

    // The kind is given before the addition, since that is when a configuration without one
    // receives it. In the order added, a becomes the base, the unnamed one an overload, v keeps
    // its variant kind and the last unnamed one is an overload again.
    TLM0_CONFIGURATION variant(0, 0, study_sym("v"));
    variant.kind = CONFIG_KIND_VARIANT;
    EXPECT_EQ(study.add_configuration(TLM0_CONFIGURATION(0, 1, study_sym("a"))), 0u);
    EXPECT_EQ(study.add_configuration(TLM0_CONFIGURATION(0, 2, 0)), 0u);
    EXPECT_EQ(study.add_configuration(variant), 0u);
    EXPECT_EQ(study.add_configuration(TLM0_CONFIGURATION(0, 3, 0)), 0u); // an unnamed one is never a repeat
    ASSERT_EQ(study.configurations.nb_cur(), 4u);
    EXPECT_EQ(study.configurations.element(1)->kind, CONFIG_KIND_BASE);
    EXPECT_EQ(study.configurations.element(2)->kind, CONFIG_KIND_OVERLOAD);
    EXPECT_EQ(study.configurations.element(3)->kind, CONFIG_KIND_VARIANT);
    EXPECT_EQ(study.configurations.element(4)->kind, CONFIG_KIND_OVERLOAD);
    EXPECT_STREQ(configuration_kind_name(study.configurations.element(1)->kind), "BASE");
    EXPECT_STREQ(configuration_kind_name(CONFIG_KIND_FLAG), "DRAPEAU");
    // A number outside the known kinds gives a printable name, so the caller needs no null check
    // for it.
    EXPECT_STREQ(configuration_kind_name(9), "UNKNOWN");
    // The two unnamed configurations share symbol 0, and the empty buffer shows that they were not
    // reported as duplicates.
    EXPECT_EQ(messages(), "");
}

TEST_F(StudyModel, NameMetTwiceIsReportedAndAddedAllTheSameWhileFindGivesTheFirst)
{
    TLM0_CONFIGURATION first(study_sym("a.cfg"), 3, study_sym("c1"));
    // Filled before the addition, so that the entry found later shows whether the assignments
    // travelled with the configuration.
    first.add_assignment(0, study_sym("v"), FILE_READ_ELT(first.file, 4), 7);
    EXPECT_EQ(study.add_configuration(first), 0u);
    // The return of 1 reports the repeat but does not mean a refusal: the count below goes to 2
    // and the second c1 still receives a kind.
    EXPECT_EQ(study.add_configuration(TLM0_CONFIGURATION(study_sym("a.cfg"), 9, study_sym("c1"))), 1u);
    EXPECT_EQ(count_of(messages(), "The configuration c1 has already been defined."), 1u);

    ASSERT_EQ(study.configurations.nb_cur(), 2u);
    EXPECT_EQ(study.configurations.element(2)->kind, CONFIG_KIND_OVERLOAD);
    TLM0_CONFIGURATION* found = study.find_configuration(study_sym("c1"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->line, 3u);
    ASSERT_EQ(found->assignments.nb_cur(), 1u); // its lists were copied
    EXPECT_EQ(found->assignments.element(1)->source_value, 7u);
    EXPECT_EQ(found->assignments.element(1)->line, 4u);
    EXPECT_EQ(study.find_configuration(study_sym("c2")), nullptr);
}

TEST_F(StudyModel, SecondDescriptionShowsBothTextsAndKeepsTheFirst)
{
    TLM0_CONFIGURATION c(0, 1, study_sym("c"));
    EXPECT_EQ(c.set_description(study_sym("first text"), study.names), 0u);
    // The return of 1 marks the repeat, and the label stays `first text`. A part of an equation
    // set twice behaves the other way round and takes the second value.
    EXPECT_EQ(c.set_description(study_sym("added text"), study.names), 1u);
    EXPECT_EQ(c.label, study_sym("first text"));
    const std::string m = messages();
    EXPECT_NE(m.find("DESCRIPTION has already been defined for the configuration."), std::string::npos) << m;
    EXPECT_NE(m.find("\tDescription : first text.\n\tAdded description : added text."), std::string::npos)
        << m;
}

} // namespace

namespace {

// Fixture for the tests that depend on the control state of objects, with helpers that put live
// and released entries in the study's object table.
class StudyState : public studytest::StudyTexts {
protected:
    // An object of the study in the given control state.
    TLM1_OBJECT* add_object(const char* name, uint32_t state)
    {
        TLM1_OBJECT object(FILE_READ_ELT(0, 1), study_sym(name), study_sym("T"), false);
        object.state = state;
        study.objects.add(object);
        // The pointer comes from the table and not from the local object, so a test that changes
        // the state through it changes the study itself.
        return study.objects.find(study_sym(name));
    }
    // A released entry of the object table (its payload cleared: a declared, unnamed object).
    void add_released_object()
    {
        study.objects.release(
            study.objects.add(TLM1_OBJECT(FILE_READ_ELT(0, 1), study_sym("gone"), 0, false)));
    }
};

TEST_F(StudyState, StatusOfEveryCombinationOfItsFiveInputs)
{
    // The order of the tests: nothing loaded, then a failed base, then a base
    // not verified, then a study-fatal flag, then no mode, then the mode.
    struct INPUTS {
        bool loaded;
        int32_t state;
        bool fatal;
        bool held;
        bool simu;
    };
    // States the order of the tests a second time, apart from the model. The order matters when
    // several conditions hold: an unloaded model with a failed state and a fatal flag is still
    // STATUS_NO_KB.
    const auto expected = [](const INPUTS& in) -> uint32_t {
        if (!in.loaded)
            return STATUS_NO_KB;
        if (in.state == MODEL_VERIFICATION_FAILED)
            return STATUS_KB_FATAL;
        if (in.state != MODEL_VERIFIED)
            return STATUS_KB_LOADED;
        if (in.fatal)
            return STATUS_STUDY_FATAL;
        if (!in.held)
            return STATUS_KB_VERIFIED;
        return in.simu ? STATUS_SIMU_MODE : STATUS_EVAL_MODE;
    };
    // One counter for each status. Slot 0 collects any value of 8 or more as well as 0 itself,
    // which keeps the index inside the array and lets one check catch both.
    uint32_t seen[8] = {};
    for (const bool loaded : {false, true})
        for (const int32_t state : {MODEL_VERIFICATION_FAILED, MODEL_NEW, MODEL_MODIFIED, MODEL_VERIFIED})
            for (const bool fatal : {false, true})
                for (const bool held : {false, true})
                    for (const bool simu : {false, true}) {
                        // A new model for each of the 64 combinations, so that a root type or flag
                        // set in one round cannot reach the next.
                        TLM0_MODEL model;
                        if (loaded)
                            model.set_root_type("TALMEK");
                        model.state = state;
                        model.study_fatal = fatal ? 1 : 0;
                        model.instantiation_options = held ? 0x21u : 0u;
                        model.simulation_mode = simu ? 1 : 0;
                        const uint32_t status = model.status();
                        EXPECT_EQ(status, expected({loaded, state, fatal, held, simu}))
                            << loaded << " " << state << " " << fatal << " " << held << " " << simu;
                        ++seen[status < 8 ? status : 0];
                    }
    EXPECT_EQ(seen[0], 0u);
    // Guards against a status that no combination reaches. By the expected order the 64 rounds
    // split into 32 without a base, 8 failed, 16 not verified, 4 fatal, 2 without a mode, and 1
    // each for simulation and evaluation.
    for (uint32_t status = 1; status <= 7; ++status)
        EXPECT_GT(seen[status], 0u) << status;
}

TEST_F(StudyState, FatalFlagIsSetByAnObjectNotAcceptedAndNeverCleared)
{
    // Controlled and instantiated are the two states shown to leave the flag at 0; the four states
    // listed further down each raise it.
    add_object("a", OBJECT_CONTROLLED);
    add_object("b", OBJECT_INSTANTIATED);
    study.compute_fatal_flag();
    EXPECT_EQ(study.study_fatal, 0);

    // A released entry is passed over whatever it held.
    add_released_object();
    study.compute_fatal_flag();
    EXPECT_EQ(study.study_fatal, 0);

    for (const uint32_t state :
         {OBJECT_WITH_ERRORS, OBJECT_FATAL_RULE_ERROR, OBJECT_DECLARED, OBJECT_BUILT}) {
        // Each state gets its own model: with a shared one, the flag raised by the first state
        // would make the other three pass whatever they did.
        TLM0_MODEL model;
        TLM1_OBJECT object(FILE_READ_ELT(0, 1), model.names.intern("o"), model.names.intern("T"), false);
        object.state = state;
        model.objects.add(object);
        model.compute_fatal_flag();
        EXPECT_EQ(model.study_fatal, 1) << state;
    }

    TLM1_OBJECT* refused = add_object("c", OBJECT_FATAL_RULE_ERROR);
    study.compute_fatal_flag();
    EXPECT_EQ(study.study_fatal, 1);
    // The object is accepted again, yet the flag stays at 1. Computing the flag can raise it but
    // does not take it back.
    refused->state = OBJECT_CONTROLLED;
    study.compute_fatal_flag();
    EXPECT_EQ(study.study_fatal, 1);
}

TEST_F(StudyState, StudyCopiedFromAKnowledgeBaseIsIndependentOfIt)
{
    TLM1_MODEL base;
    base.set_root_type("TALMEK");
    base.add_type(TLM1_TYPE(FILE_READ_ELT(0, 1), base.names.intern("T")));
    TLM1_OBJECT o(FILE_READ_ELT(0, 2), base.names.intern("o"), base.names.intern("T"), false);
    TLM1_VARIABLE a(FILE_READ_ELT(0, 3), base.names.intern("a"), VARIABLE_ATTRIBUTE);
    a.value.read = base.expressions.make_integer_constant(4).index();
    o.declare_variable(a, base.names);
    base.add_object(o);
    // Set before the copy is made, because the copy is expected to report STATUS_KB_VERIFIED from
    // the state it takes over.
    base.state = MODEL_VERIFIED;

    TLM0_MODEL copy(base);
    EXPECT_EQ(copy.status(), STATUS_KB_VERIFIED);
    EXPECT_EQ(copy.configurations.nb_cur(), 0u);
    EXPECT_EQ(copy.instantiation_options, 0u);
    EXPECT_EQ(copy.tree_object, 0u);
    XML_NODE from_base("BDC", nullptr);
    XML_NODE from_copy("BDC", nullptr);
    // Comparing the written XML covers types, objects and values in one step, before either side
    // is changed.
    write_xml(&from_base, base);
    write_xml(&from_copy, copy);
    EXPECT_EQ(xml(from_copy), xml(from_base));

    // Changes to either side stay on that side.
    TLM1_VARIABLE* in_copy =
        copy.objects.find(copy.names.intern("o"))->variables.find(copy.names.intern("a"));
    ASSERT_NE(in_copy, nullptr);
    // The constant 9 goes into the copy's expression table. The base must still read 4 and must
    // have no entry for 9, which shows that the expression tables are separate as well as the
    // objects.
    in_copy->value.read = copy.expressions.make_integer_constant(9).index();
    copy.names.intern("only_in_copy");
    // The pointer in_copy leads into this object, so it is not used again after the removal.
    copy.objects.remove(copy.objects.find(copy.names.intern("o")));
    base.add_object(TLM1_OBJECT(FILE_READ_ELT(0, 5), base.names.intern("p"), base.names.intern("T"), false));
    base.state = MODEL_VERIFICATION_FAILED;

    const TLM1_OBJECT* kept = base.objects.find(base.names.intern("o"));
    ASSERT_NE(kept, nullptr);
    // The stored value is an index into an expression table, so it is read with the tables of the
    // base it belongs to.
    EXPECT_EQ(expression_source_text(base.expressions,
                                     kept->variables.find(base.names.intern("a"))->value.read, base.names),
              "4");
    EXPECT_EQ(base.names.find("only_in_copy"), 0u);
    EXPECT_EQ(copy.objects.find(copy.names.intern("p")), nullptr);
    // The base has by now been set to failed; the copy keeps the verified state it was given.
    EXPECT_EQ(copy.status(), STATUS_KB_VERIFIED);
    EXPECT_EQ(base.expressions.find(integer_key(9)), 0u);
}

TEST_F(StudyState, WriterNamesItsElementAfterTheSelectionAndWritesObjectsThenConfigurations)
{
    TLM1_OBJECT o(FILE_READ_ELT(0, 1), study_sym("o"), study_sym("T"), false);
    study.objects.add(o);
    // No expected string contains this entry, so the writer has to pass over released objects.
    add_released_object();
    TLM0_CONFIGURATION flag(0, 1, study_sym("f"));
    flag.kind = CONFIG_KIND_FLAG;
    // b is added before the flag although its line number is higher. The expected output lists b
    // first, which shows that configurations are written in the order of addition.
    study.add_configuration(TLM0_CONFIGURATION(0, 2, study_sym("b")));
    study.add_configuration(flag);

    struct CASE {
        uint32_t a;
        const char* expected;
    };
    // In the two TREE outputs the base configuration is left out and the flag is written as a FLAG
    // element without its type. The BDF output lists both as CONFIGURATION with their kinds.
    for (const CASE& c : {
             CASE{0xfd8, "<BDF><OBJECT><NAME>o</NAME><CLASS>T</CLASS></OBJECT>"
                         "<CONFIGURATION><NAME>b</NAME><TYPE>BASE</TYPE></CONFIGURATION>"
                         "<CONFIGURATION><NAME>f</NAME><TYPE>DRAPEAU</TYPE></CONFIGURATION></BDF>"},
             CASE{0x81, "<TREE><OBJECT><NAME>o</NAME></OBJECT><FLAG><NAME>f</NAME></FLAG></TREE>"},
             CASE{0x9,
                  "<TREE><OBJECT><NAME>o</NAME><CLASS>T</CLASS></OBJECT><FLAG><NAME>f</NAME></FLAG></TREE>"},
         }) {
        // The starting name is a placeholder: write_xml renames the element to BDF or TREE
        // according to the selection.
        XML_NODE element("ANY", nullptr);
        study.write_xml(&element, c.a, 0, 0);
        EXPECT_EQ(xml(element), c.expected) << std::hex << c.a;
    }
}

} // namespace
