// Stage entries and stage lists: the find by any name, copies, the XML of
// both parents and the level-1 text line.
#include "level1/kb/tlm_stage.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/level1/rule_test_fixture.h"

namespace {

using kbtest::KbItems;

// Checks that a stage entry is reached through any of its names, that copies are independent, and
// how an entry is written out. Tests build entries with entry(), then add them to a table or set
// their label and condition directly. The parent node decides the form of the XML; the language
// and a flag decide that of the text.
class Stages : public KbItems {
protected:
    TLM_STAGE entry(std::initializer_list<const char*> stage_names, uint32_t rank)
    {
        TLM_STAGE s;
        s.position = {sym("f.tk"), 3};
        s.names = list(stage_names);
        s.order_number = rank;
        return s;
    }
};

TEST_F(Stages, FindByAnyNameOfAnEntry)
{
    TLM_STAGE_TAB stages;
    EXPECT_EQ(stages.size_of_block(), 10u);
    stages.add(entry({"A"}, 1));
    stages.add(entry({"B", "C"}, 2));
    stages.add(entry({"C"}, 3)); // a repeat: the first entry is found
    EXPECT_EQ(stages.position(sym("A")), 1u);
    EXPECT_EQ(stages.position(sym("B")), 2u);
    EXPECT_EQ(stages.position(sym("C")), 2u);
    EXPECT_EQ(stages.find(sym("B")), stages.find(sym("C")));
    EXPECT_EQ(stages.find(sym("C"))->order_number, 2u);
    // A miss is 0 from position, which counts from 1, and null from find; symbol 0 and an empty
    // table are misses too.
    EXPECT_EQ(stages.position(sym("D")), 0u);
    EXPECT_EQ(stages.find(sym("D")), nullptr);
    EXPECT_EQ(stages.find(0), nullptr);
    EXPECT_EQ(TLM_STAGE_TAB().find(sym("A")), nullptr);
}

TEST_F(Stages, ListsAndEntriesCopyTheirNames)
{
    TLM_STAGE_TAB stages;
    for (uint32_t i = 1; i <= 12; ++i) // past one block
        stages.add(entry({"A", "B"}, i));
    TLM_STAGE_TAB copy;
    copy = stages;
    // Entry 12 lies beyond the first block of 10, so this change shows that the copy shares
    // neither later blocks nor the name lists inside entries.
    copy.element(12)->names.add(sym("Z"));
    TLM_STAGE single(*stages.element(1));
    single.names = list({"Y"});
    EXPECT_EQ(list_text(stages.element(12)->names), "A B");
    EXPECT_EQ(list_text(stages.element(1)->names), "A B");
    EXPECT_EQ(list_text(copy.element(12)->names), "A B Z");
    EXPECT_EQ(copy.find(sym("Z")), copy.element(12));
    EXPECT_EQ(stages.find(sym("Z")), nullptr);
}

TEST_F(Stages, XmlUnderTheKnowledgeBaseAndUnderAnAnswer)
{
    TLM_STAGE s = entry({"A", "B"}, 2);
    s.label = sym("two");
    s.condition.read = expr(1);
    XML_NODE bdc("BDC", nullptr);
    s.write_xml(&bdc, names, expressions);
    ASSERT_EQ(bdc.nb_children(), 1u);
    EXPECT_STREQ(bdc.child(1)->name(), "STAGE");
    EXPECT_EQ(children_of(bdc.child(1)), "NAME=A NAME=B CONDITION=1001 LABEL=two");

    TLM_STAGE plain = entry({"C"}, 3);
    plain.write_xml(&bdc, names, expressions);
    EXPECT_EQ(children_of(bdc.child(2)), "NAME=C");

    // Under ANSWER the same call adds one STAGE per name straight to the parent and leaves out
    // label and condition.
    XML_NODE answer("ANSWER", nullptr);
    s.write_xml(&answer, names, expressions);
    EXPECT_EQ(children_of(&answer), "STAGE=A STAGE=B");
}

TEST_F(Stages, TextLineOfTheStageOrder)
{
    TLM_STAGE s = entry({"A", "B"}, 2);
    std::ostringstream plain;
    s.write_text(plain, names, expressions, true);
    EXPECT_EQ(plain.str(), "\tA, B;\n");

    // Quotes must come out doubled and the newline as a space, so that #define cannot begin a line
    // of the text.
    s.label = sym("say \"x\"\n#define y");
    s.condition.read = expr(1);
    s.condition.verified = expr(2);
    std::ostringstream fr;
    // The last argument picks the expression: false writes the verified one, 1002, and true the
    // one read, 1001.
    s.write_text(fr, names, expressions, false);
    EXPECT_EQ(fr.str(), "\tA, B LIBELLE \"say \"\"x\"\" #define y\" CONDITION 1002;\n");

    set_language(LANGUAGE_ENGLISH);
    s.label = sym("two");
    std::ostringstream en;
    s.write_text(en, names, expressions, true);
    EXPECT_EQ(en.str(), "\tA, B LABEL \"two\" CONDITION 1001;\n");
}

} // namespace
