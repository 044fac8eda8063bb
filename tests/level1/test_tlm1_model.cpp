// The knowledge-base model: construction with and without the global items,
// every insertion with its duplicate report in both languages, the root type
// and the stage of trees, stages of the base and of the current
// reliability-model set, groups, systems, precomputed constants, objects
// added, merged, renamed and removed, the type tree, the language attribute,
// deep copies, and the statistics printed when a base is destroyed.
#include "level1/kb/tlm1_model.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "tests/level1/kb_writer_fixture.h"

namespace {

using kbtest::count_of;

// Each test gets a new base, kb. An id is an index into the names of one model, so ids from id()
// belong to kb; the tests that build another model intern their texts in that model's own names.
class Model : public kbtest::KnowledgeBaseWriters {
protected:
    // Builds a type without adding it, so that a test can still give it parents or sub-types
    // first.
    TLM1_TYPE type(const char* name, uint32_t line = 1) { return TLM1_TYPE(at(line), id(name)); }

    // The position is filled in by hand because a duplicate report quotes where the first object
    // was defined.
    TLM1_OBJECT object(const char* name, const char* type_name, bool system, uint32_t line = 1)
    {
        TLM1_OBJECT o(id(name), id(type_name), system);
        o.file = id("kb.tk");
        o.line = line;
        return o;
    }

    std::string stage_names(const TLM_STAGE& s)
    {
        std::string out;
        // List positions run from 1 to nb_cur() inclusive, here as in the other tables of the
        // model.
        for (uint32_t i = 1; i <= s.names.nb_cur(); ++i)
            out += std::string(out.empty() ? "" : ",") + kb.names.text(*s.names.element(i));
        return out;
    }
};

TEST_F(Model, StartsEmptyOrWithTheGlobalItems)
{
    EXPECT_EQ(kb.state, MODEL_NEW);
    EXPECT_EQ(kb.types.nb_cur() + kb.objects.nb_cur() + kb.stages.nb_cur() + kb.fiab_model_sets.nb_cur(), 0u);
    EXPECT_EQ(kb.root_type + kb.tree_stage + kb.kb_name + kb.description, 0u);
    EXPECT_EQ(kb.current_fiab_model_set(), nullptr);
    EXPECT_EQ(kb.expressions.true_node().index(), 4u); // the standard nodes are there
    EXPECT_EQ(kb.domains.nb_domains(), 4u);

    TLM1_MODEL global(true);
    // find() returns 0 for a text that was never interned, so this shows that the constructor
    // itself put the name there.
    const uint32_t name = global.names.find("GLOBAL_TYPE_OBJ");
    ASSERT_NE(name, 0u);
    ASSERT_NE(global.types.find(name), nullptr);
    const TLM1_OBJECT* system = global.find_object(name);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->kind(), OBJECT_SYSTEM);
    EXPECT_EQ(system->type_name, name);
    // The global type and object come with the constructor and do not count as a modification,
    // unlike a type added later.
    EXPECT_EQ(global.state, MODEL_NEW);
}

// A type whose name is held is refused and the first one stays. The description of 7 tells the two
// apart, since the rejected type has none.
TEST_F(Model, TypeOfAHeldNameIsReported)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM1_MODEL m;
        TLM1_TYPE first(FILE_READ_ELT(m.names.intern("kb.tk"), 4), m.names.intern("Pump"));
        first.description = 7;
        EXPECT_EQ(m.add_type(first), 0u);
        EXPECT_EQ(m.state, MODEL_MODIFIED);
        // The state is set back by hand so that the refused insertion can be seen to leave it
        // alone.
        m.state = MODEL_VERIFIED;
        EXPECT_EQ(m.add_type(TLM1_TYPE(FILE_READ_ELT(), m.names.intern("Pump"))), 1u);
        EXPECT_NE(messages().find(language == LANGUAGE_FRENCH
                                      ? "Le nom de ce type 'Pump' est deja defini en kb.tk(4)"
                                      : "The class 'Pump' name has already been defined in kb.tk(4)."),
                  std::string::npos);
        EXPECT_EQ(m.types.nb_cur(), 1u);
        EXPECT_EQ(m.types.find(m.names.intern("Pump"))->description, 7u);
        EXPECT_EQ(m.state, MODEL_VERIFIED);
    }
}

TEST_F(Model, RootTypeIsTheParentOfTypesWithoutParents)
{
    // An empty or null name asks for no root type: neither a type nor a stage is created.
    kb.set_root_type("");
    kb.set_root_type(nullptr);
    EXPECT_EQ(kb.types.nb_cur() + kb.stages.nb_cur() + kb.root_type, 0u);

    // Declares the root as a type and, with it, a stage of trees under the default name __ARBRE__.
    kb.set_root_type("Component");
    const uint32_t root = id("Component");
    EXPECT_EQ(kb.root_type, root);
    ASSERT_NE(kb.types.find(root), nullptr);
    EXPECT_EQ(kb.types.find(root)->parents.nb_cur(), 0u); // not its own parent
    ASSERT_EQ(kb.stages.nb_cur(), 1u);
    EXPECT_EQ(kb.tree_stage, id("__ARBRE__"));

    // add_type gives the root as parent to a type that arrives with none. Pump gets Component;
    // Valve already has Pump and keeps it as its only parent, so it reaches the root through Pump.
    kb.add_type(type("Pump"));
    TLM1_TYPE valve = type("Valve");
    valve.add_parent(id("Pump"));
    kb.add_type(valve);
    EXPECT_TRUE(kb.types.find(id("Pump"))->parents.find(root));
    EXPECT_EQ(kb.types.find(id("Valve"))->parents.nb_cur(), 1u);
    EXPECT_FALSE(kb.types.find(id("Valve"))->parents.find(root));

    // A root type named like a held type: reported, the stage of trees declared all the same.
    TLM1_MODEL other;
    // This model has no root yet, so Pump goes in as an ordinary type and the later root of that
    // name is the duplicate.
    other.add_type(TLM1_TYPE(FILE_READ_ELT(), other.names.intern("Pump")));
    other.set_root_type("Pump");
    EXPECT_NE(messages().find("Le nom de ce type 'Pump' est deja defini"), std::string::npos);
    EXPECT_EQ(other.tree_stage, other.names.find("__ARBRE__"));
    EXPECT_EQ(other.stages.nb_cur(), 1u);
}

// A base has at most one stage of trees. The first call creates it and returns its name; the same
// name or null returns the existing one; another name returns 0 and changes nothing. None of these
// cases gives a message.
TEST_F(Model, StageOfTrees)
{
    EXPECT_EQ(kb.declare_tree_stage("trees"), id("trees"));
    const TLM_STAGE& stage = *kb.stages.element(1);
    EXPECT_EQ(stage_names(stage), "trees");
    EXPECT_EQ(stage.order_number, 1u);
    EXPECT_EQ(stage.predefined, 1u);
    EXPECT_EQ(stage.used, 0u);
    EXPECT_EQ(stage.state, STAGE_DECLARED);
    EXPECT_EQ(kb.declare_tree_stage("trees"), id("trees"));
    EXPECT_EQ(kb.declare_tree_stage(nullptr), id("trees"));
    EXPECT_EQ(kb.declare_tree_stage("forest"), 0u);
    EXPECT_EQ(kb.tree_stage, id("trees"));
    EXPECT_EQ(kb.stages.nb_cur(), 1u);
    EXPECT_EQ(messages(), "");
}

// Stages live in two places, the base and the current reliability-model set, and one stage can
// carry several names. The insertions return the number of names already in use but keep the stage
// all the same, so a repeated name is an error without loss of data.
TEST_F(Model, StageOrderAndTheStagesOfTheCurrentSet)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool french = language == LANGUAGE_FRENCH;
        TLM1_MODEL m;
        auto names_of = [&](std::initializer_list<const char*> texts) {
            TLM_NAME_LIST l(4);
            for (const char* t : texts)
                l.add(m.names.intern(t));
            return l;
        };
        EXPECT_EQ(m.add_stage(FILE_READ_ELT(), names_of({"start", "run"}), 0, 0), 0u);
        EXPECT_EQ(m.state, MODEL_MODIFIED);
        const uint32_t condition = m.expressions.true_node().index();
        // Of the three names, run and start are held by the first stage, hence 2; stop is new. The
        // stage still takes order number 2, following the first.
        EXPECT_EQ(m.add_stage(FILE_READ_ELT(0, 8), names_of({"run", "stop", "start"}), condition, 0), 2u);
        const std::string text = messages();
        EXPECT_EQ(
            count_of(text, french ? "L'etape run est definie deux fois" : "The step run is defined twice"),
            1u);
        EXPECT_EQ(
            count_of(text, french ? "L'etape start est definie deux fois" : "The step start is defined"), 1u);
        ASSERT_EQ(m.stages.nb_cur(), 2u); // inserted all the same
        EXPECT_EQ(m.stages.element(2)->order_number, 2u);
        EXPECT_EQ(m.stages.element(2)->condition.read, condition);
        // A stage is found by any of its names, not only by the first.
        EXPECT_EQ(m.find_stage(m.names.intern("stop")), m.stages.element(2));

        // Without a current set a set stage is refused with a keyed error.
        m.state = MODEL_VERIFIED;
        // With no current set there is nowhere to put the stage, so it is dropped, unlike a stage
        // with a repeated name. The call returns 1.
        EXPECT_EQ(m.add_set_stage(FILE_READ_ELT(), names_of({"ETAPE 1"}), 1), 1u);
        EXPECT_NE(
            messages().find(french ? "Aucun ensemble de modeles fiabilistes n'est en cours de definition : "
                                     "ETAPE 1 est ignore."
                                   : "No reliability-model set is being defined: ETAPE 1 is ignored."),
            std::string::npos);
        EXPECT_EQ(m.find_stage(m.names.intern("ETAPE 1")), nullptr);

        m.add_fiab_model_set(m.names.intern("macros"));
        // The names are checked against the base as well as the set: run belongs to the base's
        // first stage, so this counts one error.
        EXPECT_EQ(m.add_set_stage(FILE_READ_ELT(), names_of({"repair", "run"}), 3), 1u);
        // Here repair repeats a name of the stage just put in the set. Together with run this
        // makes the two messages counted below.
        EXPECT_EQ(m.add_set_stage(FILE_READ_ELT(), names_of({"repair"}), 4), 1u);
        EXPECT_EQ(count_of(messages(), french ? "est definie deux fois" : "is defined twice"), 2u);
        const TLM_STAGE_TAB& set_stages = m.current_fiab_model_set()->stages;
        ASSERT_EQ(set_stages.nb_cur(), 2u);
        // A set stage keeps the order number given by the caller, 3 here, whereas the base numbers
        // its own stages as they arrive.
        EXPECT_EQ(set_stages.element(1)->order_number, 3u);
        EXPECT_EQ(set_stages.element(1)->used, 1u);
        EXPECT_EQ(m.find_stage(m.names.intern("repair")), set_stages.element(1));
        // The name run now exists in both places. The search goes through the base before the set,
        // so the set's stage cannot hide the base's.
        EXPECT_EQ(m.find_stage(m.names.intern("run")), m.stages.element(1)); // the base's own first
        EXPECT_EQ(m.stages.nb_cur(), 2u);
        EXPECT_EQ(m.state, MODEL_VERIFIED); // set stages do not mark the base
    }
}

TEST_F(Model, ReliabilityModelsGoIntoTheCurrentSet)
{
    const uint32_t glm = id("GLM");
    // Asking for the models without a current set gives an empty table, so callers can read it
    // without testing for a set first.
    EXPECT_EQ(kb.current_fiab_model_models().nb_cur(), 0u);
    // The model is refused and no set is created to hold it.
    EXPECT_EQ(kb.add_fiab_model_model(TLM1_FIAB_MODEL_MODEL(at(3), glm, FIAB_MODEL_GLM)), 1u);
    EXPECT_NE(messages().find(
                  "Aucun ensemble de modeles fiabilistes n'est en cours de definition : GLM est ignore."),
              std::string::npos);
    EXPECT_EQ(kb.fiab_model_sets.nb_cur(), 0u);

    // A name of 0 is accepted for a set, and the set can later be found under 0.
    TLM1_FIAB_MODEL_SET* first = kb.add_fiab_model_set(0);
    EXPECT_EQ(kb.current_fiab_model_set(), first);
    EXPECT_EQ(kb.add_fiab_model_model(TLM1_FIAB_MODEL_MODEL(at(3), glm, FIAB_MODEL_GLM)), 0u);
    EXPECT_EQ(kb.add_fiab_model_model(TLM1_FIAB_MODEL_MODEL(at(9), glm, FIAB_MODEL_GLM)), 1u);
    EXPECT_NE(messages().find("Le nom de ce type 'GLM' est deja defini en kb.tk(3)"), std::string::npos);
    EXPECT_EQ(first->models.nb_cur(), 2u); // inserted all the same
    EXPECT_EQ(&kb.current_fiab_model_models(), &first->models);

    // A new set becomes current; the first keeps its models.
    TLM1_FIAB_MODEL_SET* second = kb.add_fiab_model_set(id("macros"));
    EXPECT_EQ(kb.current_fiab_model_set(), second);
    EXPECT_EQ(kb.fiab_model_sets.find(0)->models.nb_cur(), 2u);
    EXPECT_EQ(kb.current_fiab_model_models().nb_cur(), 0u);
}

// A repeated name is only a warning here: the message is given but the call returns 0, the first
// entry stays and the state of the base does not change.
TEST_F(Model, GroupsAndSystemsWarnOfARepeatedName)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        TLM1_MODEL m;
        const uint32_t g = m.names.intern("cooling");
        EXPECT_EQ(m.add_group(g, m.names.intern("label")), 0u);
        // Groups and systems are separate tables, so the same name in both is not a repetition.
        EXPECT_EQ(m.add_system(g, 0), 0u);
        m.state = MODEL_VERIFIED;
        EXPECT_EQ(m.add_group(g, 0), 0u);
        EXPECT_EQ(m.add_system(g, 0), 0u);
        EXPECT_EQ(count_of(messages(), language == LANGUAGE_FRENCH
                                           ? "Ce nom 'cooling' a deja ete cite dans l'enumeration."
                                           : "The name 'cooling' has already been used."),
                  2u);
        EXPECT_EQ(m.groups.nb_cur() + m.systems.nb_cur(), 2u);
        // The second group came with a label of 0; the label of the first is still there because
        // nothing of the repeated entry is taken over.
        EXPECT_EQ(m.groups.find(g)->label, m.names.intern("label"));
        EXPECT_EQ(m.groups.find(g)->used, 0u);
        EXPECT_EQ(m.state, MODEL_VERIFIED);
    }
}

TEST_F(Model, DescriptionConstantsAlgorithmsAndFilters)
{
    kb.kb_name = id("plant");
    EXPECT_EQ(kb.set_description(id("first"), kb.names), 0u);
    // A second description is reported and still replaces the first, as with the facets of an
    // interface.
    EXPECT_EQ(kb.set_description(id("second"), kb.names), 1u);
    EXPECT_NE(messages().find("Duplication du libelle dans plant."), std::string::npos);
    EXPECT_EQ(kb.description, id("second"));

    kb.define_precomp_cst("N", "12", 2);
    kb.define_precomp_cst("N", "13", 0); // a known name keeps its value and, with 0, its code
    kb.define_precomp_cst("M", "x", 0);
    // M was first defined with a code of 0, so this call supplies the code 2 but leaves the value
    // at x. Value and code are thus settled separately.
    kb.define_precomp_cst("M", "y", 2);
    ASSERT_NE(kb.precomputed_constants.find(id("N")), nullptr);
    EXPECT_EQ(kb.precomputed_constants.find(id("N"))->value, id("12"));
    EXPECT_EQ(kb.precomputed_constants.find(id("N"))->domain, 2u);
    EXPECT_EQ(kb.precomputed_constants.find(id("M"))->value, id("x"));
    EXPECT_EQ(kb.precomputed_constants.find(id("M"))->domain, 2u);
    EXPECT_EQ(kb.precomputed_constants.nb_cur(), 2u);
    EXPECT_EQ(messages(), "");

    kb.state = MODEL_VERIFIED;
    // Adding an algorithm counts as a modification of the base, which the state set just before
    // makes visible.
    EXPECT_EQ(kb.add_algorithm(ALGORITHME_OD(at(5), id("trees"))), 0u);
    EXPECT_EQ(kb.state, MODEL_MODIFIED);
    // The key has no record: the catalogue's fallback for unknown keys reports it.
    EXPECT_EQ(kb.add_algorithm(ALGORITHME_OD(at(6), id("trees"))), 1u);
    EXPECT_NE(messages().find("Undefined message"), std::string::npos);
    EXPECT_EQ(kb.algorithms.nb_cur(), 1u);
    EXPECT_EQ(kb.algorithms.find(id("trees"))->line, 5u);

    EXPECT_EQ(kb.add_gr_filter(GR_FILTER(at(7), id("pumps"))), 0u);
    set_language(LANGUAGE_ENGLISH);
    EXPECT_EQ(kb.add_gr_filter(GR_FILTER(at(8), id("pumps"))), 1u);
    EXPECT_NE(messages().find("The filter 'pumps' name has already been defined in kb.tk(7)."),
              std::string::npos);
    EXPECT_EQ(kb.gr_filters.nb_cur(), 1u);
}

// Three rules apply when an object's name is already held: two normal objects are a duplicate, a
// normal object may not replace a system one, and two system objects are merged. The first two
// return 1 and the merge returns 0.
TEST_F(Model, ObjectsAddedMergedRenamedAndRemoved)
{
    for (uint32_t language : {LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        const bool french = language == LANGUAGE_FRENCH;
        TLM1_MODEL& m = kb;
        // Both passes use kb, because the helpers give ids of its names, so the objects of the
        // first pass must go before the second starts.
        m.objects.clear();
        m.state = MODEL_VERIFIED;
        EXPECT_EQ(m.add_object(object("p1", "Pump", false, 3)), 0u);
        EXPECT_EQ(m.state, MODEL_VERIFIED); // only system objects mark the base
        EXPECT_EQ(m.add_object(object("p1", "Pump", false, 9)), 1u);
        EXPECT_NE(messages().find(french ? "L'objet p1 a deja ete defini dans le modele kb.tk(3)"
                                         : "The object p1 has already been defined in the model kb.tk(3)."),
                  std::string::npos);

        TLM1_OBJECT first = object("sys", "Global", true, 4);
        first.declare_variable(TLM1_VARIABLE(at(4), id("x"), VARIABLE_ATTRIBUTE), m.names);
        EXPECT_EQ(m.add_object(first), 0u);
        EXPECT_EQ(m.state, MODEL_MODIFIED);
        // Refused, so the system object keeps its variable x for the merge that follows.
        EXPECT_EQ(m.add_object(object("sys", "Global", false, 8)), 1u);
        EXPECT_NE(messages().find(
                      french ? "L'objet normal 'sys' ne peut pas surcharger un objet systeme defini en "
                               "kb.tk(4)"
                             : "The object 'sys' can't overload the system object defined in kb.tk(4)."),
                  std::string::npos);
        // A second system object is merged into the first.
        TLM1_OBJECT second = object("sys", "Global", true, 8);
        second.declare_variable(TLM1_VARIABLE(at(8), id("y"), VARIABLE_ATTRIBUTE), m.names);
        // Reset once more, as the merge must mark the base as modified just as the first system
        // object did.
        m.state = MODEL_VERIFIED;
        EXPECT_EQ(m.add_object(second), 0u);
        EXPECT_EQ(messages(), "");
        EXPECT_EQ(m.state, MODEL_MODIFIED);
        // The two objects are p1 and sys; the merge added no third.
        EXPECT_EQ(m.objects.nb_cur(), 2u);
        EXPECT_NE(m.find_object(id("sys"))->variables.find(id("x")), nullptr);
        EXPECT_NE(m.find_object(id("sys"))->variables.find(id("y")), nullptr);
    }
}

// The contents of an interface hold the names of objects, not pointers to them. Renaming or
// removing an object must therefore go through the contents of the others too, or p1 would go on
// listing a name that no object has.
TEST_F(Model, RenamedOrRemovedObjectLeavesTheContentsOfTheOthers)
{
    TLM1_OBJECT pump = object("p1", "Pump", false);
    TLM0_INTERFACE out(id("out"));
    out.add_object(id("v1"), kb.names);
    out.add_object(id("v2"), kb.names);
    pump.add_interface_content(out, kb.names);
    kb.add_object(pump);
    kb.add_object(object("v1", "Valve", false));
    kb.add_object(object("v2", "Valve", false));
    // Looks the object up again on each call, so that the list is read from the base as it stands
    // after each change.
    auto listed = [&] {
        std::string text;
        const TLM_NAME_LIST& l = kb.find_object(id("p1"))->interfaces.find(id("out"))->objects();
        for (uint32_t i = 1; i <= l.nb_cur(); ++i)
            text += std::string(text.empty() ? "" : ",") + kb.names.text(*l.element(i));
        return text;
    };
    // The new name takes the place of the old one in the list, so the order of the contents is
    // kept.
    kb.rename_object(id("v1"), id("valve1"));
    EXPECT_EQ(listed(), "valve1,v2");
    EXPECT_EQ(kb.find_object(id("v1")), nullptr);
    ASSERT_NE(kb.find_object(id("valve1")), nullptr);
    EXPECT_EQ(kb.find_object(id("valve1"))->name, id("valve1"));

    // The object is passed by the pointer the base gave out. That pointer is not used after the
    // removal; the checks below search by name again.
    EXPECT_EQ(kb.remove_object(kb.find_object(id("valve1"))), 0u);
    EXPECT_EQ(kb.find_object(id("valve1")), nullptr);
    EXPECT_EQ(listed(), "v2");
    // p1 and v2 remain. Removing null is accepted and does nothing.
    EXPECT_EQ(kb.objects.nb_cur(), 2u);
    EXPECT_EQ(kb.remove_object(nullptr), 0u);
    EXPECT_EQ(messages(), "");
}

TEST_F(Model, ObjectsOfTheAlgorithmsTypesAreMarked)
{
    // The set of types is filled before the objects come in; b1, whose type is in it, gets kind 2,
    // while p1 stays at 0.
    kb.algorithm_type_set.add(id("Block"));
    kb.add_object(object("b1", "Block", false));
    kb.add_object(object("p1", "Pump", false));
    EXPECT_EQ(kb.find_object(id("b1"))->kind(), 2);
    EXPECT_EQ(kb.find_object(id("p1"))->kind(), 0);
}

TEST_F(Model, TypeTreeIsPrintedDepthFirst)
{
    // The root is set directly and the types go straight into the table, so the tree consists only
    // of the sub-types listed below, without the parents and the stage that set_root_type and
    // add_type would bring.
    kb.root_type = id("Root");
    struct NODE {
        const char* name;
        uint32_t line;
        std::initializer_list<const char*> sub_types;
    };
    // The line numbers try the width of the position: it is padded to four characters, so 7 and 0
    // get leading spaces, 1234 fits exactly and 12345 takes a fifth character rather than being
    // cut.
    for (const NODE& n : {NODE{"Root", 7, {"Machine", "Pipe"}}, NODE{"Machine", 1234, {"Pump", "Gone"}},
                          NODE{"Pump", 12345, {}}, NODE{"Pipe", 0, {}}}) {
        TLM1_TYPE t = type(n.name, n.line);
        for (const char* s : n.sub_types)
            t.sub_types.add(id(s));
        kb.types.add(t);
    }
    // A released sub-type entry is skipped; a name that is no type prints nothing.
    TLM1_TYPE* machine = kb.types.find(id("Machine"));
    machine->sub_types.add(id("Valve"));
    machine->sub_types.release(machine->sub_types.nb_cur());
    std::ostringstream os;
    // A name of 0 starts from the root type. The last argument is the starting level, and each
    // level puts one tab and bar in front of the dash.
    kb.print_type_tree(os, 0, 0);
    EXPECT_EQ(os.str(), "(   7)-Root\n"
                        "(1234)\t|-Machine\n"
                        "(12345)\t|\t|-Pump\n"
                        "(    0)\t|-Pipe\n");
    std::ostringstream from;
    // Starting at level 2 shifts the whole branch: Machine gets two bars and its sub-type Pump
    // three.
    kb.print_type_tree(from, id("Machine"), 2);
    EXPECT_EQ(from.str(), "(1234)\t|\t|-Machine\n(12345)\t|\t|\t|-Pump\n");
    std::ostringstream none;
    kb.print_type_tree(none, id("Unknown"), 0);
    EXPECT_EQ(none.str(), "");
}

// Counts the lines written to it.
class LINE_COUNTER : public std::streambuf {
public:
    size_t lines = 0;

protected:
    // No buffer is ever set, so each character written comes through here. Returning the character
    // tells the stream that it was accepted; an end-of-file value would put the stream in error.
    int_type overflow(int_type c) override
    {
        if (c == '\n')
            ++lines;
        return c;
    }
};

// Runs f on a thread whose stack is small.
template <class F> void on_small_stack(size_t bytes, F f)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, bytes);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create takes,
    // so f has to travel through the void pointer.
    auto run = [](void* arg) -> void* {
        (*static_cast<F*>(arg))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, &f), 0);
    // The thread uses f, which lives in this call, so the call must not return before the thread
    // has ended.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST_F(Model, DeepOrLoopedHierarchyIsPrintedWithoutRecursion)
{
    // Far deeper than a stack of this size could take one call per level.
    const uint32_t depth = 10000;
    kb.root_type = id("T0");
    // Builds a single chain in which T0 has the sub-type T1, T1 has T2 and so on; the last type
    // has none.
    for (uint32_t i = 0; i < depth; ++i) {
        TLM1_TYPE t = type(("T" + std::to_string(i)).c_str(), i + 1);
        if (i + 1 < depth)
            t.sub_types.add(id(("T" + std::to_string(i + 1)).c_str()));
        kb.types.add(t);
    }
    // The text is counted and not kept: a type at level i has 2 * i characters of indentation,
    // which over 10000 levels comes to about 100 million.
    LINE_COUNTER counter;
    // 256 KiB shared by 10000 levels leaves about 26 bytes for each, less than a call needs, so a
    // walk that called itself per level would overflow the stack.
    on_small_stack(256 * 1024, [&] {
        std::ostream out(&counter);
        kb.print_type_tree(out, 0, 0);
    });
    EXPECT_EQ(counter.lines, depth);

    // Sub-type sets that loop (only set by hand) end the walk of the branch.
    TLM1_MODEL looped;
    looped.types.add(TLM1_TYPE(looped.names.intern("A")));
    looped.types.add(TLM1_TYPE(looped.names.intern("B")));
    looped.types.find(looped.names.intern("A"))->sub_types.add(looped.names.intern("B"));
    looped.types.find(looped.names.intern("B"))->sub_types.add(looped.names.intern("A"));
    std::ostringstream os;
    // A is printed, then its sub-type B. B leads back to A, which is already on the branch, so the
    // walk ends after two lines.
    looped.print_type_tree(os, looped.names.intern("A"), 0);
    EXPECT_EQ(os.str(), "(    0)-A\n(    0)\t|-B\n");
}

TEST_F(Model, LanguageAttribute)
{
    // Only English gives "en"; an unset language is written as French.
    for (uint32_t language : {LANGUAGE_UNSET, LANGUAGE_FRENCH, LANGUAGE_ENGLISH}) {
        set_language(language);
        XML_NODE node("BDC", nullptr);
        TLM1_MODEL::write_language_attribute(&node);
        EXPECT_EQ(xml(node), language == LANGUAGE_ENGLISH ? "<BDC><BDC_LANGUAGE>en</BDC_LANGUAGE></BDC>"
                                                          : "<BDC><BDC_LANGUAGE>fr</BDC_LANGUAGE></BDC>");
    }
}

// Fills most of the tables, copies the base, changes the copy in each of them and then looks at
// the source. A table that shared its contents with the source would show one of those changes.
TEST_F(Model, CopyIsIndependentOfItsSource)
{
    kb.set_root_type("Root");
    kb.add_type(type("Pump"));
    kb.add_object(object("p1", "Pump", false));
    kb.add_group(id("g"), 0);
    kb.add_stage(FILE_READ_ELT(), list({"run"}), 0, 0);
    kb.define_precomp_cst("N", "1", 2);
    kb.add_fiab_model_set(0);
    // With two sets the current one is not the first. A copy has to find its own second set again;
    // keeping the source's pointer would send models added to the copy into the source.
    kb.add_fiab_model_set(id("macros"));
    kb.add_fiab_model_model(TLM1_FIAB_MODEL_MODEL(at(1), id("GLM"), FIAB_MODEL_GLM));
    const uint32_t node = kb.expressions.make_integer_constant(42).index();

    TLM1_MODEL copy(kb);
    EXPECT_EQ(copy.state, kb.state);
    EXPECT_EQ(copy.root_type, kb.root_type);
    EXPECT_STREQ(copy.names.text(copy.root_type), "Root");
    // Asking for 42 again gives the index the source had, so the copied expressions still know
    // their existing constants and indices held elsewhere remain valid.
    EXPECT_EQ(copy.expressions.make_integer_constant(42).index(), node);
    ASSERT_NE(copy.current_fiab_model_set(), nullptr);
    EXPECT_EQ(copy.current_fiab_model_set(), copy.fiab_model_sets.element(2)); // the copy's own
    EXPECT_EQ(copy.current_fiab_model_models().nb_cur(), 1u);

    // The name is interned through the copy, since ids handed out by kb would not include it.
    copy.add_type(TLM1_TYPE(FILE_READ_ELT(), copy.names.intern("Valve")));
    copy.types.find(copy.names.intern("Pump"))->state = TYPE_CONTROLLED;
    copy.find_object(copy.names.intern("p1"))->description = 5;
    copy.add_group(copy.names.intern("h"), 0);
    copy.stages.element(1)->label = 9;
    copy.define_precomp_cst("N", "1", 5);
    copy.add_fiab_model_model(TLM1_FIAB_MODEL_MODEL(FILE_READ_ELT(), copy.names.intern("G"), FIAB_MODEL_G));
    copy.expressions.make_integer_constant(43);

    // Searches without interning: id() would add the text to the source and hide what is being
    // tested.
    EXPECT_EQ(kb.names.find("Valve"), 0u);
    // Root and Pump; Valve went into the copy alone.
    EXPECT_EQ(kb.types.nb_cur(), 2u);
    EXPECT_EQ(kb.types.find(id("Pump"))->state, TYPE_DECLARED);
    EXPECT_EQ(kb.find_object(id("p1"))->description, 0u);
    EXPECT_EQ(kb.groups.nb_cur(), 1u);
    EXPECT_EQ(kb.stages.element(1)->label, 0u);
    EXPECT_EQ(kb.precomputed_constants.find(id("N"))->domain, 2u);
    EXPECT_EQ(kb.current_fiab_model_models().nb_cur(), 1u);
    // The constant 43 was made only in the copy, which therefore has exactly one node more.
    EXPECT_EQ(kb.expressions.nb_cur() + 1, copy.expressions.nb_cur());
}

TEST_F(Model, DestroyedWithTalmekHinfoItPrintsItsStatistics)
{
    // The flag is read when the program starts: the statement runs in a new
    // run of this test program with the variable set.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set before the statement below, so that the new run of the program inherits the variable.
    setenv("TALMEK_HINFO", "", 1);
    // The inner braces destroy the model before std::exit, which does not destroy local objects;
    // without them nothing would be printed. The pattern is a regular expression, in which " +="
    // matches one or more spaces before the equals sign.
    EXPECT_EXIT(
        {
            {
                TLM1_MODEL m;
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "Size of Hash-table +=");
    // Removes the variable again, so that programs or tests started later from this process do not
    // inherit it.
    unsetenv("TALMEK_HINFO");
}

} // namespace
