// The level-0 output of an instantiated study: the text in both keyword
// languages and its sections, the objects added for the instantiation
// last, the compiled rules file read back by the level-0 loader and run in
// the simulation session, the treatment repeated after a reset, the study
// treatment tool, and a sum over many objects.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/kb_generator.h"
#include "level1/kb/tlm1_object.h"
#include "support/messages/message_catalogue.h"
#include "tests/server/rules_file_check.h"
#include "tests/server/study_texts.h"
#include "tests/simrun/program_runner.h"
#include "tools/study_treatment.h"

namespace {

using server_test::StudyTexts;

const char* const plant_base =
    "GROUP_NAMES mechanical LABEL \"mechanical failures\" ; hydraulic ;\n"
    "SYSTEM_NAMES cooling LABEL \"the loop\" ;\n"
    "STEPS_ORDER first ;\n"
    "CLASS pump ;\n"
    " CONSTANT rate DOMAIN REAL DEFAULT 0.001 ;\n"
    " ATTRIBUTE working DOMAIN BOOLEAN DEFAULT TRUE ;\n"
    " ATTRIBUTE flow DOMAIN REAL DEFAULT 1.0 ;\n"
    " OCCURRENCE GROUP mechanical\n"
    "  IF working MAY_OCCUR FAULT breaks DIST EXP ( rate ) INDUCING working <-- FALSE ;\n"
    " INTERACTION stops STEP first GROUP hydraulic IF NOT working THEN flow <-- 0.0 ;\n";
const char* const plant_study = "OBJECT p1 IS_A pump ;\nOBJECT p2 IS_A pump ;\n";

class StudyOutput : public StudyTexts {
protected:
    // Reads, verifies and instantiates the plant with every group.
    void instantiated(bool resolve = false)
    {
        read_study(plant_base, plant_study);
        ASSERT_TRUE(instantiate_study(study, resolve)) << messages();
    }
    std::string text(uint32_t form = OUTPUT_SECTIONED)
    {
        study.output_form = form;
        std::ostringstream out;
        study.write_text(out);
        return out.str();
    }
};

TEST_F(StudyOutput, TextSectionsInBothKeywordLanguages)
{
    instantiated();
    struct CASE {
        uint32_t language;
        const char* stages;
        const char* systems;
        const char* groups;
        const char* object;
    };
    const CASE cases[] = {
        {LANGUAGE_ENGLISH, "STEPS_ORDER\n\tdefault_step;\n\tfirst;\n",
         "SYSTEM_NAMES\n\tcooling LABEL \"the loop\";\n\n",
         "GROUP_NAMES\n\tmechanical LABEL \"mechanical failures\";\n\thydraulic;\n\n",
         "OBJECT p1 IS_A pump;"},
        {LANGUAGE_FRENCH, "ORDRE_DES_ETAPES\n\tetape_par_defaut;\n\tfirst;\n",
         "NOMS_DES_SYSTEMES\n\tcooling LIBELLE \"the loop\";\n\n",
         "NOMS_DES_GROUPES\n\tmechanical LIBELLE \"mechanical failures\";\n\thydraulic;\n\n",
         "OBJET p1 EST_UN pump;"},
    };
    for (const CASE& c : cases) {
        keyword_catalogue.language = c.language;
        const std::string t = text();
        EXPECT_EQ(t.find(c.stages), 0u) << t;
        EXPECT_NE(t.find(c.systems), std::string::npos) << t;
        EXPECT_NE(t.find(c.groups), std::string::npos) << t;
        EXPECT_NE(t.find(c.object), std::string::npos) << t;
    }
}

TEST_F(StudyOutput, SectionsFollowTheOutputFormAndTheGroupSelection)
{
    instantiated();
    keyword_catalogue.language = LANGUAGE_ENGLISH;
    // The study-file form: systems and objects, no stages and no groups.
    const std::string file_form = text(OUTPUT_SECTIONED | OUTPUT_STUDY_FILE);
    EXPECT_EQ(file_form.find("SYSTEM_NAMES"), 0u) << file_form;
    EXPECT_EQ(file_form.find("GROUP_NAMES"), std::string::npos);
    // Without the sectioned form only the objects.
    EXPECT_EQ(text(0).find("OBJECT p1 IS_A pump;"), 0u);
    // A macro file without a reliability-model set names the macro section.
    EXPECT_EQ(text(OUTPUT_SECTIONED | OUTPUT_MACRO).find("STEPS_ORDER_MACRO\n"), 0u);
    // Only the rules without group selected: no group section.
    study.select_group(-2);
    study.select_group(0);
    EXPECT_EQ(text().find("GROUP_NAMES"), std::string::npos);
}

TEST_F(StudyOutput, ObjectsAddedForTheInstantiationComeLastInBothRoutes)
{
    read_study(plant_base, "OBJECT p0 IS_A pump ;\n" + std::string(plant_study));
    object("p0")->set_kind(OBJECT_ADDED_FOR_INSTANTIATION);
    ASSERT_TRUE(instantiate_study(study, false)) << messages();
    keyword_catalogue.language = LANGUAGE_ENGLISH;
    const std::string t = text();
    EXPECT_LT(t.find("OBJECT p1"), t.find("OBJECT p2"));
    EXPECT_LT(t.find("OBJECT p2"), t.find("OBJECT p0")) << t;

    ASSERT_TRUE(write_study_rules(study, path("s.rir").c_str())) << messages();
    const std::string loaded = rules_check::loaded_text(path("s.rir"));
    EXPECT_LT(loaded.find("OBJET p2"), loaded.find("OBJET p0")) << loaded;
}

// The compiled rules file loads, holds no invalid record and runs: both
// pumps may break in the initial state.
class CompiledStudy : public StudyOutput {
protected:
    void check(bool resolve)
    {
        instantiated(resolve);
        const std::string rules = path("s.rir");
        ASSERT_TRUE(write_study_rules(study, rules.c_str())) << messages();
        EXPECT_EQ(rules_check::invalid_records(rules), "");
        EXPECT_EQ(rules_check::initial_transitions(rules), "breaks\nbreaks\n");
        const std::string loaded = rules_check::loaded_text(rules);
        EXPECT_NE(loaded.find("CONSTANTE rate DOMAINE REEL =0.001"), std::string::npos) << loaded;
    }
};

TEST_F(CompiledStudy, WithoutResolution) { check(false); }
TEST_F(CompiledStudy, WithResolution) { check(true); }

// A standalone treatment resets the study; a second one on the same study
// writes the same bytes.
TEST_F(StudyOutput, ASecondTreatmentAfterTheResetWritesTheSameBytes)
{
    read_study(plant_base, plant_study);
    std::string texts[2];
    std::string rules[2];
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(instantiate_study(study, true)) << messages();
        texts[run] = text();
        const std::string file = path("run" + std::to_string(run) + ".rir");
        ASSERT_TRUE(write_study_rules(study, file.c_str())) << messages();
        rules[run] = test_common::slurp(file);
        study.reset();
    }
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(rules[0], rules[1]);
    EXPECT_FALSE(rules[0].empty());
}

// Interaction rules with ELSE parts, THEN parts that assign and a GIVEN
// part, over attributes whose values the instantiation computes from a
// constant: each treatment after a reset writes the same rules file and the
// same level-0 text as the first, with the constants kept, then resolved.
TEST_F(StudyOutput, RulesWithElsePartsTreatedAgainAfterTheResetWriteTheSameBytes)
{
    read_study("STEPS_ORDER first ; second ;\n"
               "CLASS tank ;\n"
               " CONSTANT low DOMAIN INTEGER DEFAULT 2 ;\n"
               " ATTRIBUTE level DOMAIN INTEGER DEFAULT low * 3 ;\n"
               " ATTRIBUTE open DOMAIN BOOLEAN DEFAULT TRUE ;\n"
               " INTERACTION drain STEP first IF level > low AND open\n"
               "  THEN level <-- level - 1 ELSE open <-- FALSE ;\n"
               " INTERACTION refill STEP second IF NOT open THEN level <-- level + low, open <-- TRUE\n"
               "  ELSE level <-- level ;\n"
               " INTERACTION closed IF low > 5 THEN level <-- 0 ELSE open <-- NOT open ;\n"
               "CLASS feeder ;\n"
               " ATTRIBUTE on DOMAIN BOOLEAN DEFAULT TRUE ;\n"
               " INTERACTION feeds STEP first GIVEN t A OBJECT OF_CLASS tank\n"
               "  IF on THEN level(t) <-- level(t) + 1 ELSE open(t) <-- FALSE ;\n",
               "OBJECT t1 IS_A tank ;\nOBJECT t2 IS_A tank ;\nOBJECT f IS_A feeder ;\n");
    for (const bool resolve : {false, true}) {
        SCOPED_TRACE(resolve ? "constants resolved" : "constants kept");
        std::string texts[2];
        std::string rules[2];
        for (int run = 0; run < 2; ++run) {
            ASSERT_TRUE(instantiate_study(study, resolve)) << "run " << run << ": " << messages();
            texts[run] = text();
            const std::string file = path("else" + std::to_string(run) + ".rir");
            ASSERT_TRUE(write_study_rules(study, file.c_str())) << "run " << run << ": " << messages();
            rules[run] = test_common::slurp(file);
            study.reset();
        }
        EXPECT_EQ(texts[0], texts[1]);
        EXPECT_EQ(rules[0], rules[1]);
        EXPECT_NE(texts[0].find("open OF t1 <-- FALSE"), std::string::npos) << texts[0];
        EXPECT_EQ(rules_check::invalid_records(path("else1.rir")), "");
    }
}

// A sum over many objects is a chain as deep as there are objects: it
// instantiates and emits without exhausting the stack.
TEST_F(StudyOutput, ASumOverAHundredThousandObjectsInstantiatesAndEmits)
{
    std::string objects = "OBJECT total IS_A counter ;\n";
    for (int i = 1; i <= 100000; ++i)
        objects += "OBJECT u" + std::to_string(i) + " IS_A unit ;\n";
    read_study("CLASS unit ;\n ATTRIBUTE k DOMAIN INTEGER DEFAULT 1 ;\n"
               "CLASS counter ;\n"
               " ATTRIBUTE n DOMAIN INTEGER DEFAULT SUM FOR_ALL u A OBJECT OF_CLASS unit OF_TERMS k(u) ;\n",
               objects);
    ASSERT_TRUE(instantiate_study(study, false)) << messages().substr(0, 2000);
    ASSERT_TRUE(write_study_rules(study, path("sum.rir").c_str())) << messages().substr(0, 2000);
    EXPECT_GT(std::filesystem::file_size(path("sum.rir")), 100000u * 40u);
}

// Bases built at random (generated ones, and the plant with tokens
// replaced): every rules file that a successful treatment writes holds only
// opcodes below 90 and numbers within its tables.
TEST_F(StudyOutput, EveryRecordOfASuccessfulTreatmentIsWithinTheTables)
{
    std::mt19937 random(47);
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const char* const pool[] = {"0",   "1",  "-1", "2.5", "TRUE", "FALSE", "working", "rate",       "NOT",
                                "+",   "*",  "(",  ")",   "IF",   "THEN",  "p1",      "pump",       ";",
                                "AND", "OR", "/",  "<",   "STEP", "first", "GROUP",   "mechanical", "MIN"};
    int written = 0;
    for (int round = 0; round < 40; ++round) {
        std::string base;
        std::string objects;
        if (round % 2 == 0) {
            const int types = pick(1, 4);
            base = kbbench::knowledge_base(types, pick(1, 3), pick(0, 3),
                                           round % 4 == 0 ? kbbench::Hierarchy::chain
                                                          : kbbench::Hierarchy::wide);
            for (int o = 0; o < pick(1, 5); ++o)
                objects +=
                    "OBJET o" + std::to_string(o) + " EST_UN t" + std::to_string(pick(0, types - 1)) + " ;\n";
        } else {
            std::istringstream in(plant_base);
            std::vector<std::string> tokens;
            for (std::string token; in >> token;)
                tokens.push_back(token);
            for (int n = pick(1, 3); n > 0; --n)
                tokens[pick(0, static_cast<int>(tokens.size()) - 1)] = pool[pick(0, std::size(pool) - 1)];
            for (const std::string& token : tokens)
                base += token + (token == ";" ? "\n" : " ");
            objects = plant_study;
        }
        SCOPED_TRACE(base + objects);
        TLM0_MODEL fresh;
        keyword_catalogue.language = LANGUAGE_UNSET;
        test_common::spit(path("f.tk"), base);
        test_common::spit(path("f_study.tk"), objects);
        const std::string rules = path("f.rir");
        std::remove(rules.c_str());
        if (read_study_files(fresh, path("f.tk").c_str(), path("f_study.tk").c_str()) &&
            instantiate_study(fresh, round % 3 == 0) && write_study_rules(fresh, rules.c_str())) {
            ++written;
            EXPECT_EQ(rules_check::invalid_records(rules), "");
        } else {
            EXPECT_FALSE(std::filesystem::exists(rules));
        }
        messages();
    }
    EXPECT_GT(written, 10);
}

TEST(StudyTreatmentTool, FromLevel1TextsToARulesFileThatRuns)
{
    const std::string fixture = TLM_TEST_DATA "/kb/";
    for (const bool resolve : {false, true}) {
        SCOPED_TRACE(resolve ? "-r" : "no -r");
        ProgramRunner runner(TLM_BINARY_DIR "/tools/tlm_study_compile");
        runner.write("kb.tk", test_common::slurp(fixture + "cooling.tk"));
        runner.write("study.tk", test_common::slurp(fixture + "cooling_study.tk"));
        std::vector<std::string> args = {"-p", "-t", "out.tk"};
        if (resolve)
            args.push_back("-r");
        args.insert(args.end(), {"kb.tk", "study.tk", "out.rir"});
        ASSERT_EQ(runner.run(args), 0) << runner.err();
        EXPECT_NE(runner.file("out.tk").find("OBJECT p1 IS_A pump;"), std::string::npos)
            << runner.file("out.tk");
        const std::string rules = runner.path("out.rir");
        EXPECT_EQ(rules_check::invalid_records(rules), "");
        // p1 works and may break; p2 is broken and may be repaired.
        EXPECT_EQ(rules_check::initial_transitions(rules), "breaks\nfixed\n");
    }
    ProgramRunner refused(TLM_BINARY_DIR "/tools/tlm_study_compile");
    refused.write("kb.tk", "CLASS pump ;\n");
    refused.write("study.tk", "OBJECT p1 IS_A valve ;\n");
    EXPECT_EQ(refused.run({"kb.tk", "study.tk", "out.rir"}), 1);
    EXPECT_FALSE(refused.exists("out.rir"));
    EXPECT_EQ(refused.run({"kb.tk"}), 2);
}

} // namespace
