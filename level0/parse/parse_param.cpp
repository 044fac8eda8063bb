// The level-0 parse context: construction, the mark of its symbol table and
// expressions, and the mechanical operations on its tables (append, find by
// name).
#include "level0/parse/parse_param.h"

#include <sstream>
#include <string>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_compiled.h"
#include "level0/parse/parser_messages.h"
#include "support/messages/message_names.h"

namespace {

// The first record of a table whose name field equals the name.
template <class T> uint32_t find_named(const DYNTAB<T>& table, uint32_t name)
{
    // Records are numbered from 1, which leaves 0 free to mean none. The scan goes upwards, so of
    // two records with the same name the lower number wins.
    for (uint32_t i = 1; i <= table.nb(); ++i)
        if (table.item(i).name == name)
            return i;
    return 0;
}

// A stage can carry several names, so its whole list is searched and not one name field as in
// find_named. Passing 0 as `except` leaves no stage out, since no stage has that number.
uint32_t stage_with_name(const DYNTAB<PARSE_STAGE>& stages, uint32_t name, uint32_t except)
{
    for (uint32_t i = 1; i <= stages.nb(); ++i)
        if (i != except && stages.item(i).names.index_of(name) != 0)
            return i;
    return 0;
}

// Forgets every symbol interned after the mark (a pool size taken at a text
// boundary): the table is read back from its saved form cut at the mark, so
// the symbols before it keep their numbers.
void roll_back_symbols(SYMBOL_TAB& symbols, uint32_t mark)
{
    // Besides sparing needless work, this keeps the copy of `mark` bytes below within the saved
    // pool.
    if (mark >= symbols.pool_size())
        return;
    std::stringstream saved;
    symbols.write(saved);
    const std::string bytes = saved.str();
    // The saved form starts with a 4-byte pool size, then the pool bytes, then the rest. With a
    // pool of 50 and a mark of 30, pool_end is 54: bytes 4 to 33 are kept and 34 to 53 dropped.
    const size_t pool_end = 4 + static_cast<size_t>(symbols.pool_size());
    std::string cut(4, '\0');
    // The new size is written low byte first: a mark of 300 (0x12C) gives 2C 01 00 00.
    for (int k = 0; k < 4; ++k)
        cut[static_cast<size_t>(k)] = static_cast<char>((mark >> (8 * k)) & 0xFF);
    cut.append(bytes, 4, mark);
    cut.append(bytes, pool_end, std::string::npos);
    std::istringstream in(cut);
    symbols.read(in);
}

} // namespace

// ------------------------------------------------------------ OPT_ATTR_TAB

OPT_ATTR_TAB::OPT_ATTR_TAB()
    : HTABLE_CODE<OPT_ATTR, unsigned, uint64_t>(htable_shape(HTABLE_KIND::opt_attributes).nb_buckets,
                                                htable_shape(HTABLE_KIND::opt_attributes).block_size)
{
}

// The object must stay the first word of the record and the attribute the second: key() puts the
// object in the low half, and link_action searches with such keys, so both ways must reach the
// same record.
OPT_ATTR* OPT_ATTR_TAB::find(uint32_t object, uint32_t attribute) const
{
    // A probe record holds the key in its first two words.
    OPT_ATTR probe;
    probe.object = object;
    probe.attribute = attribute;
    return HTABLE<OPT_ATTR>::find(&probe);
}

// There is no check here for a pair already present; collect_actions calls find first.
uint32_t OPT_ATTR_TAB::add(uint32_t object, uint32_t attribute)
{
    OPT_ATTR a;
    a.object = object;
    a.attribute = attribute;
    return HTABLE<OPT_ATTR>::add(a);
}

// ------------------------------------------------------------ PARSE_PARAM

PARSE_PARAM::PARSE_PARAM(uint8_t fold_level)
    : expressions(&symbols, &objects, 1000, fold_level), system_equations(equations)
{
    add_level0_parser_messages();
}

PARSE_PARAM::~PARSE_PARAM() = default;

// PARSE_PARAM::write_compiled is in parse_write.cpp.

void PARSE_PARAM::clear()
{
    expressions.clear();
    equations.clear();
    systems.clear();
    groups.clear();
    group_without_name = group_all = group_without_name_key = group_all_key = 0;
    group_sets.clear();
    default_group_set = 0;
    objects.clear();
    types.clear();
    occurrence_rules.clear();
    interaction_rules.clear();
    // optimise_attributes takes a non-empty saved table as the sign that the context is already
    // optimised, so rules left here would make it skip the next study.
    saved_interaction_rules.clear();
    stages.clear();
    saved_stages.clear();
    affectations.clear();
    symbols.clear(false);
    symbol_mark = 0;
}

void PARSE_PARAM::set_mark(bool rollback)
{
    if (!rollback) {
        symbol_mark = symbols.pool_size();
        expressions.set_mark(false);
        return;
    }
    // The mark itself is kept, so several rollbacks can return to the same point. The declaration
    // tables are not touched.
    roll_back_symbols(symbols, symbol_mark);
    expressions.set_mark(true);
}

// These appends do not look for a name already in use: a second type of the same name gets its own
// number, while find_type still gives the first.
uint32_t PARSE_PARAM::add_object(const PARSE_OBJECT& object) { return objects.add(object); }
uint32_t PARSE_PARAM::declare_type(const PARSE_TYPE& type) { return types.add(type); }
uint32_t PARSE_PARAM::add_equation(const PARSE_EQUATION& equation) { return equations.add(equation); }
uint32_t PARSE_PARAM::add_occurrence_rule(const PARSE_OCC_RULE& rule) { return occurrence_rules.add(rule); }
uint32_t PARSE_PARAM::add_interaction_rule(const PARSE_INTER_RULE& rule)
{
    return interaction_rules.add(rule);
}

uint32_t PARSE_PARAM::declare_stage(uint32_t line, const PARSE_LIST& names, uint32_t label, int32_t number,
                                    uint32_t condition)
{
    PARSE_STAGE stage;
    stage.names = names;
    stage.line = line;
    stage.condition = condition;
    stage.number = number;
    stage.label = label;
    return stages.add(stage);
}

// The number is not returned; a new system is the last one, so it equals systems.nb().
bool PARSE_PARAM::declare_system(uint32_t name, uint32_t label)
{
    if (find_system(name) != 0)
        return false;
    PARSE_SYSTEM system;
    system.name = name;
    system.label = label;
    systems.add(system);
    return true;
}

uint32_t PARSE_PARAM::declare_group(uint32_t name, uint32_t label, uint32_t line)
{
    if (find_group(name) != 0) {
        l0_report(msg::SCAN_subset_defined_twice, static_cast<int>(line), symbols.text(name));
        // Group numbers start at 1, so 0 cannot be mistaken for a group.
        return 0;
    }
    PARSE_GROUP group;
    group.name = name;
    group.label = label;
    return groups.add(group);
}

uint32_t PARSE_PARAM::find_object(uint32_t name) const { return expressions.find_object(name); }
uint32_t PARSE_PARAM::find_stage(uint32_t name) const { return stage_with_name(stages, name, 0); }
uint32_t PARSE_PARAM::find_stage_except(uint32_t name, uint32_t except) const
{
    return stage_with_name(stages, name, except);
}
uint32_t PARSE_PARAM::find_system(uint32_t name) const { return find_named(systems, name); }
uint32_t PARSE_PARAM::find_group(uint32_t name) const { return find_named(groups, name); }
uint32_t PARSE_PARAM::find_type(uint32_t name) const { return find_named(types, name); }
