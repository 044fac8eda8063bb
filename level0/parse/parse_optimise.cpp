// The attribute optimiser of the parse context.
//
// An action is one consequent list of an interaction rule at one of its
// stages: the whole rule when it has a condition, each consequent of its THEN
// list otherwise.  Only attributes marked modified by verification create
// dependencies: an action depends on every action of its stage that writes
// an attribute it reads.  Four passes over one OPT_CONTEXT:
//   1. collect_actions: the actions with the attributes they read and write,
//      and their direct dependencies within their stage;
//   2. close_dependencies: each action's dependencies closed transitively,
//      an action met again on its own closure being on a cycle;
//   3. group_cycles: the cycle groups marked grouped;
//   4. rebuild_stages: each stage replaced by sub-stages taken level by
//      level, the level of an action being the size of its closure, so that
//      every action comes after those it depends on.  Actions on a cycle go
//      to a sub-stage of their own run until stable (number 0); the others
//      to sub-stages run once (number 1).
// A cycle group holds only the action itself: actions that depend on each
// other are not gathered into one group, they only share a level.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "level0/parse/parse_param.h"

void OPT_ATTR_TAB::link_action(uint32_t action, const DYNTAB<uint64_t>& reads, const DYNTAB<uint64_t>& writes)
{
    auto link = [this, action](const DYNTAB<uint64_t>& keys, DYNTAB<uint32_t> OPT_ATTR::*list) {
        for (uint32_t i = 1; i <= keys.nb(); ++i) {
            OPT_ATTR* attribute = find_key(keys.item(i));
            if (attribute == nullptr)
                continue;
            DYNTAB<uint32_t>& actions = attribute->*list;
            if (actions.nb() == 0 || actions.item(actions.nb()) != action)
                actions.add(action);
        }
    };
    link(reads, &OPT_ATTR::readers);
    link(writes, &OPT_ATTR::writers);
}

namespace {

struct OPT_ACTION {
    OPT_ACTION() {} // not an aggregate: the lists are built by their constructor

    DYNTAB<uint32_t> dependencies;  // direct, then closed by pass 2
    uint32_t rule = 0;              // the source rule, in the saved table
    uint32_t rule_number = 0;       // its rule in the live table, 0 while none
    uint32_t consequent_number = 0; // in the source's THEN list; 0 for a rule with a condition
    PARSE_CONSEQUENT consequent;    // that consequent
    uint32_t stage = 0;             // 0 once placed
    DYNTAB<uint32_t> cycle_group;
    uint8_t grouped = 0;
};

class OPT_CONTEXT {
public:
    explicit OPT_CONTEXT(PARSE_PARAM& context) : context_(context) {}

    bool collect_actions();
    bool close_dependencies();
    bool group_cycles();
    bool rebuild_stages();

private:
    // The sub-stage being filled while a saved stage is rebuilt.
    struct SUB_STAGE {
        uint32_t saved = 0;   // the saved stage
        std::string base;     // its first name and "_"
        uint32_t counter = 0; // suffix of the next sub-stage name
        uint32_t current = 0; // in the live stage table
        bool holds_actions = false;
        uint32_t merge = 0; // live rule that plain split actions may join, 0 none
    };

    // Appends the keys of the modified attributes that the compiled
    // expression reads.
    void collect_reads(uint32_t expression, DYNTAB<uint64_t>& keys) const;
    // Appends what an assignment or the solving of a system reads and writes.
    void collect_consequent(const PARSE_CONSEQUENT& consequent, DYNTAB<uint64_t>& reads,
                            DYNTAB<uint64_t>& writes) const;
    // The key of an attribute by its numbers; 0 when it is not modified or
    // the numbers name none.
    uint64_t attribute_key(uint32_t object_number, uint32_t attribute_number) const;
    // One action per stage of the saved rule, linked with what it reads and writes.
    void make_actions(uint32_t saved_rule, uint32_t rule_number, uint32_t consequent_number,
                      const PARSE_CONSEQUENT* consequent, const DYNTAB<uint64_t>& reads,
                      const DYNTAB<uint64_t>& writes);
    // The rule of one action of a rule without condition.
    PARSE_INTER_RULE make_split_rule(const OPT_ACTION& action);
    // A copy of the saved stage appended to the live stages, named by the
    // next counter value unless `own_names`; it becomes current.
    void open_sub_stage(SUB_STAGE& sub, bool own_names, int32_t number);
    // Puts the action in the current sub-stage, in a rule of its own unless
    // a plain one joins the merge candidate.
    void place(SUB_STAGE& sub, uint32_t action, bool plain);

    OPT_ACTION& action(uint32_t n) const { return *actions_.element(n); }

    BLOCTAB<OPT_ACTION> actions_{10};
    PARSE_PARAM& context_;
    OPT_ATTR_TAB attributes_;
};

uint64_t OPT_CONTEXT::attribute_key(uint32_t object_number, uint32_t attribute_number) const
{
    if (object_number < 1 || object_number > context_.objects.nb())
        return 0;
    const PARSE_OBJECT& object = context_.objects.item(object_number);
    if (attribute_number < 1 || attribute_number > object.attributes.nb())
        return 0;
    const TLM0_PARSE_ITEM& item = object.attributes.item(attribute_number);
    return item.modified != 0 ? OPT_ATTR_TAB::key(object.name, item.name) : 0;
}

void OPT_CONTEXT::collect_reads(uint32_t expression, DYNTAB<uint64_t>& keys) const
{
    // Operands name their instructions, which compilation puts before them:
    // following only smaller numbers walks the tree and cannot loop.
    const PARSE_TLM_EXPR_TAB& instructions = context_.expressions.instructions();
    std::vector<uint32_t> pending;
    if (expression >= 1 && expression <= instructions.count())
        pending.push_back(expression);
    while (!pending.empty()) {
        const uint32_t n = pending.back();
        pending.pop_back();
        const TLM_EXPR& instruction = instructions.at(n);
        for (unsigned slot = 1; slot <= instruction.slots(); ++slot) {
            const TLM_OPERAND& operand = slot == 1 ? instruction.op1 : instruction.op2;
            if (operand.kind == OPERAND_ATTRIBUTE) {
                const uint64_t key = attribute_key(operand.first(), operand.second());
                if (key != 0)
                    keys.add(key);
            } else if (operand.kind == OPERAND_EXPRESSION && operand.first() >= 1 && operand.first() < n) {
                pending.push_back(operand.first());
            }
        }
    }
}

void OPT_CONTEXT::collect_consequent(const PARSE_CONSEQUENT& consequent, DYNTAB<uint64_t>& reads,
                                     DYNTAB<uint64_t>& writes) const
{
    if (consequent.attribute != 0) {
        // The target by the numbers that verification resolved into its
        // affectation: the consequent may name it without its object.
        if (consequent.affectation >= 1 && consequent.affectation <= context_.affectations.nb()) {
            const PARSE_AFFECTATION& a = context_.affectations.item(consequent.affectation);
            const uint64_t key = attribute_key(a.object, a.attribute);
            if (key != 0)
                writes.add(key);
        }
        collect_reads(consequent.value, reads);
        return;
    }
    if (consequent.value < 1 || consequent.value > context_.systems.nb())
        return;
    const PARSE_LIST& equations = context_.systems.item(consequent.value).equations;
    for (uint32_t i = 1; i <= equations.nb(); ++i) {
        const uint32_t e = equations.item(i);
        if (e < 1 || e > context_.equations.nb())
            continue;
        const PARSE_EQUATION& equation = context_.equations.item(e);
        if (equation.condition != 0)
            collect_reads(equation.condition, reads);
        if (equation.rhs != 0)
            collect_reads(equation.rhs, reads);
        for (uint32_t k = 1; k <= equation.terms.nb(); ++k) {
            const PARSE_TERM& term = equation.terms.item(k);
            collect_reads(term.coefficient, reads);
            const uint64_t key = attribute_key(term.object_number, term.attribute_number);
            if (key != 0)
                writes.add(key);
        }
    }
}

void OPT_CONTEXT::make_actions(uint32_t saved_rule, uint32_t rule_number, uint32_t consequent_number,
                               const PARSE_CONSEQUENT* consequent, const DYNTAB<uint64_t>& reads,
                               const DYNTAB<uint64_t>& writes)
{
    const PARSE_LIST& stages = context_.saved_interaction_rules.item(saved_rule).stages;
    for (uint32_t s = 1; s <= stages.nb(); ++s) {
        OPT_ACTION& a = *actions_.new_element();
        a.rule = saved_rule;
        a.rule_number = rule_number;
        a.consequent_number = consequent_number;
        if (consequent != nullptr)
            a.consequent = *consequent;
        a.stage = stages.item(s);
        attributes_.link_action(actions_.nb_cur(), reads, writes);
    }
}

bool OPT_CONTEXT::collect_actions()
{
    for (uint32_t o = 1; o <= context_.objects.nb(); ++o) {
        const PARSE_OBJECT& object = context_.objects.item(o);
        for (uint32_t i = 1; i <= object.attributes.nb(); ++i) {
            const TLM0_PARSE_ITEM& item = object.attributes.item(i);
            if (item.modified != 0 && attributes_.find(object.name, item.name) == nullptr)
                attributes_.add(object.name, item.name);
        }
    }

    context_.interaction_rules.clear();
    DYNTAB<uint64_t> reads;
    DYNTAB<uint64_t> writes;
    for (uint32_t r = 1; r <= context_.saved_interaction_rules.nb(); ++r) {
        const PARSE_INTER_RULE& rule = context_.saved_interaction_rules.item(r);
        reads.set_nb(0);
        writes.set_nb(0);
        if (rule.condition != 0) {
            PARSE_INTER_RULE copy = rule;
            copy.stages.clear();
            const uint32_t number = context_.interaction_rules.add(copy);
            collect_reads(rule.condition, reads);
            for (uint32_t i = 1; i <= rule.then_actions.nb(); ++i)
                collect_consequent(rule.then_actions.item(i), reads, writes);
            for (uint32_t i = 1; i <= rule.else_actions.nb(); ++i)
                collect_consequent(rule.else_actions.item(i), reads, writes);
            make_actions(r, number, 0, nullptr, reads, writes);
            continue;
        }
        for (uint32_t i = 1; i <= rule.then_actions.nb(); ++i) {
            reads.set_nb(0);
            writes.set_nb(0);
            collect_consequent(rule.then_actions.item(i), reads, writes);
            make_actions(r, 0, i, &rule.then_actions.item(i), reads, writes);
        }
    }

    // Every {reader, writer} pair of an attribute within one stage, each
    // once: sorted, so that a reader's direct dependencies are found without
    // searching its list (their order does not matter to the closure).
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (uint32_t n = 1; n <= attributes_.nb_cur(); ++n) {
        const OPT_ATTR& attribute = *attributes_.element(n);
        for (uint32_t i = 1; i <= attribute.readers.nb(); ++i) {
            const uint32_t r = attribute.readers.item(i);
            for (uint32_t k = 1; k <= attribute.writers.nb(); ++k) {
                const uint32_t w = attribute.writers.item(k);
                if (action(w).stage == action(r).stage)
                    pairs.emplace_back(r, w);
            }
        }
    }
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    for (const auto& [r, w] : pairs)
        action(r).dependencies.add(w);
    return true;
}

bool OPT_CONTEXT::close_dependencies()
{
    // 0 unmarked; 1 reached, its dependencies still to follow; 2 done.  An
    // action numbered below the one being closed holds its closure already:
    // what it depends on is marked done without being followed.
    const uint32_t count = actions_.nb_cur();
    std::vector<uint8_t> mark(count + 1, 0);
    std::vector<uint32_t> marked;
    std::vector<uint32_t> to_follow;
    for (uint32_t i = 1; i <= count; ++i) {
        OPT_ACTION& a = action(i);
        marked.clear();
        to_follow.clear();
        for (uint32_t k = 1; k <= a.dependencies.nb(); ++k) {
            const uint32_t d = a.dependencies.item(k);
            if (mark[d] == 0) {
                mark[d] = 1;
                marked.push_back(d);
                to_follow.push_back(d);
            }
        }
        if (mark[i] != 0) {
            a.cycle_group.add(i);
            a.grouped = 0;
        }
        while (!to_follow.empty()) {
            const uint32_t u = to_follow.back();
            to_follow.pop_back();
            mark[u] = 2;
            const DYNTAB<uint32_t>& next = action(u).dependencies;
            for (uint32_t k = 1; k <= next.nb(); ++k) {
                const uint32_t d = next.item(k);
                if (mark[d] != 0)
                    continue;
                marked.push_back(d);
                if (u < i) {
                    mark[d] = 2;
                } else {
                    mark[d] = 1;
                    to_follow.push_back(d);
                }
                if (d == i) {
                    a.cycle_group.add(i);
                    a.grouped = 0;
                }
            }
        }
        std::sort(marked.begin(), marked.end());
        a.dependencies.set_nb(0);
        for (const uint32_t d : marked) {
            a.dependencies.add(d);
            mark[d] = 0;
        }
    }
    return true;
}

bool OPT_CONTEXT::group_cycles()
{
    for (uint32_t i = 1; i <= actions_.nb_cur(); ++i) {
        OPT_ACTION& a = action(i);
        if (a.cycle_group.nb() == 0 || a.grouped != 0)
            continue;
        for (uint32_t k = 1; k <= a.cycle_group.nb(); ++k) {
            const uint32_t m = a.cycle_group.item(k);
            if (m == i)
                continue;
            const DYNTAB<uint32_t>& other = action(m).cycle_group;
            for (uint32_t j = 1; j <= other.nb(); ++j)
                if (other.item(j) == i && a.cycle_group.index_of(i) == 0)
                    a.cycle_group.add(i);
        }
        for (uint32_t k = 1; k <= a.cycle_group.nb(); ++k) {
            const uint32_t m = a.cycle_group.item(k);
            action(m).grouped = 1;
            if (m != i)
                action(m).cycle_group = a.cycle_group;
        }
    }
    return true;
}

PARSE_INTER_RULE OPT_CONTEXT::make_split_rule(const OPT_ACTION& a)
{
    const PARSE_INTER_RULE& source = context_.saved_interaction_rules.item(a.rule);
    PARSE_INTER_RULE rule;
    if (a.consequent_number < 2) {
        rule.name = source.name;
    } else {
        std::string name = context_.symbols.text(source.name);
        name += '_';
        name += std::to_string(a.consequent_number);
        if (name.size() > 999)
            name.resize(999);
        rule.name = context_.symbols.intern(name.c_str());
    }
    rule.object = source.object;
    rule.group_set = source.group_set;
    rule.then_actions.add(a.consequent);
    return rule;
}

void OPT_CONTEXT::open_sub_stage(SUB_STAGE& sub, bool own_names, int32_t number)
{
    PARSE_STAGE copy = context_.saved_stages.item(sub.saved);
    copy.inter_rules.clear();
    copy.number = number;
    if (!own_names) {
        const std::string name = sub.base + std::to_string(sub.counter++);
        const uint32_t symbol = context_.symbols.intern(name.c_str());
        if (copy.names.nb() == 0)
            copy.names.add(symbol);
        else
            copy.names.item(1) = symbol;
    }
    sub.current = context_.stages.add(copy);
    sub.holds_actions = false;
}

void OPT_CONTEXT::place(SUB_STAGE& sub, uint32_t n, bool plain)
{
    OPT_ACTION& a = action(n);
    a.stage = 0;
    if (plain && a.rule_number == 0 && sub.merge != 0) {
        PARSE_INTER_RULE& merge = context_.interaction_rules.item(sub.merge);
        if (merge.group_set == context_.saved_interaction_rules.item(a.rule).group_set) {
            merge.then_actions.add(a.consequent);
            return;
        }
    }
    if (a.rule_number == 0)
        a.rule_number = context_.interaction_rules.add(make_split_rule(a));
    context_.interaction_rules.item(a.rule_number).stages.add(sub.current);
    context_.stages.item(sub.current).inter_rules.add(a.rule_number);
    if (plain)
        sub.merge = a.consequent_number != 0 ? a.rule_number : 0;
}

bool OPT_CONTEXT::rebuild_stages()
{
    context_.stages.clear();
    for (uint32_t r = 1; r <= context_.interaction_rules.nb(); ++r)
        context_.interaction_rules.item(r).stages.clear();

    // The actions of each saved stage, in number order.
    const uint32_t nb_stages = context_.saved_stages.nb();
    std::vector<std::vector<uint32_t>> members(nb_stages + 1);
    for (uint32_t n = 1; n <= actions_.nb_cur(); ++n) {
        const uint32_t s = action(n).stage;
        if (s >= 1 && s <= nb_stages)
            members[s].push_back(n);
    }

    std::vector<uint32_t> cyclic;
    std::vector<uint32_t> plain;
    for (uint32_t k = 1; k <= nb_stages; ++k) {
        SUB_STAGE sub;
        sub.saved = k;
        const PARSE_LIST& names = context_.saved_stages.item(k).names;
        sub.base = std::string(context_.symbols.text(names.nb() != 0 ? names.item(1) : 0)) + "_";
        open_sub_stage(sub, true, 1);

        // A level is a closure size; the levels are taken in increasing
        // order, each action at the level of its own closure.
        std::vector<uint32_t>& stage = members[k];
        std::stable_sort(stage.begin(), stage.end(), [this](uint32_t x, uint32_t y) {
            return action(x).dependencies.nb() < action(y).dependencies.nb();
        });
        for (size_t first = 0; first < stage.size();) {
            const uint32_t level = action(stage[first]).dependencies.nb();
            size_t last = first;
            cyclic.clear();
            plain.clear();
            for (; last < stage.size() && action(stage[last]).dependencies.nb() == level; ++last) {
                OPT_ACTION& a = action(stage[last]);
                (a.cycle_group.nb() != 0 ? cyclic : plain).push_back(stage[last]);
                a.dependencies.clear();
            }
            const bool further_level = last < stage.size();
            first = last;
            if (!cyclic.empty()) {
                if (sub.holds_actions)
                    open_sub_stage(sub, false, 0);
                context_.stages.item(sub.current).number = 0;
                for (const uint32_t n : cyclic)
                    place(sub, n, false);
                sub.holds_actions = true;
                if (!plain.empty() || further_level) {
                    open_sub_stage(sub, false, 1);
                    sub.merge = 0;
                }
            }
            for (const uint32_t n : plain)
                place(sub, n, true);
            if (!plain.empty())
                sub.holds_actions = true;
        }
    }
    return true;
}

} // namespace

bool PARSE_PARAM::optimise_attributes(bool apply)
{
    if (!apply) {
        if (saved_interaction_rules.nb() != 0) {
            interaction_rules = saved_interaction_rules;
            stages = saved_stages;
            saved_interaction_rules.clear();
            saved_stages.clear();
        }
        return true;
    }
    if (saved_interaction_rules.nb() != 0)
        return true;
    saved_interaction_rules = interaction_rules;
    saved_stages = stages;
    OPT_CONTEXT optimiser(*this);
    return optimiser.collect_actions() && optimiser.close_dependencies() && optimiser.group_cycles() &&
           optimiser.rebuild_stages();
}
