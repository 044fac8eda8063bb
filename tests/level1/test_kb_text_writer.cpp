// The level-1 text of a knowledge base: sections and their order in both
// languages, the default-stage line, the stage of trees, inherited members
// behind their comments, the KIND_OF clause, hostile names and labels, and
// the text read back by the level-1 grammar into the same declarations.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "level1/text/display_text.h"
#include "support/messages/message_catalogue.h"
#include "support/runner/program_runner.h"
#include "tests/common/temp_dir.h"
#include "tests/level1/kb_writer_fixture.h"

namespace {

using kbtest::count_of;
using kbtest::KnowledgeBaseWriters;
using CALLS = std::vector<std::string>;

// The small base's text with the inherited members (French).
const char* const complete_french = "ORDRE_DES_ETAPES\n"
                                    "\tetape_par_defaut;\n"
                                    "\te1;\n"
                                    "NOMS_DES_SYSTEMES\n"
                                    "\tS1 LIBELLE \"le systeme\";\n"
                                    "\n"
                                    "NOMS_DES_GROUPES\n"
                                    "\tg1;\n"
                                    "\n"
                                    "TYPE composant ;\n"
                                    "\tDESCRIPTION \"un composant\";\n"
                                    "\tINTERFACE\n"
                                    "\t  amont GENRE composant;\n"
                                    "\tCONSTANTE\n"
                                    "\t  k\n"
                                    "\t\tDOMAINE ENTIER\n"
                                    "\t\tPAR_DEFAUT 3;\n"
                                    "\tATTRIBUT\n"
                                    "\t  etat\n"
                                    "\t\tDOMAINE BOOLEEN;\n"
                                    "TYPE pompe SORTE_DE\n"
                                    "\t  composant (*kb.tk(2)*);\n"
                                    "\tINTERFACE\n"
                                    "\t  amont (*kb.tk(3) herite de : composant*)\n"
                                    "\t\tGENRE composant;\n"
                                    "\tCONSTANTE\n"
                                    "\t  k (*kb.tk(4) herite de : composant*)\t  \n"
                                    "\t\tDOMAINE ENTIER;\n"
                                    "\tPANNE\n"
                                    "\t  fuite;\n"
                                    "OBJET_SYSTEME p1 EST_UN pompe ;\n";

// What the grammar reads from the type composant's text, whichever the language.
CALLS composant_calls(uint32_t first_line)
{
    // Turns a line offset inside the type's text into the position the grammar reports. With
    // first_line 10, at(3) gives "f.tk:13", the line holding amont, the fourth line of the type
    // after TYPE, DESCRIPTION and INTERFACE.
    auto at = [&](uint32_t offset) { return "f.tk:" + std::to_string(first_line + offset); };
    // The offsets follow the writer's layout: a section keyword takes a line of its own, and so
    // does each clause of a constant. That puts k at offset 5 and its default value at offset 7. A
    // change of layout in the writer moves these numbers as well as the expected French text.
    return {"begin_type(" + at(0) + ", composant)",
            "set_description(un composant)",
            "begin_interface(" + at(3) + ", amont)",
            "set_interface_kind(composant)",
            "end_interface()",
            "begin_constant(" + at(5) + ", k)",
            "set_domain(2)",
            "set_default_value(" + at(7) + ", 3)",
            "end_constant()",
            "begin_attribute(" + at(9) + ", etat)",
            "set_domain(1)",
            "end_attribute()",
            "end_type()"};
}

// Writing has a side effect on the model, the stage of trees joining the stage list, so the test
// looks at both the text and the base afterwards.
TEST_F(KnowledgeBaseWriters, EmptyBaseWritesTheStageOrderAndTheDefaultStage)
{
    EXPECT_EQ(text(true), "ORDRE_DES_ETAPES\n\tetape_par_defaut;\n");
    // The stage of trees was added to the stage list, but never written, and
    // the base is not marked modified.
    ASSERT_EQ(kb.stages.nb_cur(), 1u);
    EXPECT_STREQ(kb.names.text(kb.stages.element(1)->first_name()), "__ARBRE__");
    EXPECT_EQ(kb.state, MODEL_NEW);
    set_language(LANGUAGE_ENGLISH);
    // The second writing starts from a base that already holds the stage of trees. The count must
    // stay at 1, so the stage is not added once per writing, and its name still stays out of the
    // text.
    EXPECT_EQ(text(true), "STEPS_ORDER\n\tdefault_step;\n");
    EXPECT_EQ(kb.stages.nb_cur(), 1u);
}

TEST_F(KnowledgeBaseWriters, StageOrderNamingTheDefaultStageGetsNoExtraLine)
{
    // The stage declared here bears the very word the writer would put on its default line in
    // French. Writing both would give the same stage twice in the order.
    kb.add_stage(at(1), list({"etape_par_defaut"}), 0, 0);
    EXPECT_EQ(text(true), "ORDRE_DES_ETAPES\n\tetape_par_defaut;\n");
    EXPECT_EQ(count_of(text(false), "etape_par_defaut"), 1u);
}

// The base is written twice without being rebuilt. Names, labels and descriptions given by the
// user stay as they are in the second text, while the keywords, the default stage and the
// "inherited from" phrase follow the language.
TEST_F(KnowledgeBaseWriters, CompleteTextWritesInheritedMembersBehindTheirOrigin)
{
    build_small_base();
    kb.set_description(id("une base"), kb.names);
    const std::string french = text(true);
    // The description of the base comes before every section, so the rest of the text must equal
    // the constant exactly, tabs and blank lines included.
    EXPECT_EQ(french, std::string("DESCRIPTION_BDC \"une base\";\n") + complete_french);

    set_language(LANGUAGE_ENGLISH);
    const std::string english = text(true);
    for (const char* word : {"KB_DESCRIPTION \"une base\";\n", "STEPS_ORDER\n\tdefault_step;\n",
                             "SYSTEM_NAMES\n\tS1 LABEL \"le systeme\";\n\n", "GROUP_NAMES\n",
                             "CLASS pompe KIND_OF\n\t  composant (*kb.tk(2)*);\n",
                             "(*kb.tk(3) inherited from : composant*)\n\t\tKIND composant;\n",
                             "SYSTEM_OBJECT p1 IS_A pompe ;\n"})
        EXPECT_NE(english.find(word), std::string::npos) << word << " not in\n" << english;
}

TEST_F(KnowledgeBaseWriters, WithoutTheTypeTableOnlyOwnMembersAreWritten)
{
    build_small_base();
    const std::string own = text(false);
    // Without the type table the parent stays on the line of SORTE_DE and carries no position
    // comment, and the failure follows directly, since amont and k belong to composant.
    EXPECT_NE(own.find("TYPE pompe SORTE_DE composant;\n\tPANNE\n\t  fuite;\n"), std::string::npos) << own;
    EXPECT_EQ(own.find("herite"), std::string::npos);
    EXPECT_EQ(own.find("RACINE"), std::string::npos); // the root type is never written
    EXPECT_EQ(own.find("p2"), std::string::npos);     // nor an ordinary object
}

TEST_F(KnowledgeBaseWriters, TheTextReadsBackAsTheSameDeclarations)
{
    build_small_base();
    // The same base is written four times, in two languages and in both forms. The expected calls
    // never name the stage of trees, so what an earlier writing added to the stage list must not
    // show up in a later text.
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        for (bool complete : {false, true}) {
            const l1test::OUTCOME outcome = parse(text(complete));
            EXPECT_TRUE(outcome.accepted) << outcome.messages;
            EXPECT_EQ(outcome.messages, "");
            // Looked up inside the loop because the word changes with the language:
            // etape_par_defaut in French, default_step in English. The line numbers need no such
            // care, since both languages lay the text out alike.
            const std::string default_stage = display_word(msg::INST_default_stage_keyword);
            CALLS expected = {"add_stage_level(f.tk:2, [" + default_stage + "], -, -)",
                              "add_stage_level(f.tk:3, [e1], -, -)", "define_system(S1, le systeme)",
                              "define_group(g1, -)"};
            for (const std::string& call : composant_calls(10))
                expected.push_back(call);
            const CALLS pompe_own = {"begin_type(f.tk:21, pompe)", "set_kind_of([composant])",
                                     "begin_failure(f.tk:23, fuite)", "end_failure()", "end_type()"};
            // The inherited members read back as ordinary declarations of pompe, because their
            // origin stands in a comment that the grammar skips. The inherited k has a domain but
            // no set_default_value, as its text gives no default.
            const CALLS pompe_complete = {"begin_type(f.tk:21, pompe)",
                                          "set_kind_of([composant])",
                                          "begin_interface(f.tk:24, amont)",
                                          "set_interface_kind(composant)",
                                          "end_interface()",
                                          "begin_constant(f.tk:27, k)",
                                          "set_domain(2)",
                                          "end_constant()",
                                          "begin_failure(f.tk:30, fuite)",
                                          "end_failure()",
                                          "end_type()"};
            for (const std::string& call : complete ? pompe_complete : pompe_own)
                expected.push_back(call);
            const uint32_t object_line = complete ? 31 : 24;
            expected.push_back("begin_object(f.tk:" + std::to_string(object_line) + ", p1, pompe, 1)");
            expected.push_back("end_object()");
            EXPECT_EQ(outcome.calls, expected) << text(complete);
        }
    }
}

TEST_F(KnowledgeBaseWriters, KindOfIsWrittenForEveryParentButTheRootAlone)
{
    kb.set_root_type("RACINE");
    TLM1_TYPE a(at(1), id("a"));
    kb.add_type(a); // its only parent is the root type
    TLM1_TYPE b(at(2), id("b"));
    b.add_parent(id("a"));
    b.add_parent(id("absent")); // no such type: on the same line, without a comment
    kb.add_type(b);
    const std::string written = text(true);
    // No clause at all for a, although the root type is its parent: the root is never written as a
    // type, so naming it here would refer to something the text does not declare.
    EXPECT_NE(written.find("TYPE a ;\n"), std::string::npos) << written;
    EXPECT_NE(written.find("TYPE b SORTE_DE\n\t  a (*kb.tk(1)*) absent;\n"), std::string::npos) << written;
    // Without verification the ancestors are not known: the parents are written all the same.
    EXPECT_NE(text(false).find("TYPE b SORTE_DE a absent;\n"), std::string::npos) << text(false);
}

TEST_F(KnowledgeBaseWriters, HostileTextsReadBackAsThemselvesAndNothingElse)
{
    kb.set_root_type("RACINE");
    // Each piece aims at a different way out of the quoted string: double quotes, comment marks, a
    // line break followed by a directive, and control characters. In the result the double quotes
    // become single ones, and the line break, the carriage return and the \x01 become one blank
    // each.
    kb.set_description(id("a \"b\" *) (* c\n#include \"x\"\r\x01"), kb.names);
    kb.add_system(id("ENTIER"), id("l\"a\nb")); // a keyword as a name goes between bars
    kb.add_group(id("nom avec blanc"), id("x*)y"));
    // The file name matters because c writes its parent p followed by a comment with p's position.
    // A raw "*)" in that name would close the comment early and leave the rest to be read as
    // declarations.
    TLM1_TYPE parent(FILE_READ_ELT(id("d*)ir/f(*x.tk"), 3), id("p"));
    kb.add_type(parent);
    TLM1_TYPE child(at(4), id("c"));
    child.add_parent(id("p"));
    child.set_description(id("\"\""), kb.names);
    kb.add_type(child);
    kb.add_object(TLM1_OBJECT(at(5), id("o"), id("c"), true));

    const std::string written = text(true);
    // A line starting with # would be taken as a directive by the preprocessor, so the #include of
    // the description has to stay in the middle of its line.
    EXPECT_EQ(written.find("\n#"), std::string::npos) << written;
    const l1test::OUTCOME outcome = parse(written);
    EXPECT_TRUE(outcome.accepted) << outcome.messages << written;
    EXPECT_EQ(outcome.messages, "") << written;
    const CALLS expected = {"set_description(a 'b' *) (* c #include 'x'  )",
                            "add_stage_level(f.tk:3, [etape_par_defaut], -, -)",
                            "define_system(ENTIER, l'a b)",
                            "define_group(nom avec blanc, x*)y)",
                            "begin_type(f.tk:10, p)",
                            "end_type()",
                            "begin_type(f.tk:11, c)",
                            "set_kind_of([p])",
                            "set_description('')",
                            "end_type()",
                            "begin_object(f.tk:14, o, c, 1)",
                            "end_object()"};
    // Comparing the whole list, not just looking for calls, also catches an extra declaration
    // slipping out of one of the texts.
    EXPECT_EQ(outcome.calls, expected) << written;

    // Through the preprocessor the same items come back, and no others.
    test_common::TempDir folder("tlm_hostile_");
    const std::string source = folder.file("hostile.tk");
    test_common::spit(source, written);
    // The same path is given as source and as result, so the file read back below holds the
    // preprocessed text. The test stops here on failure, as that file would then prove nothing.
    ASSERT_TRUE(precompile_file(&main_catalogue, source.c_str(), source.c_str(), "")) << messages();
    std::ifstream file(source, std::ios::binary);
    std::string preprocessed, line;
    // Only lines whose first character is # are dropped. The check above showed that no line after
    // the first starts that way in the written text, and the first one holds the description
    // keyword, so no declaration is lost here.
    while (std::getline(file, line))
        if (line.rfind("#", 0) != 0) // the preprocessor's line markers
            preprocessed += line + '\n';
    const l1test::OUTCOME again = parse(preprocessed);
    EXPECT_TRUE(again.accepted) << again.messages << preprocessed;
    // Preprocessing and the dropped markers may shift the lines, so positions are cut from both
    // lists: "f.tk:10" becomes "f.tk". The list is taken by value, which leaves the expected calls
    // untouched.
    const auto withoutLines = [](CALLS calls) {
        for (std::string& c : calls)
            c = std::regex_replace(c, std::regex("f\\.tk:[0-9]+"), "f.tk");
        return calls;
    };
    EXPECT_EQ(withoutLines(again.calls), withoutLines(expected)) << preprocessed;
}

TEST_F(KnowledgeBaseWriters, AnUnwritableNameIsReported)
{
    // Names that are not plain words are put between bars, so a name that itself contains a bar
    // has no written form.
    kb.add_system(id("a|b"), 0);
    const std::string written = text(true);
    // The message is produced while the text is being written, so it has to be looked for after
    // text() and before the parse.
    EXPECT_NE(messages().find("a|b"), std::string::npos);
    const l1test::OUTCOME outcome = parse(written);
    EXPECT_TRUE(outcome.accepted) << outcome.messages << written; // the text around it still reads
}

} // namespace
