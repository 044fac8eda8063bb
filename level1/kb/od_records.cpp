/*
 * Combines a type's construction rules for an algorithm with those of another record, and fills in
 * the block-building form of an algorithm. Lookups scan lists from 1 to nb_cur() and stop at the
 * first match. The merge relies on them to choose between replacing and appending an equation.
 */
#include "level1/kb/od_records.h"

void OD_TYPE_RULES::merge(const OD_TYPE_RULES& other)
{
    TLM1_CHARACTERISTIC::merge(other);
    file = other.file;
    line = other.line;
    // Held equations 7 and 8 merged with 8, 0 and 9 give 7, the new 8, 0 and 9: replacement keeps
    // the place in the list.
    for (uint32_t i = 1; i <= other.equations.nb_cur(); ++i) {
        const OD_EQUATION& e = *other.equations.element(i);
        if (OD_EQUATION* held = find_od_equation(equations, e.name))
            *held = e;
        else
            equations.add(e);
    }
    // Rules are not matched by name: one start rule in the other record replaces three held ones,
    // while an empty list leaves them.
    for (auto list : {&OD_TYPE_RULES::start_rules, &OD_TYPE_RULES::input_rules, &OD_TYPE_RULES::output_rules})
        if ((other.*list).nb_cur() != 0)
            this->*list = other.*list;
}

OD_TYPE_RULES* find_type_rules(const BLOCTAB<OD_TYPE_RULES>& list, uint32_t algorithm_name)
{
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        if (list.element(i)->name == algorithm_name)
            return list.element(i);
    return nullptr;
}

OD_EQUATION* find_od_equation(const BLOCTAB<OD_EQUATION>& list, uint32_t name_id)
{
    // Unnamed equations must not match each other, or a merge would overwrite one with the next.
    if (name_id == 0)
        return nullptr;
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        if (list.element(i)->name == name_id)
            return list.element(i);
    return nullptr;
}

// The parameters give downstream before upstream, the members the reverse; all are uint32_t, so
// the compiler accepts swapped arguments.
ALGORITHME_OD::ALGORITHME_OD(const FILE_READ_ELT& position, uint32_t name_id, uint32_t loop_name,
                             uint32_t built_type, uint32_t component_type_name, uint32_t block_component,
                             uint32_t block_downstream, uint32_t block_upstream,
                             uint32_t component_downstream, uint32_t component_upstream,
                             uint32_t component_block, uint32_t naming_type_name,
                             uint32_t naming_interface_name)
    : TLM_NAMED_RECORD(position, name_id), loop(loop_name), component_type(component_type_name),
      block_component_interface(block_component), block_upstream_interface(block_upstream),
      block_downstream_interface(block_downstream), component_upstream_interface(component_upstream),
      component_downstream_interface(component_downstream), component_block_interface(component_block),
      naming_type(naming_type_name), naming_interface(naming_interface_name)
{
    built_types.add(built_type);
}
