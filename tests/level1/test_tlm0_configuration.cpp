// Configurations of a study: manual rules and reliability data met twice,
// the resolution of their names, their application (base, overload, check
// only, flag with and without a stage), their instantiation and their two
// XML forms.
#include "level1/study/tlm0_configuration.h"

#include "level1/check/tlm0_inst_environment.h"

#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_variable.h"
#include "operators/operator_classes.h"
#include "support/messages/message_names.h"
#include "tests/level1/study_fixture.h"

namespace {

using studytest::count_of;

// The helpers build a small study by hand, without a parser, so that each test controls the kind,
// domain, flags and value of what a configuration meets. `env` gives the configuration access to
// the tables of that same study.
class Configurations : public studytest::StudyTexts {
protected:
    TLM1_OBJECT* add_object(const char* name, OBJECT_KIND kind = OBJECT_ORDINARY)
    {
        // The last argument only tells system objects from the others, so the exact kind has to be
        // set afterwards, which matters for objects of algorithms.
        TLM1_OBJECT object(FILE_READ_ELT(study_sym("kb.tk"), 1), study_sym(name), study_sym("T"),
                           kind == OBJECT_SYSTEM);
        object.set_kind(kind);
        study.objects.add(object);
        // The object in the table is returned, not the local one that was added, so that later
        // changes reach the study.
        return study.objects.find(study_sym(name));
    }
    // A value of 0 means that the variable has none, which the flag test uses for its variable x.
    // The object must have been added before, since the holder is used without a check.
    TLM1_VARIABLE* add_variable(const char* object, const char* name, VARIABLE_KIND kind, uint32_t domain,
                                uint32_t value = 0)
    {
        TLM1_OBJECT* holder = study.objects.find(study_sym(object));
        TLM1_VARIABLE variable(FILE_READ_ELT(study_sym("kb.tk"), 2), study_sym(name), kind);
        variable.domain_code = domain;
        variable.value.read = value;
        EXPECT_EQ(holder->declare_variable(variable, study.names), 0u);
        return holder->variables.find(study_sym(name));
    }
    // The tests call this again to get an expected value and compare indexes. They rely on equal
    // constants giving the same node.
    uint32_t integer(int32_t value) { return study.expressions.make_integer_constant(value).index(); }
    const TLM1_EXPRESSION_KEY& key(uint32_t node) { return study.expressions.key_at(node); }

    // A configuration of the given kind with one assignment per {object, variable, value}.
    struct VALUE {
        const char* object;
        const char* variable;
        uint32_t value;
    };
    TLM0_CONFIGURATION configuration(const char* name, uint8_t kind, std::initializer_list<VALUE> values)
    {
        TLM0_CONFIGURATION c(study_sym("c.cfg"), 1, name != nullptr ? study_sym(name) : 0);
        c.kind = kind;
        uint32_t line = 2;
        for (const VALUE& v : values)
            c.add_assignment(v.object != nullptr ? study_sym(v.object) : 0, study_sym(v.variable),
                             FILE_READ_ELT(c.file, line++), v.value);
        return c;
    }

    // Reliability data that only replaces the failure by the given node. The names are not looked
    // up here, so it can also be aimed at a failure that does not exist.
    TLM0_CONFIG_FIAB replaced_failure(const char* object, const char* failure, uint32_t node)
    {
        TLM0_CONFIG_FIAB data(FILE_READ_ELT(study_sym("c.cfg"), 7));
        data.target.set(study_sym(object), study_sym(failure));
        EXPECT_EQ(data.set_replace_failure(node, false), 0u);
        return data;
    }
    // A failure of the object with instantiated reliability data.
    TLM1_VARIABLE* add_failure(const char* object, const char* name)
    {
        TLM1_VARIABLE* failure = add_variable(object, name, VARIABLE_FAILURE, DOMAIN_BOOLEAN);
        const TLM_FIAB_DATA data(FILE_READ_ELT(study_sym("kb.tk"), 3));
        EXPECT_EQ(failure->set_instantiated_fiab_data(&data), 0u);
        return failure;
    }

    TLM1_ENVIRONNEMENT env{study.environment_tables()};
};

// The two kinds of duplicates are handled differently. A manual rule called twice is an error and
// is not added; reliability data met twice is only warned of and is added all the same.
TEST_F(Configurations, ManualRulesOnceAndReliabilityDataWarnedOncePerEarlierDuplicate)
{
    TLM0_CONFIGURATION c(0, 1, study_sym("c"));
    EXPECT_EQ(c.add_manual_rule(study_sym("r1"), study.names), 0u);
    EXPECT_EQ(c.add_manual_rule(study_sym("r2"), study.names), 0u);
    // Returns one error, and the list stays at two rules.
    EXPECT_EQ(c.add_manual_rule(study_sym("r1"), study.names), 1u);
    EXPECT_EQ(count_of(messages(), "Manual rule r1 is already called in the configuration"), 1u);
    EXPECT_EQ(c.manual_rules.nb_cur(), 2u);
    EXPECT_TRUE(c.has_manual_rule(study_sym("r2")));
    EXPECT_FALSE(c.has_manual_rule(study_sym("r3")));

    const char* const warning = "Too many reliability data are defined for the failure f of the object o ";
    const TLM0_CONFIG_FIAB on_o = replaced_failure("o", "f", integer(1));
    EXPECT_EQ(c.add_config_fiab(on_o, study.names), 0u);
    // Same failure name on another object, then another failure on the same object: neither is a
    // duplicate, as both names have to match.
    EXPECT_EQ(c.add_config_fiab(replaced_failure("p", "f", integer(1)), study.names), 0u);
    EXPECT_EQ(c.add_config_fiab(replaced_failure("o", "g", integer(1)), study.names), 0u);
    EXPECT_EQ(messages(), "");
    // One earlier entry for f of o, so one warning. The next call finds two earlier entries and
    // warns twice.
    EXPECT_EQ(c.add_config_fiab(on_o, study.names), 0u);
    EXPECT_EQ(count_of(messages(), warning), 1u);
    EXPECT_EQ(c.add_config_fiab(on_o, study.names), 0u); // warnings do not count as errors
    EXPECT_EQ(count_of(messages(), warning), 2u);
    // All five were kept: f of o three times, f of p and g of o.
    EXPECT_EQ(c.fiab_assignments.nb_cur(), 5u);
    EXPECT_EQ(c.fiab_assignments.element(5)->replaced_failure, integer(1)); // each a whole copy
}

TEST_F(Configurations, ResolutionOfObjectAndVariable)
{
    add_object("o");
    add_variable("o", "v", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER);
    // Same kind and same variable as "kept" below. The outcome differs all the same, so the kind
    // alone does not make an object a deduced one.
    add_object("OD_7", OBJECT_OF_ALGORITHM);
    add_variable("OD_7", "v", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER);
    add_object("kept", OBJECT_OF_ALGORITHM); // of the algorithms, but not deduced
    add_variable("kept", "v", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER);
    add_object(display_word(msg::INST_GLOBAL_OBJ_keyword), OBJECT_SYSTEM);
    add_variable(display_word(msg::INST_GLOBAL_OBJ_keyword), "g", VARIABLE_CONSTANT, DOMAIN_INTEGER);

    // `message` is what a call with report on has to say, and `always` marks the case that speaks
    // even when report is off.
    struct CASE {
        const char* object;
        const char* variable;
        bool found;
        const char* message; // with report; without it only the deduced object reports
        bool always;
    };
    for (const CASE& c : {
             CASE{"o", "v", true, "", false},
             CASE{"kept", "v", true, "", false},
             CASE{nullptr, "g", true, "", false},
             CASE{"nobody", "v", false, "The object nobody is not defined.", false},
             CASE{"o", "w", false, "The variable w of the object o is not defined.", false},
             CASE{"OD_7", "v", false,
                  "The variable v OF OD_7 cannot be modified because the object is a deduced one and will be "
                  "destroyed.",
                  true},
         }) {
        // Report off is the way callers try a target quietly. An unknown object or variable is
        // then only told by the result, whereas a deduced object is still reported.
        for (const bool report : {true, false}) {
            TLM0_CONFIG_ASSOCIATION target;
            target.set(c.object != nullptr ? study_sym(c.object) : 0, study_sym(c.variable));
            TLM1_OBJECT* object = nullptr;
            TLM1_VARIABLE* variable = nullptr;
            EXPECT_EQ(target.resolve(env, &object, &variable, report), c.found) << c.variable;
            const std::string m = messages();
            if (report || c.always) {
                EXPECT_NE(m.find(c.message), std::string::npos) << m;
            } else {
                EXPECT_EQ(m, "");
            }
            // After a failure the variable pointer must still be null, so a caller can test it in
            // place of the result.
            EXPECT_EQ(variable != nullptr, c.found);
            if (c.found) {
                EXPECT_EQ(variable->name, study_sym(c.variable));
            }
        }
    }
    TLM0_CONFIG_ASSOCIATION global;
    global.set(0, study_sym("g"));
    TLM1_OBJECT* object = nullptr;
    TLM1_VARIABLE* variable = nullptr;
    ASSERT_TRUE(global.resolve(env, &object, &variable, true));
    // Resolving changes the association: the 0 is overwritten by the name of the global object, so
    // later uses of this target find a name there.
    EXPECT_EQ(global.object, study_sym(display_word(msg::INST_GLOBAL_OBJ_keyword))); // replaced for good
    EXPECT_TRUE(object->is_system_object());
}

// Three variables that a configuration treats differently: a plain one, a design variable and one
// that has a value from the study. The four cases cross the base and overload kinds with the
// check-only pass.
TEST_F(Configurations, BaseOverloadAndCheckOnlyPasses)
{
    add_object("o");
    TLM1_VARIABLE* plain = add_variable("o", "plain", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, integer(1));
    TLM1_VARIABLE* design = add_variable("o", "design", VARIABLE_CONSTANT, DOMAIN_INTEGER, integer(1));
    // Role 2 is what makes it a design variable, the only sort that a check-only pass touches.
    design->role = 2;
    TLM1_VARIABLE* studied = add_variable("o", "studied", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, integer(1));
    studied->flags |= VARIABLE_STUDY_VALUE;
    // The object o has no variable "missing". It is there to show that a target that is not found
    // is neither an error nor a message at this stage.
    const auto values = {VALUE{"o", "plain", integer(5)}, VALUE{"o", "design", integer(6)},
                         VALUE{"o", "studied", integer(7)}, VALUE{"o", "missing", integer(8)}};

    struct CASE {
        uint8_t kind;
        bool check_only;
        uint32_t plain, design, studied; // the configured values, 0: left alone
    };
    for (const CASE& c : {
             CASE{CONFIG_KIND_BASE, false, integer(5), integer(6), 0}, // a study value wins over the base
             CASE{CONFIG_KIND_OVERLOAD, false, integer(5), integer(6), integer(7)},
             CASE{CONFIG_KIND_BASE, true, 0, integer(6), 0}, // design variables alone
             CASE{CONFIG_KIND_OVERLOAD, true, 0, integer(6), 0},
         }) {
        // The variables are shared by the four cases, so a value left by one would pass for the
        // work of the next, above all where 0 is expected.
        for (TLM1_VARIABLE* v : {plain, design, studied}) {
            v->value.resolved = 0;
            v->flags &= ~VARIABLE_CONFIGURED;
        }
        TLM0_CONFIGURATION configured = configuration("c", c.kind, values);
        configured.add_config_fiab(replaced_failure("o", "missing", integer(1)), study.names);
        EXPECT_EQ(configured.apply(env, c.check_only, 0), 0u);
        EXPECT_EQ(messages(), ""); // an assignment that does not resolve is silent here
        EXPECT_EQ(plain->value.resolved, c.plain) << int(c.kind) << c.check_only;
        EXPECT_EQ(design->value.resolved, c.design) << int(c.kind) << c.check_only;
        EXPECT_EQ(studied->value.resolved, c.studied) << int(c.kind) << c.check_only;
        // The flag has to go with the value: set where the configuration gave one, clear where the
        // variable was left alone.
        EXPECT_EQ((plain->flags & VARIABLE_CONFIGURED) != 0, c.plain != 0);
    }
    EXPECT_EQ(plain->value_position.line, 2u);
    EXPECT_EQ(plain->value_position.file, study_sym("c.cfg"));
    EXPECT_EQ(plain->value.read, integer(1)); // the value as read stays
}

// Without a stage there is no moment at which a rule could act, so each value becomes an
// expression that chooses between the configured value and the former one. The flag variable bears
// the name of the configuration, f, and belongs to the flag object.
TEST_F(Configurations, FlagWithoutStageMakesEachValueConditionalOnTheFlagVariable)
{
    add_object("tree");
    add_variable("tree", "f", VARIABLE_ATTRIBUTE, DOMAIN_BOOLEAN);
    add_object("o");
    TLM1_VARIABLE* counted = add_variable("o", "n", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, integer(3));
    // A real without a value, to see what the other branch gets when there is nothing to fall back
    // on.
    TLM1_VARIABLE* fresh = add_variable("o", "x", VARIABLE_ATTRIBUTE, DOMAIN_REAL);
    TLM0_CONFIGURATION flag =
        configuration("f", CONFIG_KIND_FLAG, {{"o", "n", integer(5)}, {"o", "x", integer(2)}});

    // Not applied while the flag object is unknown, nor in a check-only pass.
    EXPECT_EQ(flag.apply(env, false, 0), 0u);
    flag.flag_object = study_sym("tree");
    EXPECT_EQ(flag.apply(env, true, 0), 0u);
    // Still 0 after two calls, one without a flag object and one in a check-only pass. Both
    // returned no error.
    EXPECT_EQ(counted->value.resolved, 0u);

    EXPECT_EQ(flag.apply(env, false, 0), 0u);
    const uint32_t condition = study.expressions.find_variable_access(study_sym("f"), study_sym("tree"));
    struct CASE {
        TLM1_VARIABLE* variable;
        uint32_t domain;
        uint32_t then_value;
        uint32_t else_value;
    };
    // For n the result reads: if f OF tree then 5 else 3, the 3 being its value as read. For x
    // there is no such value, so the zero of the real domain takes its place.
    for (const CASE& c : {CASE{counted, DOMAIN_INTEGER, integer(5), integer(3)},
                          CASE{fresh, DOMAIN_REAL, integer(2), study.expressions.real_zero_node().index()}}) {
        const TLM1_EXPRESSION_KEY& conditional = key(c.variable->value.resolved);
        // The conditional operator depends on the domain of the variable, not on that of the
        // configured value: x is real although it is given the integer 2.
        EXPECT_EQ(&operator_of(conditional.op), TLM1_OPERATOR::if_operator_for_domain(c.domain));
        EXPECT_EQ(conditional.w1, condition);
        // The conditional has two operands only, so the two branches are packed in a separation
        // node under the second one.
        const TLM1_EXPRESSION_KEY& pair = key(conditional.w2);
        EXPECT_EQ(pair.op, qop_free_separation_id);
        EXPECT_EQ(pair.w1, c.then_value);
        EXPECT_EQ(pair.w2, c.else_value);
        EXPECT_NE(c.variable->flags & VARIABLE_CONFIGURED, 0u);
    }
    EXPECT_EQ(messages(), "");
}

// With a stage, the whole configuration becomes a single rule named after it: if f OF tree then n
// of o takes 5 and m of o takes 6, at that stage. The variables' own values are not rewritten.
TEST_F(Configurations, FlagWithStageBecomesOneInteractionRuleOfTheFlagObject)
{
    TLM1_OBJECT* tree = add_object("tree");
    add_variable("tree", "f", VARIABLE_ATTRIBUTE, DOMAIN_BOOLEAN);
    add_object("o");
    TLM1_VARIABLE* n = add_variable("o", "n", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, integer(3));
    TLM1_VARIABLE* m = add_variable("o", "m", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER, integer(3));
    // The unknown "gone" is put in the middle on purpose, so that the chain of actions has a hole
    // to close.
    TLM0_CONFIGURATION flag = configuration(
        "f", CONFIG_KIND_FLAG, {{"o", "n", integer(5)}, {"o", "gone", integer(1)}, {"o", "m", integer(6)}});
    flag.flag_object = study_sym("tree");
    const uint32_t stage = study.declare_tree_stage(nullptr);

    EXPECT_EQ(flag.apply(env, false, stage), 0u);
    EXPECT_EQ(messages(), "");
    const TLM1_INTER_RULE* rule = tree->interaction_rules.find(study_sym("f"));
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->condition(), study.expressions.find_variable_access(study_sym("f"), study_sym("tree")));
    ASSERT_EQ(rule->stages().nb(), 1u);
    EXPECT_EQ(*rule->stages().element(1), stage);
    // Two actions are left of three assignments, and a single separation joins them directly. An
    // empty place for "gone" would show up as one of its operands.
    const TLM1_EXPRESSION_KEY& chain = key(rule->then_part());
    EXPECT_EQ(chain.op, qop_action_separation_id);
    struct CASE {
        uint32_t action;
        const char* variable;
        uint32_t value;
    };
    for (const CASE& c : {CASE{chain.w1, "n", integer(5)}, CASE{chain.w2, "m", integer(6)}}) {
        EXPECT_EQ(key(c.action).op, qop_assignation_id);
        EXPECT_EQ(key(c.action).w1,
                  study.expressions.find_variable_access(study_sym(c.variable), study_sym("o")));
        EXPECT_EQ(key(c.action).w2, c.value);
    }
    // The values will now change through a rule, so the variables are marked as not evaluated; had
    // the test looked only at the value, which stays 0, this would go unseen.
    for (const TLM1_VARIABLE* v : {n, m}) {
        EXPECT_NE(v->flags & VARIABLE_NOT_EVALUATED, 0u); // set by the flag's rule
        EXPECT_EQ(v->value.resolved, 0u);                 // the values themselves stay
    }

    // No action resolves: no rule.
    TLM0_CONFIGURATION empty = configuration("e", CONFIG_KIND_FLAG, {{"o", "gone", integer(1)}});
    empty.flag_object = study_sym("tree");
    EXPECT_EQ(empty.apply(env, false, stage), 0u);
    EXPECT_EQ(tree->interaction_rules.find(study_sym("e")), nullptr);
}

// An overload writes the replacement straight into the failure. A flag has to keep both
// possibilities, so it combines the former replacement and the new one in a boolean expression on
// the flag variable.
TEST_F(Configurations, ReliabilityDataMergedOrConditionallyReplaced)
{
    add_object("tree");
    add_variable("tree", "f", VARIABLE_ATTRIBUTE, DOMAIN_BOOLEAN);
    add_object("o");
    TLM1_VARIABLE* merged = add_failure("o", "p1");
    TLM1_VARIABLE* without_old = add_failure("o", "p2");
    TLM1_VARIABLE* with_old = add_failure("o", "p3");
    const uint32_t old = integer(0);
    // Only p3 has a replacement beforehand. p2 has none, to show what then stands for the old
    // value.
    with_old->instantiated_fiab_data()->replaced_failure = old;
    const uint32_t replacement = study.expressions.true_node().index();

    TLM0_CONFIGURATION overload = configuration("s", CONFIG_KIND_OVERLOAD, {});
    overload.add_config_fiab(replaced_failure("o", "p1", replacement), study.names);
    EXPECT_EQ(overload.apply(env, false, 0), 0u);
    EXPECT_EQ(merged->instantiated_fiab_data()->replaced_failure, replacement);
    // The overload marks the data as modified, which the flag below does not do.
    EXPECT_EQ(merged->instantiated_fiab_data()->modified, 1);

    TLM0_CONFIGURATION flag = configuration("f", CONFIG_KIND_FLAG, {});
    flag.flag_object = study_sym("tree");
    flag.add_config_fiab(replaced_failure("o", "p2", replacement), study.names);
    flag.add_config_fiab(replaced_failure("o", "p3", replacement), study.names);
    // Data without a replacement, aimed at the failure the overload has already changed: the flag
    // must not touch it.
    TLM0_CONFIG_FIAB no_replacement(FILE_READ_ELT(0, 8));
    no_replacement.target.set(study_sym("o"), study_sym("p1"));
    flag.add_config_fiab(no_replacement, study.names);
    EXPECT_EQ(flag.apply(env, false, 0), 0u);

    const uint32_t condition = study.expressions.find_variable_access(study_sym("f"), study_sym("tree"));
    struct CASE {
        TLM1_VARIABLE* failure;
        uint32_t old_value;
    };
    // For p2, with no former replacement, the old value is the access to the failure itself, p2 OF
    // o. When the flag is false, the expression thus gives back the failure unchanged.
    for (const CASE& c :
         {CASE{without_old, study.expressions.find_variable_access(study_sym("p2"), study_sym("o"))},
          CASE{with_old, old}}) {
        // (old and not flag) or (new and flag)
        const TLM1_EXPRESSION_KEY& either = key(c.failure->instantiated_fiab_data()->replaced_failure);
        // The operand order is part of what is checked: the old branch comes first, and in each
        // branch the value precedes the condition.
        EXPECT_EQ(either.op, qop_boolean_or_id);
        EXPECT_EQ(key(either.w1).op, qop_boolean_and_id);
        EXPECT_EQ(key(either.w1).w1, c.old_value);
        EXPECT_EQ(key(key(either.w1).w2).op, qop_boolean_not_id);
        EXPECT_EQ(key(key(either.w1).w2).w1, condition);
        EXPECT_EQ(key(either.w2).op, qop_boolean_and_id);
        EXPECT_EQ(key(either.w2).w1, replacement);
        EXPECT_EQ(key(either.w2).w2, condition);
        EXPECT_EQ(c.failure->instantiated_fiab_data()->modified, 0);
    }
    EXPECT_EQ(merged->instantiated_fiab_data()->replaced_failure, replacement); // no replacement: no change
    EXPECT_EQ(messages(), "");
}

// Three configurations are written with two selections. One form writes them all in detail, the
// other only the flag, with its name and label.
TEST_F(Configurations, BothXmlForms)
{
    // The kind NONE is written as BASE. The second assignment has neither object nor value: the
    // OBJECT element is written empty, while VALUE is left out.
    TLM0_CONFIGURATION base =
        configuration("b", CONFIG_KIND_NONE, {{"o", "n", integer(5)}, {nullptr, "g", 0}});
    base.set_description(study_sym("the base"), study.names);
    base.add_config_fiab(replaced_failure("o", "p", study.expressions.true_node().index()), study.names);
    base.add_manual_rule(study_sym("r"), study.names);
    study.add_configuration(base);
    TLM0_CONFIGURATION flag = configuration("f", CONFIG_KIND_FLAG, {{"o", "n", integer(6)}});
    flag.set_description(study_sym("the flag"), study.names);
    study.add_configuration(flag);
    // Without a name, so the NAME element has to be absent and not empty.
    study.add_configuration(configuration(nullptr, CONFIG_KIND_VARIANT, {}));
    messages();

    struct CASE {
        uint32_t selection;
        std::string expected;
    };
    const std::string fiab = "<AFFECT_FIAB><OBJECT>o</OBJECT><FAILURE>p</FAILURE>";
    for (const CASE& c : {
             CASE{0xfd8, "<P><CONFIGURATION><NAME>b</NAME><TYPE>BASE</TYPE>"
                         "<AFFECTATION><OBJECT>o</OBJECT><VARIABLE>n</VARIABLE><VALUE>5</VALUE></AFFECTATION>"
                         "<AFFECTATION><OBJECT></OBJECT><VARIABLE>g</VARIABLE></AFFECTATION>"
                         "<LABEL>the base</LABEL>"},
             CASE{0x81, "<P><FLAG><NAME>f</NAME><LABEL>the flag</LABEL></FLAG></P>"},
         }) {
        // A parent of its own for each selection, so the two forms do not end up under the same
        // node.
        XML_NODE parent("P", nullptr);
        for (uint32_t i = 1; i <= study.configurations.nb_cur(); ++i)
            study.configurations.element(i)->write_xml(&parent, study.names, study.expressions, c.selection);
        const std::string written = xml(parent);
        // Only the start is compared. For 0xfd8 the rest is checked piece by piece below, but the
        // text for 0x81 runs to the closing P, so it also shows that the two other configurations
        // wrote nothing.
        EXPECT_EQ(written.substr(0, c.expected.size()), c.expected) << written;
        if (c.selection == 0x81)
            continue;
        EXPECT_NE(written.find(fiab), std::string::npos) << written;
        // In this form the flag counts as a configuration like the others, with its kind given in
        // TYPE.
        EXPECT_EQ(count_of(written, "<CONFIGURATION>"), 3u) << written;
        EXPECT_NE(written.find("<CONFIGURATION><NAME>f</NAME><TYPE>DRAPEAU</TYPE><AFFECTATION>"),
                  std::string::npos);
        EXPECT_NE(written.find("<CONFIGURATION><TYPE>VARIANTE</TYPE></CONFIGURATION>"), std::string::npos)
            << written;
        EXPECT_EQ(written.find("<NAME>r</NAME>"), std::string::npos); // manual rules are not written
    }
}

// Instantiation works on the assignments of the configuration and leaves the study's variables out
// of these checks. A check-only pass fills the design variable alone.
TEST_F(Configurations, InstantiationResolvesValuesSilentlyAndDesignVariablesAloneWhenCheckOnly)
{
    add_object("o");
    add_variable("o", "plain", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER);
    add_variable("o", "design", VARIABLE_CONSTANT, DOMAIN_INTEGER)->role = 2;
    add_object("OD_7", OBJECT_OF_ALGORITHM);
    add_variable("OD_7", "v", VARIABLE_ATTRIBUTE, DOMAIN_INTEGER);
    const uint32_t read = integer(9);

    for (const bool check_only : {false, true}) {
        TLM0_CONFIGURATION c = configuration(
            "c", CONFIG_KIND_BASE, {{"o", "plain", read}, {"o", "design", read}, {"o", "missing", read}});
        // The resolution is 5 while the value read is 9, so the results below tell which of the
        // two was used.
        for (uint32_t i = 1; i <= c.assignments.nb_cur(); ++i)
            c.assignments.element(i)->resolution = integer(5); // as the verification leaves it
        TLM0_INST_ENVIRONNEMENT inst(env, true);
        EXPECT_EQ(c.instantiate(inst, check_only), 0u);
        EXPECT_EQ(messages(), ""); // a target that does not resolve is silent here
        // In a check-only pass the plain variable keeps 0, while the design variable next to it
        // gets its value in both passes.
        EXPECT_EQ(c.assignments.element(1)->resolved_value, check_only ? 0u : integer(5)) << check_only;
        EXPECT_EQ(c.assignments.element(2)->resolved_value, integer(5)) << check_only;
        EXPECT_EQ(c.assignments.element(3)->resolved_value, 0u);
        EXPECT_EQ(c.assignments.element(2)->source_value, read); // what the XML form writes stays
        // The environment must come back without a current object, even though the last target was
        // not found.
        EXPECT_EQ(inst.current_object, nullptr);
    }

    // A deduced object is refused even here, under the context of the configuration.
    TLM0_CONFIGURATION deduced = configuration("d", CONFIG_KIND_OVERLOAD, {{"OD_7", "v", integer(1)}});
    TLM0_INST_ENVIRONNEMENT inst(env, false);
    // The result is not looked at: the refusal is judged by its message and by the value, which
    // stays at 0.
    deduced.instantiate(inst, false);
    const std::string m = messages();
    // The context names the file c.cfg and not the configuration d.
    EXPECT_NE(m.find("During the instanciation of the configuration c.cfg,"), std::string::npos) << m;
    EXPECT_NE(m.find("The variable v OF OD_7 cannot be modified"), std::string::npos) << m;
    EXPECT_EQ(deduced.assignments.element(1)->resolved_value, 0u);
}

// Each configuration holds one use of a model under a condition that is the constant false. Where
// constants are folded, the use disappears; elsewhere it stays.
TEST_F(Configurations, ReliabilityDataInstantiatedWithConstantsFoldedForFlagsAlone)
{
    add_object("o");
    add_failure("o", "p");
    struct CASE {
        uint8_t kind;
        bool check_only;
        uint32_t uses_left; // a condition folded to false removes every use
    };
    // The flag goes from 1 use to 0. The overload is instantiated too but keeps its use, and the
    // flag in a check-only pass keeps it because nothing is instantiated at all.
    for (const CASE& c : {
             CASE{CONFIG_KIND_FLAG, false, 0}, CASE{CONFIG_KIND_OVERLOAD, false, 1},
             CASE{CONFIG_KIND_FLAG, true, 1}, // not instantiated in a check-only pass
         }) {
        TLM0_CONFIGURATION configured = configuration("c", c.kind, {});
        TLM0_CONFIG_FIAB data(FILE_READ_ELT(study_sym("c.cfg"), 7));
        data.target.set(study_sym("o"), study_sym("p"));
        data.set_condition(study.expressions.false_node().index());
        data.add_model_use(data, FIAB_MODEL_FIGE);
        configured.add_config_fiab(data, study.names);
        // A copy made after the condition and the use were added, so the two entries differ only
        // in their target. That target has no failure behind it.
        TLM0_CONFIG_FIAB unknown(data);
        unknown.target.set(study_sym("o"), study_sym("nothing"));
        configured.add_config_fiab(unknown, study.names);

        TLM0_INST_ENVIRONNEMENT inst(env, false);
        EXPECT_EQ(configured.instantiate(inst, c.check_only), 0u);
        EXPECT_EQ(messages(), "");
        EXPECT_EQ(configured.fiab_assignments.element(1)->model_uses.nb_cur(), c.uses_left) << int(c.kind);
        // Its condition is false as well, but without a failure to attach to the data is not
        // instantiated, so its use stays even for a flag.
        EXPECT_EQ(configured.fiab_assignments.element(2)->model_uses.nb_cur(), 1u); // left alone
        // Checked for a flag and for an overload alike: whatever folding was asked for during the
        // call must not remain for the next user of the environment.
        EXPECT_EQ(inst.reduce, 0);
        EXPECT_EQ(inst.current_object, nullptr);
    }
}

} // namespace
