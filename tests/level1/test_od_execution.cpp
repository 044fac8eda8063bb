// Running OD algorithms on a study: the block form on chains, forks, joins,
// closed loops and naming objects; the rule form object by object with its
// start, input and output rules, conditions, given parts and precompilation
// conditions, seen through its traces; the generated names.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "level1/algo/od_execution.h"
#include "level1/check/tlm0_inst_environment.h"
#include "level1/inst/object_instantiation.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/od_names.h"
#include "level1/kb/od_records.h"
#include "level1/kb/tlm1_object.h"
#include "support/messages/message_catalogue.h"
#include "tests/level1/od_algorithm_fixture.h"

namespace {

using odtest::count_of;

// Parts linked downstream and upstream, blocks that hold them and link to
// each other, and naming objects that name one part.
const char* const block_base = "CLASS part ;\n"
                               " INTERFACE down KIND part ;\n"
                               " INTERFACE up KIND part ;\n"
                               " INTERFACE in_block KIND block CARDINAL 0 TO 1 ;\n"
                               "CLASS block ;\n"
                               " INTERFACE parts KIND part ;\n"
                               " INTERFACE next KIND block ;\n"
                               " INTERFACE previous KIND block ;\n"
                               "CLASS namer ;\n"
                               " INTERFACE named KIND part CARDINAL 1 TO 1 ;\n";

class BlockForm : public odtest::OdStudy {
protected:
    ALGORITHME_OD blocks_algorithm()
    {
        return ALGORITHME_OD(FILE_READ_ELT(), id("blocks"), 0, id("block"), 0, id("parts"), id("next"),
                             id("previous"), id("down"), id("up"), id("in_block"), id("namer"), id("named"));
    }

    // Runs the algorithm; its result.
    int32_t run()
    {
        TLM0_INST_ENVIRONNEMENT env(study, true);
        return execute(env, *algorithm("blocks"));
    }

    // Each built block as "name[parts] >next <previous", in the order built.
    std::string blocks()
    {
        std::string out;
        const BLOCTAB<uint32_t>& built = algorithm("blocks")->built_objects;
        for (uint32_t i = 1; i <= built.nb_cur(); ++i) {
            const char* b = text(*built.element(i));
            const TLM1_OBJECT* o = object(b);
            out += std::string(out.empty() ? "" : " ; ") + b + "[" + content(b, "parts") + "]";
            if (const std::string n = content(b, "next"); !n.empty())
                out += " >" + n;
            if (const std::string p = content(b, "previous"); !p.empty())
                out += " <" + p;
            if (o == nullptr || o->kind() != OBJECT_OF_ALGORITHM)
                out += " (not a block of kind 2)";
        }
        return out;
    }
    // "part:block" of the part's block pointer, with its content when the
    // content does not name that block.
    std::string membership(const char* part)
    {
        const TLM1_OBJECT* o = object(part);
        const std::string held = o != nullptr && o->block != nullptr ? text(o->block->name) : "-";
        std::string out = std::string(part) + ":" + held;
        if (content(part, "in_block") != (held == "-" ? "" : held))
            out += "(content " + content(part, "in_block") + ")";
        return out;
    }
};

struct SHAPE {
    const char* name;
    const char* objects;
    const char* blocks;
    const char* members;
};

void PrintTo(const SHAPE& c, std::ostream* out) { *out << c.name; }

class BlockShapes : public BlockForm, public ::testing::WithParamInterface<SHAPE> {};

// The shapes of chains: one-to-one links make one block; a fork or a join
// ends a block and links it with the blocks on the other side; a loop closes
// on the part it started from.  Each part's block is the one that holds it.
TEST_P(BlockShapes, BlocksOfTheChains)
{
    const SHAPE& c = GetParam();
    load_study(block_base, blocks_algorithm(), c.objects);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(blocks(), c.blocks);
    std::string members;
    for (const char* p : {"a", "b", "c", "d", "e"})
        if (object(p) != nullptr)
            members += std::string(members.empty() ? "" : " ") + membership(p);
    EXPECT_EQ(members, c.members);
    EXPECT_EQ(messages(), "");
}

const SHAPE shapes[] = {
    {"chain", // walked downstream from its first part in the table, then upstream
     "OBJECT b IS_A part ; INTERFACE down = c ; INTERFACE up = a ;\n"
     "OBJECT a IS_A part ; INTERFACE down = b ;\n"
     "OBJECT c IS_A part ; INTERFACE up = b ;\n",
     "BO_b[b c a]", "a:BO_b b:BO_b c:BO_b"},
    {"fork_then_branches",
     "OBJECT a IS_A part ; INTERFACE down = b c ;\n"
     "OBJECT b IS_A part ; INTERFACE up = a ;\n"
     "OBJECT c IS_A part ; INTERFACE up = a ;\n",
     "BO_a[a] >BO_b BO_c ; BO_b[b] <BO_a ; BO_c[c] <BO_a", "a:BO_a b:BO_b c:BO_c"},
    {"branches_then_fork",
     "OBJECT b IS_A part ; INTERFACE up = a ;\n"
     "OBJECT c IS_A part ; INTERFACE up = a ;\n"
     "OBJECT a IS_A part ; INTERFACE down = b c ;\n",
     "BO_b[b] <BO_a ; BO_c[c] <BO_a ; BO_a[a] >BO_b BO_c", "a:BO_a b:BO_b c:BO_c"},
    {"join",
     "OBJECT a IS_A part ; INTERFACE down = c ;\n"
     "OBJECT b IS_A part ; INTERFACE down = c ;\n"
     "OBJECT c IS_A part ; INTERFACE up = a b ;\n",
     "BO_a[a] >BO_c ; BO_b[b] >BO_c ; BO_c[c] <BO_a BO_b", "a:BO_a b:BO_b c:BO_c"},
    {"chain_between_fork_and_join",
     "OBJECT a IS_A part ; INTERFACE down = b e ;\n"
     "OBJECT b IS_A part ; INTERFACE up = a ; INTERFACE down = c ;\n"
     "OBJECT c IS_A part ; INTERFACE up = b ; INTERFACE down = d ;\n"
     "OBJECT e IS_A part ; INTERFACE up = a ; INTERFACE down = d ;\n"
     "OBJECT d IS_A part ; INTERFACE up = c e ;\n",
     "BO_a[a] >BO_b BO_e ; BO_b[b c] >BO_d <BO_a ; BO_e[e] >BO_d <BO_a ; BO_d[d] <BO_b BO_e",
     "a:BO_a b:BO_b c:BO_b d:BO_d e:BO_e"},
    {"closed_loop",
     "OBJECT a IS_A part ; INTERFACE down = b ; INTERFACE up = c ;\n"
     "OBJECT b IS_A part ; INTERFACE down = c ; INTERFACE up = a ;\n"
     "OBJECT c IS_A part ; INTERFACE down = a ; INTERFACE up = b ;\n",
     "BO_a[a b c]", "a:BO_a b:BO_a c:BO_a"},
    {"part_linked_to_itself", "OBJECT a IS_A part ; INTERFACE down = a ; INTERFACE up = a ;\n", "BO_a[a]",
     "a:BO_a"},
};

INSTANTIATE_TEST_SUITE_P(Shapes, BlockShapes, ::testing::ValuesIn(shapes),
                         [](const ::testing::TestParamInfo<SHAPE>& info) {
                             return std::string(info.param.name);
                         });

const SHAPE named_shapes[] = {
    {"namer_after_its_part_renames_the_block",
     "OBJECT a IS_A part ; INTERFACE down = b ;\n"
     "OBJECT b IS_A part ; INTERFACE up = a ;\n"
     "OBJECT n IS_A namer ; INTERFACE named = b ;\n",
     "BO_n[a b]", "a:BO_n b:BO_n"},
    {"namer_before_its_part_builds_the_block",
     "OBJECT n IS_A namer ; INTERFACE named = b ;\n"
     "OBJECT a IS_A part ; INTERFACE down = b ;\n"
     "OBJECT b IS_A part ; INTERFACE up = a ;\n",
     "BO_n[b a]", "a:BO_n b:BO_n"},
    {"a_taken_name_grows_by_underscores",
     "OBJECT BO_n IS_A block ;\nOBJECT BO_n_ IS_A block ;\n"
     "OBJECT a IS_A part ;\n"
     "OBJECT n IS_A namer ; INTERFACE named = a ;\n",
     "BO_n__[a]", "a:BO_n__"},
};

INSTANTIATE_TEST_SUITE_P(Naming, BlockShapes, ::testing::ValuesIn(named_shapes),
                         [](const ::testing::TestParamInfo<SHAPE>& info) {
                             return std::string(info.param.name);
                         });

// A naming content that names no object is as an empty one: the part gets a
// block of its own name.
TEST_F(BlockForm, ANamingContentWithoutObjectNamesNothing)
{
    load_study(block_base, blocks_algorithm(),
               "OBJECT n IS_A namer ; INTERFACE named = a ;\nOBJECT a IS_A part ;\n");
    object("n")->interfaces.find(id("named"))->replace_name(id("a"), id("nobody"));
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(blocks(), "BO_a[a]");
    EXPECT_EQ(messages(), "");
}

// A second run clears the block pointers first and lists only the blocks it built.
TEST_F(BlockForm, ASecondRunStartsAfresh)
{
    load_study(block_base, blocks_algorithm(), "OBJECT a IS_A part ;\n");
    EXPECT_EQ(run(), 0);
    object("a")->interfaces.find(id("in_block"))->replace_name(id("BO_a"), 0);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(blocks(), "BO_a_[a]");
    EXPECT_EQ(membership("a"), "a:BO_a_");
}

// The block base with the block's interface of parts requiring one part,
// and the extra declarations of the block's class.
std::string block_base_requiring_parts(const std::string& block_extras = "")
{
    std::string base = block_base;
    const std::string parts = " INTERFACE parts KIND part ;\n";
    base.replace(base.find(parts), parts.size(),
                 " INTERFACE parts KIND part CARDINAL 1 TO INFINITY ;\n" + block_extras);
    return base;
}

// A block type whose component interface requires a component: the block
// is controlled once its parts are linked, and passes.  What the links do
// not give (a required spare part) still fails the control, with the
// control's own message.
TEST_F(BlockForm, ABlockThatRequiresAComponentIsControlledWithItsComponents)
{
    load_study(block_base_requiring_parts(), blocks_algorithm(),
               "OBJECT a IS_A part ; INTERFACE down = b ;\nOBJECT b IS_A part ; INTERFACE up = a ;\n");
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(blocks(), "BO_a[a b]");
    EXPECT_EQ(messages(), "");
}

TEST_F(BlockForm, ABlockStillFailsItsControlOnWhatItsLinksDoNotGive)
{
    load_study(block_base_requiring_parts(" INTERFACE spare KIND part CARDINAL 1 TO 1 ;\n"),
               blocks_algorithm(), "OBJECT a IS_A part ;\n");
    EXPECT_NE(run(), 0);
    EXPECT_EQ(blocks(), "BO_a[a]");
    EXPECT_EQ(messages(), "During the execution of the algorithm blocks,\n"
                          "During the control of the object BO_a,\n"
                          "During the control of the interface spare,\n"
                          "Error   : Unsuitable quantity of objects in the interface spare.\n"
                          "\tRequired : 1.\n\tResult : 0\n");
}

// ---------------------------------------------------------------- generated names

TEST_F(BlockForm, GeneratedNames)
{
    load_study(block_base, blocks_algorithm(), "OBJECT OD_2 IS_A part ;\nOBJECT OD_P IS_A part ;\n");
    // The counter skips the names taken, and starts again on request.
    EXPECT_STREQ(text(make_od_object_name(study.objects, study.names, nullptr)), "OD_1");
    EXPECT_STREQ(text(make_od_object_name(study.objects, study.names, nullptr)), "OD_3");
    reset_od_object_counter();
    EXPECT_STREQ(text(make_od_object_name(study.objects, study.names, nullptr)), "OD_1");
    // A suffix gives its one name, or none when it is taken.
    EXPECT_STREQ(text(make_od_object_name(study.objects, study.names, "Q")), "OD_Q");
    EXPECT_EQ(make_od_object_name(study.objects, study.names, "P"), 0u);
    // Long names are never cut, so that two of them cannot meet.
    const std::string long_name(150, 'p');
    const std::string suffix = long_name + "_end";
    EXPECT_EQ(text(make_od_object_name(study.objects, study.names, suffix.c_str())), "OD_" + suffix);
    study.objects.add(TLM1_OBJECT(id(("BO_" + long_name).c_str()), id("block"), false));
    EXPECT_EQ(text(make_bo_object_name(study.names, study.objects, id(long_name.c_str()))),
              "BO_" + long_name + "_");

    struct PREFIX {
        const char* name;
        bool prefixed;
    } prefixes[] = {{"BO_a", true},   {"OD_", true},   {"OD_7", true}, {"BOX", false},
                    {"xOD_1", false}, {"od_1", false}, {"", false}};
    for (const PREFIX& p : prefixes)
        EXPECT_EQ(has_algorithm_prefix(study.names, id(p.name)), p.prefixed) << p.name;
    EXPECT_FALSE(has_algorithm_prefix(study.names, 0));
}

// ---------------------------------------------------------------- the rule form

const char* const item_base = "CLASS item ;\n"
                              " CONSTANT k DOMAIN INTEGER ROLE DESIGN DEFAULT 1 ;\n"
                              " INTERFACE next KIND item CARDINAL 1 TO 1 ;\n"
                              "CLASS made ;\n";

// The algorithm "rules" at the trace level, with the rules of the items;
// it builds made objects, and items too when it may destroy them.
std::string rules_algorithm(const std::string& rules, const char* trace_level = "3",
                            bool builds_items = false)
{
    return std::string("<ALGORITHME_OD><NOM_ALGO>rules</NOM_ALGO><TYPE_OD>made</TYPE_OD>") +
           (builds_items ? "<TYPE_OD>item</TYPE_OD>" : "") + "<TRACE_LEVEL>" + trace_level +
           "</TRACE_LEVEL><REGLES_TYPE><NOM_TYPE>item</NOM_TYPE>" + rules + "</REGLES_TYPE></ALGORITHME_OD>";
}

class RuleForm : public odtest::OdStudy {
protected:
    // The lines of the traces, without the context lines.
    static std::string trace(const std::string& messages)
    {
        std::string out;
        std::istringstream lines(messages);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("During the execution of", 0) == 0)
                out += line + "\n";
        return out;
    }

    int32_t run()
    {
        TLM0_INST_ENVIRONNEMENT env(study, true);
        const int32_t result = execute(env, *algorithm("rules"));
        EXPECT_EQ(env.current_algorithm, nullptr);
        EXPECT_EQ(env.current_object, nullptr);
        EXPECT_EQ(env.binding_count(), 0u);
        EXPECT_EQ(env.level, 0u);
        EXPECT_EQ(main_catalogue.context_depth(), 0u);
        return result;
    }
};

// Each object in table order runs its start rules then its output rules;
// the condition picks the then or the else part; a rule left out by its
// precompilation condition does not run; a given part runs its part once per
// binding; the input rules wait for a transfer.
TEST_F(RuleForm, RulesRunObjectByObject)
{
    load_study(
        item_base,
        {rules_algorithm("<DEPART>"
                         "<REGLE><NOM_REGLE>r1</NOM_REGLE><CONDITION>k = 1</CONDITION>"
                         "<ALORS>WRITE \"yes\"()</ALORS><SINON>WRITE \"no\"()</SINON></REGLE>"
                         "<REGLE><NOM_REGLE>r2</NOM_REGLE><CONDITION_CPP>FALSE</CONDITION_CPP>"
                         "<ALORS>WRITE \"never\"()</ALORS></REGLE>"
                         "<REGLE><NOM_REGLE>r3</NOM_REGLE><SOIT>GIVEN x AN OBJECT OF_CLASS item</SOIT>"
                         "<ALORS>WRITE \"each\"()</ALORS></REGLE>"
                         "</DEPART><ENTREE><REGLE><NOM_REGLE>r4</NOM_REGLE><ALORS>WRITE \"in\"()</ALORS>"
                         "</REGLE></ENTREE><SORTIE><REGLE><NOM_REGLE>r5</NOM_REGLE>"
                         "<CONDITION>k = 2</CONDITION><ALORS>WRITE \"out\"()</ALORS></REGLE></SORTIE>")},
        "OBJECT i1 IS_A item ; INTERFACE next = i2 ;\nOBJECT m1 IS_A made ;\n"
        "OBJECT i2 IS_A item ; INTERFACE next = i1 ; CONSTANT k = 2 ;\n");
    instantiate_variables();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(trace(messages()), "During the execution of the algorithm rules,\n"
                                 "During the execution of the DEBUT rules of the object 'i1',\n"
                                 "During the execution of the THEN action the rules 'r1' of STARTING,\n"
                                 "During the execution of the THEN action the rules 'r3' of STARTING,\n"
                                 "During the execution of the THEN action the rules 'r3' of STARTING,\n"
                                 "During the execution of the FIN rules of the object 'i1',\n"
                                 "During the execution of the DEBUT rules of the object 'i2',\n"
                                 "During the execution of the ELSE action the rules 'r1' of STARTING,\n"
                                 "During the execution of the THEN action the rules 'r3' of STARTING,\n"
                                 "During the execution of the THEN action the rules 'r3' of STARTING,\n"
                                 "During the execution of the THEN action the rules 'r5' of EXIT,\n"
                                 "During the execution of the FIN rules of the object 'i2',\n");
}

// A condition that reports an error, or whose value is not known, ends the
// rule, the object's rules and the algorithm with the error count; the
// environment is left as it was.
class RuleInError : public RuleForm {
protected:
    void run_with_condition(const char* condition, bool constants_instantiated, const char* report)
    {
        load_study(
            item_base,
            {rules_algorithm(std::string("<DEPART><REGLE><NOM_REGLE>r1</NOM_REGLE><CONDITION>") + condition +
                             "</CONDITION><ALORS>WRITE \"yes\"()</ALORS></REGLE></DEPART>")},
            "OBJECT i1 IS_A item ; INTERFACE next = i2 ;\nOBJECT i2 IS_A item ; INTERFACE next = i1 ;\n");
        object("i1")->interfaces.find(id("next"))->replace_name(id("i2"), 0);
        if (constants_instantiated)
            instantiate_variables();
        EXPECT_EQ(run(), 1);
        const std::string out = messages();
        EXPECT_NE(out.find(report), std::string::npos) << out;
        EXPECT_EQ(count_of(out, "Error   :"), 1u) << out;
        EXPECT_EQ(trace(out), "During the execution of the algorithm rules,\n"
                              "During the execution of the DEBUT rules of the object 'i1',\n"
                              "During the execution of the FIN rules of the object 'i1',\n")
            << out;
    }
};

TEST_F(RuleInError, AConditionWithoutValue)
{
    run_with_condition("k = 1", false, "Error   : The condition k OF i1 = 1 cannot be evaluated.");
}

TEST_F(RuleInError, AnAccessToTheOneObjectOfAnEmptyInterface)
{
    run_with_condition("k OF next = 1", true,
                       "Error   : Unsuitable quantity of objects in the interface next.");
}

// ---------------------------------------------------------------- actions in the walk

// Items linked to others, with a temporary n each rule may read and that
// picks what the rules do for the object; made objects point back to the
// item that built them.
const char* const walk_base = "CLASS item ;\n"
                              " ATTRIBUTE n DOMAIN INTEGER ROLE TEMPORARY DEFAULT 0 ;\n"
                              " INTERFACE links KIND item ;\n"
                              "CLASS made ;\n"
                              " INTERFACE source KIND item ;\n";
const char* const walk_base_french = "TYPE item ;\n"
                                     " ATTRIBUT n DOMAINE ENTIER ROLE PROVISOIRE PAR_DEFAUT 0 ;\n"
                                     " INTERFACE links GENRE item ;\n"
                                     "TYPE made ;\n"
                                     " INTERFACE source GENRE item ;\n";

// Rules of the items: r0 writes the visit; r1 (n = 1) builds a made object
// named after the item, linked back to it; r2 (n = 2) destroys the items it
// links to; r3 (n = 3) destroys itself and stops; r4 (n = 4) hands on to its links; the
// entry rule writes the entry; r5 (n = 5) runs the action given.
std::string walk_rules(const char* action_of_r5)
{
    return std::string(
               "<DEPART>"
               "<REGLE><NOM_REGLE>r0</NOM_REGLE><ALORS>WRITE \"visit %s\" (MYSELF)</ALORS></REGLE>"
               "<REGLE><NOM_REGLE>r1</NOM_REGLE><CONDITION>n = 1</CONDITION><ALORS>"
               "BUILD m AN OBJECT OF_CLASS made DO (ADD MYSELF IN source OF m , NAME m \"%s_made\" (MYSELF))"
               "</ALORS></REGLE>"
               "<REGLE><NOM_REGLE>r2</NOM_REGLE><CONDITION>n = 2</CONDITION>"
               "<ALORS>FOR_ALL x A links DO DESTROY x</ALORS></REGLE>"
               "<REGLE><NOM_REGLE>r3</NOM_REGLE><CONDITION>n = 3</CONDITION><ALORS>DESTROY MYSELF , "
               "STOP</ALORS>"
               "</REGLE>"
               "<REGLE><NOM_REGLE>r4</NOM_REGLE><CONDITION>n = 4</CONDITION>"
               "<ALORS>FOR_ALL x A links DO TRANSFER_TO x</ALORS></REGLE>"
               "<REGLE><NOM_REGLE>r5</NOM_REGLE><CONDITION>n = 5</CONDITION><ALORS>") +
           action_of_r5 +
           "</ALORS></REGLE></DEPART>"
           "<ENTREE><REGLE><NOM_REGLE>in</NOM_REGLE><ALORS>WRITE \"entry %s\" "
           "(MYSELF)</ALORS></REGLE></ENTREE>"
           "<SORTIE><REGLE><NOM_REGLE>out</NOM_REGLE><ALORS>WRITE \"out %s\" "
           "(MYSELF)</ALORS></REGLE></SORTIE>";
}

class RuleWalk : public RuleForm {
protected:
    // The study of items i1, i2 ... with the values of n given, in table
    // order, and the links of some; the rules in English or in French.
    void load_walk(const std::string& r5, const std::string& values,
                   const std::map<std::string, std::string>& links = {}, bool french = false)
    {
        std::string objects;
        for (size_t k = 0; k < values.size(); ++k) {
            const std::string name = "i" + std::to_string(k + 1);
            objects += (french ? "OBJET " : "OBJECT ") + name + (french ? " EST_UN item ;" : " IS_A item ;");
            if (const auto l = links.find(name); l != links.end())
                objects += " INTERFACE links = " + l->second + " ;";
            objects += std::string(french ? " ATTRIBUT" : " ATTRIBUTE") + " n = " + values[k] + " ;\n";
        }
        const std::string rules = walk_rules(r5.c_str());
        load_study(french ? walk_base_french : walk_base,
                   {rules_algorithm(french ? in_french(rules) : rules, "0", true)}, objects);
        instantiate_variables_and_attributes();
    }

    // The action words of the rules in French.
    static std::string in_french(std::string rules)
    {
        static const std::pair<const char*, const char*> words[] = {
            {"WRITE", "ECRIRE"},
            {"MYSELF", "MOI_MEME"},
            {"BUILD", "CONSTRUIRE"},
            {"AN OBJECT OF_CLASS", "UN OBJET DE_TYPE"},
            {" DO ", " FAIRE "},
            {"ADD", "AJOUTER"},
            {" IN ", " DANS "},
            {" OF ", " DE "},
            {"NAME ", "NOMMER "},
            {"FOR_ALL x A", "POUR_TOUT x UN"},
            {"DESTROY", "DETRUIRE"},
            {"STOP", "ARRET"},
            {"TRANSFER_TO", "TRANSFERT_VERS"},
        };
        for (const auto& [english, french] : words)
            for (size_t at = rules.find(english); at != std::string::npos; at = rules.find(english, at))
                rules.replace(at, std::strlen(english), french), at += std::strlen(french);
        return rules;
    }

    // The temporaries take their values, as a treatment gives them before its algorithms.
    void instantiate_variables_and_attributes()
    {
        TLM0_INST_ENVIRONNEMENT env(study, false);
        const TLM_HNAME_TAB no_groups;
        for_each_held(study.objects, [&](TLM1_OBJECT& o) {
            EXPECT_EQ(instantiate(env, o, 1, no_groups), 0u) << messages();
        });
        messages();
    }

    // The lines the rules wrote (information lines), joined by " | ".
    static std::string written(const std::string& messages)
    {
        std::string out;
        std::istringstream lines(messages);
        for (std::string line; std::getline(lines, line);)
            if (line.find(" : ") == std::string::npos && line.rfind("During", 0) != 0 &&
                line.rfind("Lors", 0) != 0 && line.rfind("(", 0) != 0 && line.rfind("/", 0) != 0)
                out += (out.empty() ? "" : " | ") + line;
        return out;
    }
};

// Building: each new object is named, linked, listed as built and made of
// kind 2; the walk does not run the rules of the objects it builds.
TEST_F(RuleWalk, CreatingNamingAndConnecting)
{
    load_walk("", "101");
    EXPECT_EQ(run(), 0);
    const std::string out = messages();
    EXPECT_EQ(written(out), "visit i1 | out i1 | visit i2 | out i2 | visit i3 | out i3") << out;
    EXPECT_EQ(names_of(algorithm("rules")->built_objects), "OD_i1_made OD_i3_made");
    for (const char* made : {"OD_i1_made", "OD_i3_made"}) {
        ASSERT_NE(object(made), nullptr) << made;
        EXPECT_EQ(object(made)->kind(), OBJECT_OF_ALGORITHM) << made;
    }
    EXPECT_EQ(content("OD_i1_made", "source"), "i1");
    EXPECT_EQ(content("OD_i3_made", "source"), "i3");
    EXPECT_EQ(object("OD_1"), nullptr);
}

// Destroying: an object destroyed by another is not visited; one that
// destroys itself ends its rules; every other object is visited once, and
// the destroyed ones are gone at the end, from the table and every content.
TEST_F(RuleWalk, DestroyingOthersAndItselfDuringTheWalk)
{
    load_walk("", "02003", {{"i2", "i3 i1"}});
    EXPECT_EQ(run(), 0);
    const std::string out = messages();
    EXPECT_EQ(written(out), "visit i1 | out i1 | visit i2 | out i2 | visit i4 | out i4 | visit i5") << out;
    EXPECT_EQ(study.objects.nb_cur(), 2u);
    EXPECT_NE(object("i2"), nullptr);
    EXPECT_NE(object("i4"), nullptr);
    EXPECT_EQ(content("i2", "links"), "");
}

// Transferring runs the entry rules, then the output rules, of the object
// handed on to; its own turn in the walk comes after.
TEST_F(RuleWalk, Transferring)
{
    load_walk("", "40", {{"i1", "i2"}});
    EXPECT_EQ(run(), 0);
    const std::string out = messages();
    EXPECT_EQ(written(out), "visit i1 | entry i2 | out i2 | out i1 | visit i2 | out i2") << out;
}

struct STOP_CASE {
    const char* name;
    const char* action;
    int32_t result;
    const char* written;
    uint32_t errors;
};

void PrintTo(const STOP_CASE& c, std::ostream* out) { *out << c.name; }

class RuleStops : public RuleWalk, public ::testing::WithParamInterface<STOP_CASE> {};

// The stops in the walk: a plain stop ends the object's rules only; the
// algorithm stop ends the walk with 0; the stop of the algorithms returns
// its code; an error stop reports, and the rule returns its error count.
// The objects built before the stop are listed all the same, and the
// environment is left as it was (RuleForm::run).
TEST_P(RuleStops, EndTheRulesOrTheWalk)
{
    const STOP_CASE& c = GetParam();
    load_walk(c.action, "150");
    const uint32_t errors = main_catalogue.error_count;
    EXPECT_EQ(run(), c.result);
    const std::string out = messages();
    EXPECT_EQ(written(out), c.written) << out;
    EXPECT_EQ(main_catalogue.error_count - errors, c.errors) << out;
    EXPECT_EQ(names_of(algorithm("rules")->built_objects), "OD_i1_made");
    EXPECT_EQ(object("OD_i1_made")->kind(), OBJECT_OF_ALGORITHM);
}

const STOP_CASE stops[] = {
    {"plain", "STOP", 0, "visit i1 | out i1 | visit i2 | visit i3 | out i3", 0},
    {"code_zero", "STOP(0)", 0, "visit i1 | out i1 | visit i2 | visit i3 | out i3", 0},
    {"algorithm", "STOP_ALGO", 0, "visit i1 | out i1 | visit i2", 0},
    {"algorithms", "STOP_ALGOS", -3, "visit i1 | out i1 | visit i2", 0},
    {"code_minus_two", "STOP(-2)", -3, "visit i1 | out i1 | visit i2", 0},
    {"error_text", "STOP_ERROR \"100%% of %s\" (MYSELF)", 1, "visit i1 | out i1 | visit i2 | 100% of i2", 1},
    {"error_code", "STOP(7)", 1, "visit i1 | out i1 | visit i2", 1},
    {"write_and_go_on", "WRITE \"%s at 100%%\" (MYSELF)", 0,
     "visit i1 | out i1 | visit i2 | i2 at 100% | out i2 | visit i3 | out i3", 0},
    // The object renamed while its scope is open: the scope closes all the same.
    {"naming_itself", "NAME MYSELF \"renamed\" ()", 0,
     "visit i1 | out i1 | visit i2 | out OD_renamed | visit i3 | out i3", 0},
};

INSTANTIATE_TEST_SUITE_P(Stops, RuleStops, ::testing::ValuesIn(stops),
                         [](const ::testing::TestParamInfo<STOP_CASE>& info) {
                             return std::string(info.param.name);
                         });

// The same rules read in French, the messages in French: the error stop's
// text goes out as it stands.
TEST_F(RuleWalk, InFrench)
{
    load_walk("ARRET_ERREUR \"%s a 50%%\" (MOI_MEME)", "15", {}, true);
    set_languages(LANGUAGE_FRENCH, LANGUAGE_FRENCH);
    const uint32_t errors = main_catalogue.error_count;
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(main_catalogue.error_count - errors, 1u);
    const std::string out = messages();
    EXPECT_EQ(written(out), "visit i1 | out i1 | visit i2 | i2 a 50%") << out;
    EXPECT_NE(out.find("Lors de l'execution de l'algorithme rules,"), std::string::npos) << out;
    EXPECT_NE(out.find("Lors de l'execution des regles DEPART de l'objet 'i2',"), std::string::npos) << out;
    EXPECT_NE(names_of(algorithm("rules")->built_objects).find("OD_i1_made"), std::string::npos);
}

} // namespace
