// The XML readers bound to a model: the tree stage made sure of, the names
// they give the model, and the companion reader's outcome on documents that
// cannot be read.
#include "server/study/xml_model_parser.h"

#include "level1/study/tlm0_model.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "tests/common/temp_dir.h"
#include "tests/server/captured_messages.h"

#include <gtest/gtest.h>

namespace {

// Each test binds a reader to a new TLM0_MODEL, then checks what the reader left in that model:
// names, tree stage, state and current fiab model set. The base class gathers the messages, so an
// empty messages() shows that a reader had nothing to report. Documents are written to the
// fixture's own folder and read back by path, while a null path stands for no document at all. An
// unreadable document and a missing one have different outcomes: the first keeps the model's
// state, the second can change it.
class ModelReaders : public server_test::CapturedMessages {
protected:
    test_common::TempDir dir_;
};

TEST_F(ModelReaders, TreeStageAndNamesOfTheModel)
{
    TLM0_MODEL plain;
    const XML_Z0MODEL_PARSER on_plain(&main_catalogue, &plain);
    EXPECT_STREQ(plain.names.text(on_plain.tree_stage()), "__ARBRE__");
    EXPECT_EQ(plain.tree_stage, on_plain.tree_stage());
    EXPECT_NE(plain.stages.position(on_plain.tree_stage()), 0u);
    EXPECT_STREQ(plain.names.text(on_plain.origin_name()),
                 registered_text("Elément ajouté par un parser XML"));
    // The suffix goes straight after the stage name: "__ARBRE__" and "_7" give three underscores
    // in a row.
    EXPECT_STREQ(symbol_text(on_plain.tree_name("_7")), "__ARBRE___7");
    EXPECT_EQ(on_plain.model_id(0), 0u);
    // The id from name_table is not the model's id: model_id carries the name over into the
    // model's own table, where find then gives the same number.
    const uint32_t pump = on_plain.model_id(name_table.intern("pump"));
    EXPECT_NE(pump, 0u);
    EXPECT_EQ(pump, plain.names.find("pump"));

    TLM0_MODEL declared;
    const uint32_t own = declared.declare_tree_stage("trees");
    const XML_Z1MODEL_PARSER on_declared(&main_catalogue, &declared);
    EXPECT_EQ(on_declared.tree_stage(), own);
    // A stage declared beforehand is used as it is, and the default name never enters the model's
    // table (find gives 0).
    EXPECT_EQ(declared.names.find("__ARBRE__"), 0u);
    EXPECT_STREQ(symbol_text(on_declared.tree_name("x")), "treesx");
    EXPECT_EQ(messages(), "");
}

TEST_F(ModelReaders, CompanionThatCannotBeLoadedLeavesTheModelAsItWas)
{
    // Three ways to be unreadable: cut short, not XML, and an empty file.
    for (const char* text : {"<BDC><TYPE>", "not xml at all <", ""}) {
        const std::string path = dir_.file("kb.xml");
        test_common::spit(path, text);
        TLM0_MODEL model;
        // A state other than MODEL_NEW, and a current set, so that a reset by the failed read
        // would show.
        model.state = MODEL_MODIFIED;
        model.add_fiab_model_set(model.names.intern("set"));
        XML_Z1MODEL_PARSER reader(&main_catalogue, &model);
        EXPECT_FALSE(reader.read(path.c_str())) << text;
        EXPECT_NE(messages(), "") << text;
        EXPECT_EQ(model.state, MODEL_MODIFIED);
        EXPECT_NE(model.current_fiab_model_set(), nullptr);
    }
    TLM0_MODEL model;
    XML_Z1MODEL_PARSER reader(&main_catalogue, &model);
    EXPECT_FALSE(reader.read(dir_.file("absent.xml").c_str()));
    // An absent file leaves the state alone too, unlike the null path, which turns MODEL_NEW into
    // MODEL_VERIFICATION_FAILED.
    EXPECT_EQ(model.state, MODEL_NEW);
}

TEST_F(ModelReaders, CompanionReadIntoTheModelKeepsItsStateAndSet)
{
    const std::string path = dir_.file("kb.xml");
    test_common::spit(path, "<BDC><PRECOMP_CST NAME=\"N\" CST_TYPE=\"int\"/></BDC>");
    TLM0_MODEL model;
    model.state = MODEL_MODIFIED;
    model.add_fiab_model_set(model.names.intern("set"));
    XML_Z1MODEL_PARSER reader(&main_catalogue, &model);
    EXPECT_TRUE(reader.read(path.c_str()));
    EXPECT_EQ(messages(), "");
    EXPECT_EQ(model.state, MODEL_MODIFIED);
    EXPECT_NE(model.current_fiab_model_set(), nullptr);
    const TLM1_PRECOMP_CST* constant = model.precomputed_constants.find(model.names.find("N"));
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->domain, PRECOMP_INTEGER);
}

TEST_F(ModelReaders, NoDocumentFailsAModelNotVerifiedAndDropsItsCurrentSet)
{
    struct CASE {
        int32_t state;
        int32_t after;
    };
    for (const CASE& c :
         {CASE{MODEL_NEW, MODEL_VERIFICATION_FAILED}, CASE{MODEL_MODIFIED, MODEL_VERIFICATION_FAILED},
          CASE{MODEL_VERIFIED, MODEL_VERIFIED}}) {
        TLM0_MODEL model;
        model.state = c.state;
        model.add_fiab_model_set(model.names.intern("first"));
        // The set added last is the current one. It is removed, and "first" stays in the list
        // without becoming current in its place.
        model.add_fiab_model_set(model.names.intern("last"));
        XML_Z1MODEL_PARSER reader(&main_catalogue, &model);
        EXPECT_FALSE(reader.read(nullptr));
        EXPECT_EQ(model.state, c.after);
        EXPECT_EQ(model.current_fiab_model_set(), nullptr);
        ASSERT_EQ(model.fiab_model_sets.nb_cur(), 1u);
        EXPECT_STREQ(model.names.text(model.fiab_model_sets.element(1)->name), "first");
    }
    // With no set to drop, the count stays 0 and the state still changes.
    TLM0_MODEL without_set;
    XML_Z1MODEL_PARSER reader(&main_catalogue, &without_set);
    EXPECT_FALSE(reader.read(nullptr));
    EXPECT_EQ(without_set.fiab_model_sets.nb_cur(), 0u);
    EXPECT_EQ(without_set.state, MODEL_VERIFICATION_FAILED);
}

} // namespace
