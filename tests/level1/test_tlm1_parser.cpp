// The level-1 parser actions: knowledge bases read in both languages into
// their items, each refusal with its contexts and the failed result,
// recovery that drops one entry and keeps the rest, the GLOBAL pseudo-type
// over several blocks and files, and files that cannot be read.
#include "level1/parse/tlm1_parser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/level1/kb_text_fixture.h"

namespace {

using kbtest::count_of;

// Shared base of the parser tests. The rule name counter is static and outlives a test, so SetUp()
// resets it after the base class has prepared its model; without that, a generated name would
// depend on which tests ran before.
class Parser : public kbtest::KnowledgeBaseText {
protected:
    void SetUp() override
    {
        KnowledgeBaseText::SetUp();
        TLM1_RULE::reset_unique_names();
    }

    // Joins the texts of a list with single spaces, so a whole list can be compared as one string,
    // order included: the names e2 and e3 give "e2 e3", and an empty list gives "". Elements are
    // numbered from 1, hence the loop from 1 up to and including nb_cur().
    std::string names_of(const TLM_NAME_LIST& list)
    {
        std::string out;
        for (uint32_t i = 1; i <= list.nb_cur(); ++i)
            out += std::string(out.empty() ? "" : " ") + text(*list.element(i));
        return out;
    }
};

// One text that touches many constructs at once. Groups, systems and stages are declared at the
// top because later items refer to them: r names g1 and e2, p names g2, and q names s1. A
// reference to an undeclared name is refused, as the refusal cases further down show.
const char* const french_base = "DESCRIPTION_BDC \"petite base\" ;\n"
                                "NOMS_DES_GROUPES g1 LIBELLE \"groupe 1\" ; g2 ;\n"
                                "NOMS_DES_SYSTEMES s1 ;\n"
                                "ORDRE_DES_ETAPES e1 ; e2 , e3 LIBELLE \"deux\" ;\n"
                                "TYPE composant GR_NOEUD ;\n"
                                " DESCRIPTION \"un composant\" ;\n"
                                " ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT 2 EDITION NON VISIBLE , MODIFIABLE\n"
                                "   ROLE CONCEPTION LIBELLE \"attribut a\" ;\n"
                                "  couleur DOMAINE 'rouge' 'vert' ;\n"
                                " CONSTANTE k DOMAINE REEL PAR_DEFAUT 1.5 ;\n"
                                " EFFET e ;\n"
                                " PANNE p DONNEES_FIABILISTES GROUPE g2 MODELE_GLM LAMBDA 0.001 ;\n"
                                " INTERFACE amont GENRE composant CARDINAL 0 JUSQUA INFINI ;\n"
                                " OCCURRENCE occ SI a > 1 IL_PEUT_SE_PRODUIRE DEFAILLANCE f LOI EXP ( 0.1 )\n"
                                "   PROVOQUE p <-- VRAI ;\n"
                                " INTERACTION r ETAPE e2 GROUPE g1 SI e ALORS a <-- 3 ;\n"
                                " EQUATION q SYSTEME_EQUATIONS s1 FORMULE ?x = k ;\n"
                                "TYPE pompe SORTE_DE composant ;\n"
                                "OBJET_SYSTEME syst EST_UN composant ;\n"
                                " INTERFACE amont = m1 m2 ;\n";

// The parse must succeed and also stay silent, so a stray message fails the test even when the
// items are right. Lookups whose result is dereferenced repeatedly are guarded by ASSERT_NE, which
// ends the test instead of letting it follow a null pointer.
TEST_F(Parser, AFrenchBaseGivesItsItems)
{
    ASSERT_TRUE(load(french_base)) << messages();
    EXPECT_EQ(messages(), "");
    EXPECT_STREQ(text(kb.description), "petite base");
    ASSERT_EQ(kb.groups.nb_cur(), 2u);
    EXPECT_STREQ(text(kb.groups.find(id("g1"))->label), "groupe 1");
    // The used flags come from references and not from the declarations: g1 is named by the
    // interaction rule r, g2 by the reliability data of p, and s1 by the equation q.
    EXPECT_EQ(kb.groups.find(id("g1"))->used, 1);
    EXPECT_EQ(kb.groups.find(id("g2"))->used, 1);
    EXPECT_EQ(kb.systems.find(id("s1"))->used, 1);
    EXPECT_EQ(kb.uses_groups, 1);
    EXPECT_EQ(kb.uses_declared_stages, 1);
    // A semicolon ends a stage and a comma gives the same stage another name, so "e1 ; e2 , e3"
    // makes two stages, the second one answering to both names.
    ASSERT_EQ(kb.stages.nb_cur(), 2u);
    EXPECT_EQ(names_of(kb.stages.element(2)->names), "e2 e3");
    // Looking up e2 reaches the stage it shares with e3, which the ETAPE e2 of rule r has marked
    // used.
    EXPECT_EQ(kb.stages.find(id("e2"))->used, 1);

    TLM1_TYPE* t = type("composant");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gr_kind, GR_KIND_NODE);
    EXPECT_STREQ(text(t->description), "un composant");
    const TLM1_VARIABLE* a = variable(t, "a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->kind, VARIABLE_ATTRIBUTE);
    EXPECT_EQ(a->domain_code, DOMAIN_INTEGER);
    // A read value of 0 means that no value was given; here PAR_DEFAUT 2 must have left an
    // expression.
    EXPECT_NE(a->value.read, 0u);
    // NON VISIBLE , MODIFIABLE gives the changeable edition with the bit of value 2 cleared, so
    // the expected number is built by masking that bit out of EDITION_CHANGEABLE.
    EXPECT_EQ(a->edition, EDITION_CHANGEABLE & ~2u);
    EXPECT_EQ(a->role, ROLE_DESIGN);
    EXPECT_STREQ(text(a->label), "attribut a");
    const TLM1_VARIABLE* colour = variable(t, "couleur");
    ASSERT_NE(colour, nullptr);
    // An enumerated domain has no fixed code: it gets one from DOMAIN_FIRST_ENUMERATED upwards,
    // and that code is the key to its values in kb.domains. The check comes first because the next
    // line dereferences what values() returns for the code.
    ASSERT_GE(colour->domain_code, DOMAIN_FIRST_ENUMERATED);
    EXPECT_EQ(names_of(*kb.domains.values(colour->domain_code)), "rouge vert");
    EXPECT_EQ(variable(t, "k")->kind, VARIABLE_CONSTANT);
    EXPECT_EQ(variable(t, "k")->domain_code, DOMAIN_REAL);

    const TLM1_VARIABLE* p = variable(t, "p");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->fiab_data(), nullptr);
    EXPECT_EQ(names_of(p->fiab_data()->groups()), "g2");
    ASSERT_EQ(p->fiab_data()->model_uses.nb_cur(), 1u);
    EXPECT_EQ(p->fiab_data()->model_uses.element(1)->kind, FIAB_MODEL_GLM);

    const TLM1_INTERFACE* upstream = t->interfaces.find(id("amont"));
    ASSERT_NE(upstream, nullptr);
    // The kind of an interface is kept as the symbol of a type name, and here it names the very
    // type that is being declared.
    EXPECT_EQ(upstream->kind, id("composant"));
    EXPECT_EQ(upstream->cardinality_min, 0);
    // INFINI is stored as the constant INFINITE and not as a number read from the text, while the
    // minimum 0 is an ordinary given value.
    EXPECT_EQ(upstream->cardinality_max, TLM1_INTERFACE::INFINITE);

    const TLM1_OCCUR_RULE* occ = t->occurrence_rules.find(id("occ"));
    ASSERT_NE(occ, nullptr);
    EXPECT_NE(occ->condition(), 0u);
    ASSERT_EQ(occ->transitions().nb_cur(), 1u);
    const TLM1_TRANSITION& f = *occ->transitions().element(1);
    EXPECT_EQ(f.kind(), TRANSITION_FAILURE);
    EXPECT_EQ(f.name_id(), id("f"));
    // The law is held as a code, with 0 for no law, so a nonzero code shows that EXP was
    // recognised.
    EXPECT_NE(f.law_code(), 0u);
    EXPECT_NE(f.action(), 0u);

    const TLM1_INTER_RULE* r = t->interaction_rules.find(id("r"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(names_of(r->groups()), "g1");
    ASSERT_EQ(r->stages().nb(), 1u);
    EXPECT_NE(r->then_part(), 0u);
    EXPECT_NE(r->condition(), 0u);

    ASSERT_EQ(t->equations.nb_cur(), 1u);
    EXPECT_EQ(t->equations.element(1)->system, id("s1"));
    EXPECT_NE(t->equations.element(1)->formula, 0u);

    TLM1_TYPE* pump = type("pompe");
    ASSERT_NE(pump, nullptr);
    EXPECT_TRUE(pump->parents.find(id("composant")));

    TLM1_OBJECT* system = object("syst");
    ASSERT_NE(system, nullptr);
    // An object declared by OBJET_SYSTEME is accepted in a knowledge base, and its interface may
    // list contents with '='. The same '=' inside a class is an error.
    EXPECT_TRUE(system->is_system_object());
    const TLM0_INTERFACE* content = system->interfaces.find(id("amont"));
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(names_of(content->objects()), "m1 m2");
}

TEST_F(Parser, AnEnglishBaseGivesTheSameKindOfItems)
{
    // The language is chosen before the load because the keywords of the text are English here,
    // while the base above is read in French without any such call.
    set_language(LANGUAGE_ENGLISH);
    ASSERT_TRUE(load("GROUP_NAMES g ;\n"
                     "CLASS valve GR_LINK ;\n"
                     " ATTRIBUTE open DOMAIN BOOLEAN DEFAULT TRUE ;\n"
                     " EFFECT leak ;\n"
                     " FAILURE stuck RELIABILITY_DATA MODEL_FROZEN ;\n"
                     " OCCURRENCE IF open MAY_OCCUR REPAIR fix DIST EXP ( 0.5 ) REPAIRS stuck ;\n"
                     " INTERACTION GROUP g IF leak THEN open <-- FALSE ;\n"))
        << messages();
    TLM1_TYPE* valve = type("valve");
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(valve->gr_kind, GR_KIND_LINK);
    EXPECT_EQ(variable(valve, "open")->domain_code, DOMAIN_BOOLEAN);
    ASSERT_NE(variable(valve, "stuck")->fiab_data(), nullptr);
    EXPECT_EQ(variable(valve, "stuck")->fiab_data()->model_uses.element(1)->kind, FIAB_MODEL_FIGE);
    // Neither rule of this text has a name, so both are reached by position and not by find(). The
    // count is asserted first so that element(1) exists.
    ASSERT_EQ(valve->occurrence_rules.nb_cur(), 1u);
    const TLM1_TRANSITION& fix = *valve->occurrence_rules.element(1)->transitions().element(1);
    EXPECT_EQ(fix.kind(), TRANSITION_REPAIR);
    EXPECT_EQ(names_of(fix.repaired()), "stuck");
    ASSERT_EQ(valve->interaction_rules.nb_cur(), 1u);
    EXPECT_EQ(names_of(valve->interaction_rules.element(1)->groups()), "g");
}

// The domain and the reinitialisation come from the kind of the variable alone: "EFFET e ;" gives
// no facet that could set them, yet they must read as boolean and true.
TEST_F(Parser, AnEffectIsABooleanReinitialisedVariableEvenWithoutFacet)
{
    ASSERT_TRUE(load("TYPE t ; EFFET e ;")) << messages();
    const TLM1_VARIABLE* e = variable(type("t"), "e");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->kind, VARIABLE_EFFECT);
    EXPECT_EQ(e->domain_code, DOMAIN_BOOLEAN);
    EXPECT_EQ(e->reinitialisation, REINIT_TRUE);
}

// Each refusal: the message under the contexts of the items being read, the
// failed result, and what the model holds afterwards.
struct REFUSAL {
    const char* text;
    // Fragments, not whole lines: some carry the file and line prefix, others only the end of a
    // context or part of the error.
    std::vector<const char*> lines; // in order in the messages
};

TEST_F(Parser, RefusalsAreReportedUnderTheirContextsAndFailTheParse)
{
    set_language(LANGUAGE_ENGLISH);
    const REFUSAL cases[] = {
        {"CLASS T ;\n ATTRIBUTE a = 1 ;",
         {"kb.tk(1) : In the class T,", "kb.tk(2) : In the attribute a,",
          "The slot '=' is prohibited in class defintion."}},
        {"CLASS T ; INTERFACE i = x y ;",
         {"In the class T,", "In the interface i,", "The slot '=' is prohibited in class defintion."}},
        {"CLASS T ; INTERFACE i CARDINAL 3 TO 2 ;",
         {"In the interface i,", "The minimal value 3 is over the maximal value 2"}},
        {"GROUP_NAMES g1 ;\nCLASS T ; INTERACTION r GROUP g1 g2 IF x THEN y <-- 1 ;",
         {"In the interaction rule r,", "The group g2 is not defined in GROUP_NAMES."}},
        {"CLASS T ; INTERACTION r STEP s THEN y <-- 1 ;",
         {"In the interaction rule r,", "The step s is not defined in STEPS_ORDER."}},
        {"CLASS T ; EQUATION q EQUATION_SYSTEM s FORMULA ?x = 1 ;",
         {"In the equation q,", "The system s is not defined in SYSTEM_NAMES."}},
        {"CLASS T ; OCCURRENCE o MAY_OCCUR TRANSITION t DIST NOLAW ( 1 ) ;",
         {"In the occurrence rule o,", "In the transition t,", "The law NOLAW is unknown"}},
        {"CLASS T ; FAILURE p RELIABILITY_DATA MODEL_GLM NOPARAM 1 ;",
         {"In the failure p,", "In the slot RELIABILITY_DATA", "In the reliability model ",
          "The reliability parameter NOPARAM type is unknown."}},
        {"OBJECT o IS_A T ;",
         {"kb.tk(1) : In the object o,",
          "The object 'o' of the class T can't be defined in the knowledge base which contains only system "
          "objects."}},
        {"RELIABILITY_MMODEL MODEL_GLM ;\n INTERFACE i ;",
         {"In the class ", "In the interface i,", "INTERFACE"}},
    };
    for (const REFUSAL& c : cases) {
        SCOPED_TRACE(c.text);
        // A new model for each case, since nearly all of them declare the class T and would
        // otherwise meet the items left by the case before.
        TLM1_MODEL fresh;
        // The last case declares a reliability model, and such models are stored in a set of the
        // knowledge base; the set is therefore added before the text is read.
        fresh.add_fiab_model_set(0);
        EXPECT_FALSE(load_into(fresh, c.text));
        const std::string m = messages();
        size_t at = 0;
        for (const char* line : c.lines) {
            // The search starts where the previous fragment began, which enforces the order from
            // outer context to error. A fragment that is not found leaves the position unchanged,
            // so the remaining ones are still checked and reported.
            const size_t found = m.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing, in order: " << line << "\n" << m;
            if (found != std::string::npos)
                at = found;
        }
        // One report per case: the contexts are printed above a single error, and a refusal must
        // not set off further errors in the rest of its text.
        EXPECT_EQ(count_of(m, "Error"), 1u) << m;
    }
}

TEST_F(Parser, RefusedFacetsLeaveTheirItemsWithoutThem)
{
    // Each refused facet sits beside an accepted one of the same sort, a beside b and i beside j
    // and k, so the test shows both that the bad one is left out and that its item is still
    // inserted.
    EXPECT_FALSE(
        load("NOMS_DES_GROUPES g1 ;\n"
             "TYPE T ; ATTRIBUT a = 1 ; b PAR_DEFAUT 1 ;\n"
             " INTERFACE i = x CARDINAL 3 JUSQUA 2 ; j CARDINAL 3 JUSQUA INFINI ; k CARDINAL 3 JUSQUA 0 ;\n"
             " INTERACTION r GROUPE g1 g2 SI x ALORS y <-- 1 ;\n"));
    const TLM1_TYPE* t = type("T");
    ASSERT_NE(t, nullptr);
    // The refused "= 1" leaves a without a value, while PAR_DEFAUT 1 gives one to b.
    EXPECT_EQ(variable(type("T"), "a")->value.read, 0u);
    EXPECT_NE(variable(type("T"), "b")->value.read, 0u);
    // With 3 over 2 the whole cardinality is dropped, not just the maximum: the minimum goes back
    // to reading as not given.
    EXPECT_EQ(t->interfaces.find(id("i"))->cardinality_min, TLM1_INTERFACE::NOT_GIVEN);
    EXPECT_EQ(t->interfaces.find(id("j"))->cardinality_min, 3);
    EXPECT_EQ(t->interfaces.find(id("j"))->cardinality_max, TLM1_INTERFACE::INFINITE);
    // A maximum of 0 is not held against the minimum: 3 JUSQUA 0 is stored as read, where 3 JUSQUA
    // 2 is refused.
    EXPECT_EQ(t->interfaces.find(id("k"))->cardinality_min, 3);
    EXPECT_EQ(t->interfaces.find(id("k"))->cardinality_max, 0);
    // g1 is marked used, and the rule has no groups.
    EXPECT_EQ(kb.groups.find(id("g1"))->used, 1);
    // One unknown name drops the whole list: g2 is not declared, so g1 is left out of the rule
    // too, although it had already been looked up and marked.
    EXPECT_EQ(t->interaction_rules.find(id("r"))->groups().nb_cur(), 0u);
}

TEST_F(Parser, ARefusedObjectIsReadForItsErrorsButNotInserted)
{
    // The object o is refused by its construct, but its attribute is still parsed, which is how
    // the doubled label of a gets reported. The system object s follows to show that the refusal
    // ends with o.
    EXPECT_FALSE(load("TYPE T ;\nOBJET o EST_UN T ;\n ATTRIBUT a LIBELLE \"x\" LIBELLE \"y\" ;\n"
                      "OBJET_SYSTEME s EST_UN T ;\n"));
    const std::string m = messages();
    // A count of one shows that only o is refused; a second match would mean that s was refused as
    // well.
    EXPECT_EQ(count_of(m, "ne peut"), 1u) << m;
    EXPECT_EQ(count_of(m, "Duplication du libelle dans a."), 1u) << m;
    EXPECT_EQ(object("o"), nullptr);
    EXPECT_NE(object("s"), nullptr);
}

TEST_F(Parser, AnInterfaceInAReliabilityModelIsReadAndDropped)
{
    kb.add_fiab_model_set(0);
    EXPECT_FALSE(
        load("MMODELE_FIABILISTE MODELE_GLM ;\n INTERFACE i CARDINAL 3 JUSQUA 2 ;\n ATTRIBUT a ;\n"));
    const std::string m = messages();
    EXPECT_EQ(count_of(m, "Erreur"), 2u) << m; // the construct, then its own bad cardinality
    const TLM1_FIAB_MODEL_MODEL* model = kb.current_fiab_model_models().find_by_kind(FIAB_MODEL_GLM);
    ASSERT_NE(model, nullptr);
    // The attribute that follows the dropped interface still reaches the model, so the refusal
    // does not stop the reading of the remaining declarations.
    EXPECT_NE(model->variables.find(id("a")), nullptr);
    EXPECT_EQ(model->variables.find(id("i")), nullptr);
}

TEST_F(Parser, AnUnnamedRuleGetsAGeneratedNameThatItsMessagesShow)
{
    // The second LIBELLE provokes a message while the rule is being read. Its context line must
    // show the very name under which the rule is stored, so the generated name has to exist before
    // the facets are read.
    EXPECT_FALSE(load("TYPE T ;\n INTERACTION SI x ALORS y <-- 1 LIBELLE \"a\" LIBELLE \"b\" ;\n"));
    const TLM1_TYPE* t = type("T");
    ASSERT_EQ(t->interaction_rules.nb_cur(), 1u);
    const std::string name = text(t->interaction_rules.element(1)->name_id());
    EXPECT_FALSE(name.empty());
    const std::string m = messages();
    EXPECT_NE(m.find("Dans la regle d'interaction " + name + ","), std::string::npos) << m;
}

TEST_F(Parser, RecoveryDropsTheBadEntryAndKeepsTheRest)
{
    // Three syntax errors, each followed by a good entry in the same list. Recovery resumes at the
    // semicolon: a is lost whole, even though its domain had been read correctly, and b is read as
    // usual. The same holds for c and d, and for the rules r1 and r2.
    EXPECT_FALSE(load(
        "TYPE T ;\n ATTRIBUT a DOMAINE ENTIER PAR_DEFAUT + ; b DOMAINE REEL ;\n"
        " CONSTANTE c PAR_DEFAUT * ; d PAR_DEFAUT 2 ;\n INTERACTION r1 SI x > ; r2 SI x ALORS y <-- 1 ;\n"));
    const TLM1_TYPE* t = type("T");
    ASSERT_NE(t, nullptr) << messages();
    EXPECT_EQ(variable(type("T"), "a"), nullptr);
    EXPECT_NE(variable(type("T"), "b"), nullptr);
    EXPECT_EQ(variable(type("T"), "c"), nullptr);
    EXPECT_NE(variable(type("T"), "d"), nullptr);
    EXPECT_EQ(t->interaction_rules.find(id("r1")), nullptr);
    EXPECT_NE(t->interaction_rules.find(id("r2")), nullptr);
}

TEST_F(Parser, AContextLeftByARecoveredConstructLeavesWithItsItem)
{
    set_language(LANGUAGE_ENGLISH);
    // The model use's end is skipped by the recovery inside the reliability data.
    EXPECT_FALSE(load("CLASS T ;\n FAILURE p RELIABILITY_DATA MODEL_GLM LAMBDA 1 , ;\n"
                      " EQUATION q EQUATION_SYSTEM s ;\n"));
    const std::string m = messages();
    const size_t system = m.find("The system s is not defined");
    ASSERT_NE(system, std::string::npos) << m;
    const std::string before = m.substr(0, system);
    // Each message opens with the same heading, so the last heading before the second error marks
    // the start of that message. The piece cut out holds exactly its contexts and the error label;
    // a context left over from p or its reliability data would add a line and break the equality.
    const std::string last_message = before.substr(before.rfind("During the control of syntax,"));
    EXPECT_EQ(last_message, "During the control of syntax,\nkb.tk(1) : In the class T,\n"
                            "kb.tk(3) : In the equation q,\nError   : ")
        << m;
    // The bad model use does not cost the failure its reliability data: p keeps them.
    EXPECT_NE(variable(type("T"), "p")->fiab_data(), nullptr);
}

// A GLOBAL block has no name of its own; its items go into a type stored under the reserved name
// GLOBAL_TYPE_OBJ, and a system object of the same name and of that type is created with it.
TEST_F(Parser, GlobalBlocksAddToOneGlobalType)
{
    ASSERT_TRUE(load("GLOBAL CONSTANTE k PAR_DEFAUT 1 ;\nTYPE T ;\nGLOBAL ATTRIBUT a ;\n")) << messages();
    const uint32_t global = id("GLOBAL_TYPE_OBJ");
    const TLM1_TYPE* t = kb.types.find(global);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(variable(kb.types.find(global), "k"), nullptr);
    EXPECT_NE(variable(kb.types.find(global), "a"), nullptr);
    // Two GLOBAL blocks and the class T make two types, not three, since the second block finds
    // the type of the first again.
    EXPECT_EQ(kb.types.nb_cur(), 2u);
    ASSERT_NE(object("GLOBAL_TYPE_OBJ"), nullptr);
    EXPECT_TRUE(object("GLOBAL_TYPE_OBJ")->is_system_object());
    EXPECT_EQ(object("GLOBAL_TYPE_OBJ")->type_name, global);

    // Another file adds to the same type.
    ASSERT_TRUE(load("GLOBAL EFFET e ;\n", "more.tk")) << messages();
    EXPECT_NE(variable(kb.types.find(global), "e"), nullptr);
    EXPECT_NE(variable(kb.types.find(global), "k"), nullptr);
}

TEST_F(Parser, AParseAbandonedInAGlobalBlockKeepsTheGlobalType)
{
    ASSERT_TRUE(load("GLOBAL CONSTANTE k PAR_DEFAUT 1 ;\n")) << messages();
    // The closing parentheses make the second file fail after its GLOBAL block has been read. The
    // type must still hold k from the first file and also a from the failed one, so giving up a
    // parse may not take the shared type away.
    EXPECT_FALSE(load("GLOBAL ATTRIBUT a ;\n ) ) )\n", "bad.tk"));
    const TLM1_TYPE* t = kb.types.find(id("GLOBAL_TYPE_OBJ"));
    ASSERT_NE(t, nullptr) << messages();
    EXPECT_NE(variable(kb.types.find(id("GLOBAL_TYPE_OBJ")), "k"), nullptr);
    EXPECT_NE(variable(kb.types.find(id("GLOBAL_TYPE_OBJ")), "a"), nullptr);
}

TEST_F(Parser, AGlobalValueIsRefusedInAKnowledgeBase)
{
    // A GLOBAL block follows the rule of classes: '=' is refused there, whereas the PAR_DEFAUT
    // form used in the tests above is accepted.
    EXPECT_FALSE(load("GLOBAL CONSTANTE k = 1 ;\n"));
    EXPECT_NE(messages().find("Facette '=' interdite"), std::string::npos);
}

TEST_F(Parser, AFileThatCannotBeReadIsReportedWithoutParsing)
{
    set_language(LANGUAGE_ENGLISH);
    TLM1_PARSER parser(&kb);
    EXPECT_FALSE(parser.scan_file(folder.file("missing.tk").c_str()));
    // The comparison is on the whole text: with no item being read, the error stands alone,
    // without the syntax heading or any context.
    EXPECT_EQ(messages(), "Error   : Can't open file " + folder.file("missing.tk") + "\n");
    // On some platforms a directory can be opened like a file and fails only when it is read, so
    // it is tried apart from the missing file and must give the same message.
    std::filesystem::create_directory(folder.file("dir.tk"));
    EXPECT_FALSE(parser.scan_file(folder.file("dir.tk").c_str()));
    EXPECT_NE(messages().find("Can't open file " + folder.file("dir.tk")), std::string::npos);
    EXPECT_EQ(kb.types.nb_cur(), 0u);
}

} // namespace
