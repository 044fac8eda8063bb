// Loading a compiled rules file into TLM_RUNTIME_MODEL, the checks that make
// a damaged file a refused file, the selection of a sub-model by groups, and
// the lookups over the model.
#include "level0/engine/tlm_model.h"

#include <algorithm>
#include <cstring>

#include "level0/engine/l0_services.h"
#include "level0/engine/section_reader.h"
#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_law.h"
#include "level0/engine/tlm_matrix.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_names.h"

namespace {

// Fills a runtime model from a compiled rules file or from the compiler's tables in memory,
// validates it, and prepares it for a run. Both loaders end in check_model(), and a failure there
// or while reading empties the model and keeps a reason. References between tables are numbers
// starting at 1, and 0 usually means none. After a load, choosing groups builds the lists of
// active rules and stages, which point into the rule tables. The equation code at the end turns
// the active equations of a system into a matrix and writes the solution back as attribute values.
bool valid_domain(int32_t d)
{
    return d == DOMAIN_BOOLEAN || d == DOMAIN_INTEGER || d == DOMAIN_REAL || d == DOMAIN_ENUMERATED;
}

// Domain in which a slot of an instruction is read (and printed).
int32_t slot_domain(const TLM_EXPR& e, unsigned slot)
{
    // The second slot of a three-operand instruction is read in the domain of the result; the
    // other cases use the operand domain.
    if (slot == 1 && e.operand_count() == 3)
        return e.result_nature();
    return e.operand_nature();
}

} // namespace

// Both expression tables receive the addresses of this model's own objects and names, which is why
// attribute references can be resolved only once those members are filled.
TLM_RUNTIME_MODEL::TLM_RUNTIME_MODEL() : loaded(&objects, &names), expressions(&objects, &names) {}

TLM_RUNTIME_MODEL::~TLM_RUNTIME_MODEL() { clear(); }

void TLM_RUNTIME_MODEL::clear()
{
    // failure_ is left alone here: load() and load_from_tables() reset it themselves, and fail()
    // sets it after clearing.
    names.clear(false);
    object_index_.clear();
    indexed_objects_ = 0;
    loaded.clear();
    expressions.clear();
    affectations.clear();
    objects.clear();
    group_sets.clear();
    groups.clear();
    group_set_count = 0;
    occur_rules.clear();
    inter_rules.clear();
    equations.systems.clear();
    equations.equations.clear();
    stages.clear();
    initialised = false;
    initial_values.reset();
    writer_index_wanted = false;
    settings[0] = settings[1] = 0;
    law_mask = 0;
    // These pointers refer to occur_rules, emptied above, so they must go with it; the same holds
    // for run_stages and inter_rules.
    selected_occur_rules.clear();
    // The serial is incremented, not reset, so that a selection made before the clear does not
    // share its number with a later one.
    ++selection_serial;
    parameters_in_place = false;
    run_stages.clear();
    rule_turn_limit = TLM_DEFAULT_RULE_TURNS;
    writer_index.clear();
    step_entry_values.reset();
    step_previous_values.reset();
}

bool TLM_RUNTIME_MODEL::fail(const char* why)
{
    // The tables are emptied before the reason is stored, so a refused model is left empty but can
    // still say why. Returning false lets callers write "return fail(...)".
    clear();
    failure_ = why;
    return false;
}

bool TLM_RUNTIME_MODEL::load(TLM_SECTION_FILE& file)
{
    // Sections are read in order of need rather than by number: group sets come before groups,
    // whose flag arrays are sized by the set count. References between tables wait for
    // check_model(), when every table is present.
    failure_.clear();
    if (!file.read_header())
        return fail("header");

    { // 13: the name table.
        const TLM_SECTION s = file.section(SECTION_NAMES);
        if (!file.seek_section(SECTION_NAMES) || !names.read(file.stream()))
            return fail("name table");
        // The name table reads the stream directly, without a SECTION_READER, so its end is
        // compared with the end of the section afterwards.
        if (static_cast<std::streamoff>(file.stream().tell_read()) > s.start + s.length)
            return fail("name table overruns its section");
    }
    { // 1: the instructions.
        SECTION_READER r(file, SECTION_INSTRUCTIONS);
        if (!r.ok() || !loaded.read(r.stream(), r.left()))
            return fail("instruction table");
    }
    { // 3: the affectations, 16 bytes each.
        SECTION_READER r(file, SECTION_AFFECTATIONS);
        uint32_t n = 0;
        // The second argument of count() is the size of the smallest record. The result is tested
        // before assign() allocates the table from that number.
        if (!r.count(n, 16))
            return fail("affectation count");
        affectations.assign(n, TLM_AFFECTATION());
        for (TLM_AFFECTATION& a : affectations) {
            uint8_t skip;
            r.byte(a.kind);
            // Three bytes after the kind are read and dropped: 1 + 3 + 3 * 4 gives the 16 bytes of
            // a record.
            r.byte(skip), r.byte(skip), r.byte(skip);
            r.u32(a.object), r.u32(a.attribute), r.u32(a.value);
        }
        if (!r.ok())
            return fail("affectations");
    }
    { // 6: the objects.
        SECTION_READER r(file, SECTION_OBJECTS);
        uint32_t n = 0;
        if (!r.count(n, 20))
            return fail("object count");
        objects.assign(n, TLM_OBJECT());
        for (TLM_OBJECT& o : objects) {
            r.u32(o.name), r.u32(o.type), r.u32(o.description);
            // The attributes are read from the raw stream with the bytes that remain, so the
            // reader's state is tested first; a failed read of the three words must not go on into
            // them.
            if (!r.ok() || !o.attributes.read(r.stream(), r.left()))
                return fail("attributes");
            // The owner is not taken from the attribute record: it is the name of the object being
            // read.
            for (TLM_ATTRIBUTE& a : o.attributes)
                a.owner = o.name;
            uint32_t ni = 0;
            if (!r.count(ni, 8))
                return fail("interface count");
            o.interfaces.assign(ni, TLM_INTERFACE());
            for (TLM_INTERFACE& i : o.interfaces)
                r.u32(i.name), r.list(i.objects);
            if (!r.ok())
                return fail("objects");
        }
    }
    { // 11: the group sets, before the groups.
        SECTION_READER r(file, SECTION_GROUP_SETS);
        uint32_t n = 0;
        if (!r.count(n, 4))
            return fail("group set count");
        group_sets.assign(n, {});
        for (auto& s : group_sets)
            r.list(s);
        if (!r.ok())
            return fail("group sets");
        // Stored before the groups are read, because it fixes the length of every group's flag
        // array.
        group_set_count = n;
    }
    { // 10: the groups.
        SECTION_READER r(file, SECTION_GROUPS);
        uint32_t n = 0;
        if (!r.count(n, 12))
            return fail("group count");
        groups.assign(n, TLM_GROUP());
        std::vector<uint32_t> sets;
        for (TLM_GROUP& g : groups) {
            r.u32(g.name), r.u32(g.label), r.list(sets);
            if (!r.ok())
                return fail("groups");
            // The file lists set numbers, while the model keeps one flag per set. With three sets,
            // the list 1, 3 becomes the flags 1, 0, 1.
            g.sets.assign(group_set_count, 0);
            for (uint32_t s : sets) {
                // Tested here and not in check_model(), because the number is used at once as an
                // index for writing.
                if (s < 1 || s > group_set_count)
                    return fail("group lists an unknown group set");
                g.sets[s - 1] = 1;
            }
        }
    }
    { // 8: the interaction rules.
        SECTION_READER r(file, SECTION_INTER_RULES);
        uint32_t n = 0;
        // 28 bytes is a rule with both lists empty: five words and two list counts of four bytes
        // each.
        if (!r.count(n, 28))
            return fail("interaction rule count");
        inter_rules.assign(n, TLM_INTER_RULE());
        uint32_t number = 0;
        for (TLM_INTER_RULE& rule : inter_rules) {
            r.u32(rule.name), r.u32(rule.object), r.u32(rule.label), r.u32(rule.group_set),
                r.u32(rule.condition);
            r.list(rule.then_list), r.list(rule.else_list);
            // The number is the rule's position starting at 1, the same numbering that stages use
            // to refer to interaction rules.
            rule.number = ++number;
        }
        if (!r.ok())
            return fail("interaction rules");
    }
    { // 9: the occurrence rules with their transitions.
        SECTION_READER r(file, SECTION_OCCUR_RULES);
        uint32_t n = 0;
        // Again 28 bytes at least: six words including the law, then the transition count.
        if (!r.count(n, 28))
            return fail("occurrence rule count");
        occur_rules.assign(n, TLM_OCCUR_RULE());
        uint32_t number = 0;
        for (TLM_OCCUR_RULE& rule : occur_rules) {
            r.u32(rule.name), r.u32(rule.object), r.u32(rule.label), r.u32(rule.group_set),
                r.u32(rule.condition);
            r.u32(rule.law);
            uint32_t nt = 0;
            // A transition takes at least 20 bytes: three words and two list counts.
            if (!r.count(nt, 20))
                return fail("transition count");
            rule.transitions.assign(nt, TLM_TRANSITION());
            for (TLM_TRANSITION& t : rule.transitions) {
                uint32_t kind = 0;
                r.u32(t.name), r.u32(t.label), r.u32(kind), r.list(t.parameters), r.list(t.affectations);
                t.kind = static_cast<TRANSITION_KIND>(kind); // kept as the file gives it
            }
            rule.number = ++number;
            if (!r.ok())
                return fail("occurrence rules");
        }
    }
    { // 2: the equation systems, then the equations.
        SECTION_READER r(file, SECTION_EQUATIONS);
        uint32_t n = 0;
        if (!r.count(n, 12))
            return fail("system count");
        equations.systems.assign(n, TLM_SYSTEM());
        for (TLM_SYSTEM& s : equations.systems)
            r.u32(s.name), r.u32(s.label), r.list(s.equations);
        // The same section continues with the equations, and n is reused for their count. Systems
        // come first, so the equation numbers they hold cannot be checked until later.
        if (!r.count(n, 28))
            return fail("equation count");
        equations.equations.assign(n, TLM_EQUATION());
        for (TLM_EQUATION& e : equations.equations) {
            uint32_t kind = 0;
            r.u32(e.name), r.u32(e.object), r.u32(e.label), r.u32(kind), r.u32(e.condition), r.u32(e.right);
            e.kind = static_cast<EQUATION_KIND>(kind); // kept as the file gives it
            uint32_t nt = 0;
            if (!r.count(nt, 12))
                return fail("term count");
            e.terms.assign(nt, TLM_TERM());
            for (TLM_TERM& t : e.terms)
                r.u32(t.object), r.u32(t.attribute), r.u32(t.coefficient);
            if (!r.ok())
                return fail("equations");
        }
    }
    { // 7: the stages.
        SECTION_READER r(file, SECTION_STAGES);
        uint32_t n = 0;
        if (!r.count(n, 20))
            return fail("stage count");
        stages.assign(n, TLM_MODEL_STAGE());
        for (TLM_MODEL_STAGE& s : stages)
            r.u32(s.condition), r.u32(s.turn_limit), r.u32(s.label), r.list(s.names), r.list(s.rules);
        if (!r.ok())
            return fail("stages");
    }
    // The tables are complete from here on, so numbers pointing in either direction between them
    // can be checked.
    return check_model(true);
}

// Every number that refers to another table must be in range; the targets of
// assignments and equation unknowns must be variable attributes.
bool TLM_RUNTIME_MODEL::check_model(bool with_systems)
{
    const uint32_t pool = names.pool_size();
    // Accepts 0 as no name and 1 as the start of a non-empty pool. With the pool AB, NUL, CD, NUL,
    // symbol 4 passes because position 3 is a NUL and position 4 is C, while 5 fails since it lies
    // inside CD. The bound is tested first, as the reads that follow are unchecked.
    auto symbol = [&](uint32_t s) {
        if (s == 0 || (s == 1 && pool > 0))
            return true;
        // A symbol starts a text: the byte before it ends the previous text.
        return s <= pool && names.text_unchecked(s - 1)[0] == '\0' && names.text_unchecked(s)[0] != '\0';
    };
    auto symbols = [&](const std::vector<uint32_t>& list) {
        return std::all_of(list.begin(), list.end(), symbol);
    };
    const uint32_t n_instr = loaded.count();
    // Expression 0 is accepted and means that there is none, as for a rule without a condition;
    // in_range() below refuses 0 and serves references that must exist.
    auto expression = [&](uint32_t e) { return e <= n_instr; };
    auto in_range = [](uint32_t v, size_t n) { return v >= 1 && v <= n; };
    auto all_in_range = [&](const std::vector<uint32_t>& list, size_t n) {
        return std::all_of(list.begin(), list.end(), [&](uint32_t v) { return in_range(v, n); });
    };
    // The lookup goes through the loaded objects, and a target must both exist and be marked
    // variable, since it will be written at run time.
    auto variable_target = [&](uint32_t object, uint32_t attribute) {
        const TLM_ATTRIBUTE* a = loaded.attribute(object, attribute);
        return a != nullptr && a->variable;
    };

    // Instructions: file kinds 1 to 3, earlier references only (the walks
    // over a table keep their own stacks, so any depth is accepted), and a
    // bounded number of instructions that one evaluation visits (in a
    // tree it is at most the table's size; a table whose instructions use
    // one sub-expression several times could take exponential time).
    const uint64_t max_visits = static_cast<uint64_t>(n_instr) + 65536;
    // visits[i] is the cost of evaluating instruction i: one, plus the cost of each sub-expression
    // every time it is used. If each of 17 instructions after the first used its predecessor
    // twice, the costs would run 1, 3, 7 and so on, doubling at each step until they passed the
    // limit.
    std::vector<uint64_t> visits(n_instr + 1, 0);
    for (uint32_t i = 1; i <= n_instr; ++i) {
        const TLM_EXPR& e = loaded.at(i);
        uint64_t v = 1;
        const TLM_OPERAND* ops[2] = {&e.op1, &e.op2};
        for (unsigned k = 0; k < e.slots(); ++k) {
            const TLM_OPERAND& op = *ops[k];
            switch (op.kind) {
            case OPERAND_CONSTANT:
                // From DOMAIN_OBJECT upwards a constant holds a symbol instead of a number or a
                // truth value, so it must name a text in the pool.
                if (slot_domain(e, k) >= DOMAIN_OBJECT && !symbol(op.symbol))
                    return fail("instruction holds an unknown symbol");
                break;
            case OPERAND_ATTRIBUTE:
                if (loaded.attribute(op.first(), op.second()) == nullptr)
                    return fail("instruction reads an unknown attribute");
                break;
            case OPERAND_EXPRESSION:
                // Allowing only earlier instructions rules out cycles and also guarantees that
                // visits[] is already computed for the operand. The test must stay ahead of the
                // array access below.
                if (op.first() < 1 || op.first() >= i)
                    return fail("instruction refers to a later instruction");
                v += visits[op.first()];
                break;
            default:
                return fail("instruction operand of a kind a file cannot hold");
            }
        }
        // Each stored cost is at most max_visits, so adding the costs of two operands cannot
        // overflow 64 bits.
        if (v > max_visits) {
            l0_report(msg::TLMSEQ_error_rir_visit_limit, i, static_cast<unsigned long long>(max_visits));
            return fail("expression uses its sub-expressions too many times");
        }
        visits[i] = v;
    }

    for (const TLM_AFFECTATION& a : affectations) {
        if (a.kind == AFFECTATION_ASSIGNMENT) {
            // An assignment needs a real expression, so 0 is refused here, unlike for conditions.
            if (!in_range(a.value, n_instr) || !variable_target(a.object, a.attribute))
                return fail("assignment to something other than a variable attribute");
        } else if (a.kind == AFFECTATION_SOLVE_SYSTEM) {
            // When the tables come from memory the systems are not copied, so every number would
            // look out of range and the test is skipped.
            if (with_systems && !in_range(a.value, equations.systems.size()))
                return fail("resolution of an unknown system");
        } else {
            return fail("affectation of an unknown kind");
        }
    }

    for (const TLM_OBJECT& o : objects) {
        if (!symbol(o.name) || !symbol(o.type) || !symbol(o.description))
            return fail("object names");
        for (const TLM_ATTRIBUTE& a : o.attributes) {
            if (!valid_domain(a.domain))
                return fail("attribute domain");
            if (!symbol(a.name) || !symbol(a.label) || !symbols(a.values) || !expression(a.initial))
                return fail("attribute");
        }
        for (const TLM_INTERFACE& i : o.interfaces) {
            if (!symbol(i.name))
                return fail("interface name");
            // Object number 0 passes; only numbers beyond the table are refused.
            for (uint32_t n : i.objects)
                if (n > objects.size())
                    return fail("interface names an unknown object");
        }
    }

    for (const auto& set : group_sets)
        if (!all_in_range(set, groups.size()))
            return fail("group set lists an unknown group");
    for (const TLM_GROUP& g : groups)
        if (!symbol(g.name) || !symbol(g.label))
            return fail("group names");

    const size_t n_aff = affectations.size();
    // The five words shared by both kinds of rule. Group set 0 is allowed and means that the rule
    // belongs to no set, which select_rules() treats as selected at all times.
    auto rule_words = [&](uint32_t name, uint32_t object, uint32_t label, uint32_t set, uint32_t condition) {
        return symbol(name) && symbol(object) && symbol(label) && set <= group_sets.size() &&
               expression(condition);
    };
    for (const TLM_INTER_RULE& r : inter_rules)
        if (!rule_words(r.name, r.object, r.label, r.group_set, r.condition) ||
            !all_in_range(r.then_list, n_aff) || !all_in_range(r.else_list, n_aff))
            return fail("interaction rule");
    for (const TLM_OCCUR_RULE& r : occur_rules) {
        // The law must be a row of the law table, so that later lookups by this code stay in
        // range.
        if (!rule_words(r.name, r.object, r.label, r.group_set, r.condition) || r.law >= TLM_LAW_COUNT)
            return fail("occurrence rule");
        for (const TLM_TRANSITION& t : r.transitions) {
            if (!symbol(t.name) || !symbol(t.label) || !all_in_range(t.affectations, n_aff))
                return fail("transition");
            for (uint32_t p : t.parameters)
                if (!expression(p))
                    return fail("transition parameter");
        }
    }

    for (const TLM_SYSTEM& s : equations.systems)
        if (!symbol(s.name) || !symbol(s.label) || !all_in_range(s.equations, equations.equations.size()))
            return fail("equation system");
    for (const TLM_EQUATION& e : equations.equations) {
        if (!symbol(e.name) || !symbol(e.object) || !symbol(e.label) || !expression(e.condition) ||
            !expression(e.right))
            return fail("equation");
        // An unknown receives the solution of its system through set_value(), so it must meet the
        // same condition as the target of an assignment.
        for (const TLM_TERM& t : e.terms)
            if (!expression(t.coefficient) || !variable_target(t.object, t.attribute))
                return fail("equation unknown that is not a variable attribute");
    }

    for (const TLM_MODEL_STAGE& s : stages)
        if (!expression(s.condition) || !symbol(s.label) || !symbols(s.names) ||
            !all_in_range(s.rules, inter_rules.size()))
            return fail("stage");
    return true;
}

bool TLM_RUNTIME_MODEL::load_from_tables(const TLM_COMPILED_TABLES& t)
{
    clear();
    failure_.clear();
    // The names are copied first because the instructions, objects and rules that follow refer to
    // them by symbol.
    names = *t.names;
    // Instructions are added in table order, since expression numbers in rules, attributes and
    // equations are positions in this table.
    for (const TLM_EXPR& e : t.instructions.instructions())
        loaded.add(e);
    affectations.assign(t.affectations.begin(), t.affectations.end());
    for (const TLM_COMPILED_OBJECT& co : t.objects) {
        TLM_OBJECT o;
        o.name = co.name;
        o.type = co.type;
        o.description = co.description;
        for (const TLM_COMPILED_ATTRIBUTE& ca : co.attributes) {
            TLM_ATTRIBUTE a;
            a.name = ca.name;
            a.owner = co.name;
            a.label = ca.label;
            a.domain = static_cast<int32_t>(ca.domain);
            a.kind = ca.kind;
            a.initial = ca.initial;
            a.reinitialised = ca.reinitialised;
            a.variable = ca.variable;
            // The list of values is copied for enumerated attributes only; for other domains it
            // stays empty.
            if (a.domain == DOMAIN_ENUMERATED)
                a.values = ca.values;
            o.attributes.push_back(a);
        }
        objects.push_back(std::move(o));
    }
    group_sets.assign(t.group_sets.begin(), t.group_sets.end());
    group_set_count = static_cast<uint32_t>(group_sets.size());
    for (const TLM_COMPILED_GROUP& cg : t.groups) {
        TLM_GROUP g;
        g.name = cg.name;
        g.label = cg.label;
        g.sets.assign(group_set_count, 0);
        // Set numbers out of range are passed over here, whereas load() refuses the whole file for
        // them.
        for (uint32_t s : cg.sets)
            if (s >= 1 && s <= group_set_count)
                g.sets[s - 1] = 1;
        groups.push_back(g);
    }
    // The initialiser is positional, so its order must follow the members of TLM_MODEL_STAGE; the
    // transitions below are built the same way.
    for (const TLM_COMPILED_STAGE& cs : t.stages)
        stages.push_back({cs.names, cs.condition, cs.turn_limit, cs.label, cs.rules});
    uint32_t number = 0;
    for (const TLM_COMPILED_INTER_RULE& cr : t.inter_rules) {
        TLM_INTER_RULE r;
        r.name = cr.name, r.object = cr.object, r.label = cr.label, r.group_set = cr.group_set;
        r.condition = cr.condition, r.number = ++number;
        r.then_list = cr.then_list, r.else_list = cr.else_list;
        inter_rules.push_back(r);
    }
    number = 0;
    for (const TLM_COMPILED_OCCUR_RULE& cr : t.occur_rules) {
        TLM_OCCUR_RULE r;
        r.name = cr.name, r.object = cr.object, r.label = cr.label, r.group_set = cr.group_set;
        r.condition = cr.condition, r.law = cr.law, r.number = ++number;
        for (const TLM_COMPILED_TRANSITION& ct : cr.transitions)
            r.transitions.push_back({ct.name, ct.label, ct.kind, ct.parameters, ct.affectations});
        occur_rules.push_back(r);
    }
    // The same checks as a loaded file, except the system numbers: systems
    // are not copied, and solving a missing system fails at run time.
    return check_model(false);
}

// ------------------------------------------------------------- groups

bool TLM_RUNTIME_MODEL::select_groups(const std::vector<std::string>& list, bool flag)
{
    std::vector<uint8_t> selection(group_set_count, 0);
    // An empty list means every group set, not none.
    if (list.empty()) {
        std::fill(selection.begin(), selection.end(), 1);
    } else {
        for (const std::string& name : list) {
            const uint32_t symbol = names.find(name.c_str());
            TLM_GROUP* g = symbol != 0 ? find_group(symbol) : nullptr;
            if (g == nullptr) {
                // The result of l0_report() decides: true abandons the selection and leaves the
                // previous one in place, false skips the name. If every name is skipped, only
                // rules without a group set remain selected.
                if (l0_report(msg::TLM_unknown_group, name.c_str()))
                    return false;
                continue;
            }
            for (uint32_t s = 0; s < group_set_count; ++s)
                if (g->sets[s])
                    selection[s] = 1;
        }
    }
    return select_rules(selection, flag);
}

bool TLM_RUNTIME_MODEL::select_rules(const std::vector<uint8_t>& selection, bool flag)
{
    // Set numbers start at 1 while the flags start at index 0. A number beyond the flags counts as
    // not selected.
    auto selected = [&](uint32_t set) { return set == 0 || (set <= selection.size() && selection[set - 1]); };
    rule_turn_limit = TLM_DEFAULT_RULE_TURNS;
    selected_occur_rules.clear();
    // Changes with each selection, so that data prepared for an earlier one can be recognised as
    // out of date.
    ++selection_serial;
    run_stages.clear();
    law_mask = 0;
    parameters_in_place = true;
    for (TLM_OCCUR_RULE& r : occur_rules) {
        r.reset_working_data();
        // The number of law values a rule needs: one per transition for law 1, otherwise the
        // parameters of its first transition. Law 0 or a rule without transitions needs none.
        const size_t count = r.law == 1                             ? r.transitions.size()
                             : r.law != 0 && !r.transitions.empty() ? r.transitions[0].parameters.size()
                                                                    : 0;
        // Done before the selection test, so one large rule turns the in-place storage off even
        // when it is not selected.
        if (count > LAW_VALUES::IN_PLACE)
            parameters_in_place = false;
        if (!selected(r.group_set))
            continue;
        if (flag)
            selected_occur_rules.push_back(&r);
        // One bit each for laws 1, 2 and 3 and a shared bit for all other codes. Selected rules
        // with laws 2 and 4 give 2 | 8 = 10.
        law_mask |= r.law == 1 ? 1u : r.law == 2 ? 2u : r.law == 3 ? 4u : 8u;
    }
    // Without the flag the rule and stage lists stay empty, while the law mask and the working
    // data are still refreshed.
    if (flag) {
        uint32_t number = 0;
        for (const TLM_MODEL_STAGE& s : stages) {
            TLM_RUN_STAGE run;
            run.names = s.names;
            run.number = ++number;
            run.condition = s.condition;
            run.turn_limit = s.turn_limit;
            for (uint32_t n : s.rules)
                if (n >= 1 && n <= inter_rules.size() && selected(inter_rules[n - 1].group_set))
                    run.rules.push_back(&inter_rules[n - 1]);
            run_stages.push_back(std::move(run));
        }
    }
    return true;
}

std::vector<uint8_t> TLM_RUNTIME_MODEL::groups_of(const std::vector<std::string>& list) const
{
    // Differs from select_groups() in three ways: an empty list selects nothing, unknown names are
    // ignored without a message, and every group bearing the name counts, not just the first.
    std::vector<uint8_t> selection(group_set_count, 0);
    for (const std::string& name : list) {
        const uint32_t symbol = names.find(name.c_str());
        for (const TLM_GROUP& g : groups)
            if (symbol != 0 && g.name == symbol)
                for (uint32_t s = 0; s < group_set_count; ++s)
                    if (g.sets[s])
                        selection[s] = 1;
    }
    return selection;
}

TLM_OBJECT* TLM_RUNTIME_MODEL::find_object(const char* name)
{
    // The first object of each name, indexed as the table grows (clear()
    // empties the index with the table).
    if (indexed_objects_ > objects.size()) {
        object_index_.clear();
        indexed_objects_ = 0;
    }
    // Only objects added since the last call are indexed. emplace() does not replace an existing
    // key, so the first object of a name wins.
    for (; indexed_objects_ < objects.size(); ++indexed_objects_)
        object_index_.emplace(names.text(objects[indexed_objects_].name),
                              static_cast<uint32_t>(indexed_objects_));
    const auto found = object_index_.find(name);
    if (found == object_index_.end())
        return nullptr;
    TLM_OBJECT& o = objects[found->second];
    // The name is compared again because the object at that position may have changed since it was
    // indexed.
    if (std::strcmp(names.text(o.name), name) == 0)
        return &o;
    // A stale entry: the exact search.
    for (TLM_OBJECT& candidate : objects)
        if (std::strcmp(names.text(candidate.name), name) == 0)
            return &candidate;
    return nullptr;
}

TLM_GROUP* TLM_RUNTIME_MODEL::find_group(uint32_t name)
{
    for (TLM_GROUP& g : groups)
        if (g.name == name)
            return &g;
    return nullptr;
}

TLM_TRANSITION* TLM_RUNTIME_MODEL::single_exponential_transition(uint32_t object, uint32_t rule)
{
    // The first rule with this object and name decides. If its law is not 2 (EXP) or it does not
    // have exactly one transition, the answer is null and later rules are not tried.
    for (TLM_OCCUR_RULE& r : occur_rules)
        if (r.object == object && r.name == rule)
            return r.law == 2 && r.transitions.size() == 1 ? &r.transitions[0] : nullptr;
    return nullptr;
}

void TLM_RUNTIME_MODEL::layout_values() { initial_values.layout(&expressions, &equations); }

// ---------------------------------------------------- equation systems

double TLM_TERM::evaluate(ATTR_VALUES& values)
{
    // Both the attribute and the coefficient are kept in the term, because TLM_SYSTEM::solve()
    // reads them again when it fills the matrix.
    unknown = values.expressions()->attribute(object, attribute);
    TLM_VALUE v;
    // An unset coefficient counts as 0.0, which drops the term from the list of unknowns.
    value = values.value_of_expression(v, coefficient).kind != OPERAND_UNSET ? v.real : 0.0;
    return value;
}

bool TLM_EQUATION::holds(ATTR_VALUES& values) const
{
    if (condition == 0)
        return true;
    TLM_VALUE v;
    return values.value_of_expression(v, condition).boolean != 0;
}

double TLM_EQUATION::evaluate_rhs(ATTR_VALUES& values)
{
    TLM_VALUE v;
    // An equation without a right-hand expression, or with an unset one, has 0.0 on the right.
    rhs_value = right != 0 && values.value_of_expression(v, right).kind != OPERAND_UNSET ? v.real : 0.0;
    return rhs_value;
}

bool TLM_EQUATION::collect_unknowns(ATTR_VALUES& values, std::vector<TLM_ATTRIBUTE*>& unknowns)
{
    bool any = false;
    for (TLM_TERM& t : terms) {
        const double c = t.evaluate(values);
        // A zero coefficient brings in no unknown: 0 * x + 3 * y adds only y. The result tells
        // whether this equation has an unknown of its own, even when all of them were already
        // listed.
        if (c == 0.0 || t.unknown == nullptr)
            continue;
        if (std::find(unknowns.begin(), unknowns.end(), t.unknown) == unknowns.end())
            unknowns.push_back(t.unknown);
        any = true;
    }
    return any;
}

bool TLM_SYSTEM::solve(ATTR_VALUES& values, std::vector<TLM_EQUATION>& table) const
{
    const SYMBOL_TAB* names = values.expressions()->names();
    bool ok = true;
    // The order of first appearance in this list fixes the matrix columns, and the order of active
    // fixes the rows.
    std::vector<TLM_ATTRIBUTE*> unknowns;
    std::vector<TLM_EQUATION*> active;
    for (uint32_t n : equations) {
        if (n < 1 || n > table.size())
            continue;
        TLM_EQUATION& e = table[n - 1];
        if (!e.holds(values))
            continue;
        // This call must precede the matrix step, as it computes the coefficients stored in the
        // terms for the current values.
        const bool has_unknown = e.collect_unknowns(values, unknowns);
        const double rhs = e.evaluate_rhs(values);
        // Without unknowns the equation reads 0 = rhs. It is satisfied by 0.0 and contradictory
        // otherwise, and in neither case does it give a row.
        if (!has_unknown) {
            if (rhs != 0.0 && l0_report(msg::TLM_uncoherent_equation, tlm_symbol_text(names, e.name),
                                        tlm_symbol_text(names, e.object)))
                ok = false;
            continue;
        }
        active.push_back(&e);
    }
    // Two active equations with three unknowns cannot be solved by LU, so the mismatch is reported
    // with both counts.
    if (active.size() != unknowns.size() &&
        l0_report(msg::TLM_not_square_matrix, tlm_symbol_text(names, name), static_cast<int>(active.size()),
                  static_cast<int>(unknowns.size())))
        ok = false;
    // If the report let the run continue, the result can be true with no attribute changed. Past
    // this point the matrix is square and has at least one row.
    if (!ok || active.empty() || active.size() != unknowns.size())
        return ok;
    const uint32_t n = static_cast<uint32_t>(active.size());
    TLM_MATRIX m(n);
    for (uint32_t i = 0; i < n; ++i) {
        double* row = m.row(i);
        // TLM_MATRIX does not initialise its storage, and unknowns absent from this equation need
        // a zero in their column.
        std::fill(row, row + n, 0.0);
        for (const TLM_TERM& t : active[i]->terms) {
            auto at = std::find(unknowns.begin(), unknowns.end(), t.unknown);
            if (t.unknown != nullptr && at != unknowns.end())
                row[at - unknowns.begin()] = t.value;
        }
        *m.rhs(i) = active[i]->rhs();
    }
    if (m.solve() != 0) {
        // A singular matrix leaves the attributes as they were; the report's answer decides
        // whether that counts as a failure.
        if (l0_report(msg::TLM_system_error, tlm_symbol_text(names, name)))
            return false;
        return ok;
    }
    // Values are written only after the whole system is solved. For x + y = 3 and x - y = 1 the
    // rows are (1, 1) and (1, -1), and x = 2 and y = 1 are stored.
    for (uint32_t j = 0; j < n; ++j)
        values.set_value(*unknowns[j], TLM_VALUE::of_real(m.solution(j)));
    return ok;
}

bool ATTR_VALUES::solve_system(uint32_t n)
{
    // System numbers start at 1. A missing system gives false, which covers models built from
    // tables, where no system is copied.
    if (systems_ == nullptr || n < 1 || n > systems_->systems.size())
        return false;
    return systems_->systems[n - 1].solve(*this, systems_->equations);
}

// ------------------------------------------------------------- files

bool tlm_load_rules_file(TLM_RUNTIME_MODEL& model, const char* file_name)
{
    BINFILE in;
    // A file that cannot be opened leaves the model untouched, while a failed load empties it. The
    // message is the same for both; the detailed reason of a failed load stays in the model.
    if (!in.open_read(file_name)) {
        l0_report(msg::TLMSEQ_error_in_loading_rir);
        return false;
    }
    TLM_SECTION_FILE file(in);
    if (!model.load(file)) {
        l0_report(msg::TLMSEQ_error_in_loading_rir);
        return false;
    }
    return true;
}
