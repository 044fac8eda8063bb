#include "level1/kb/od_records.h"

void OD_TYPE_RULES::merge(const OD_TYPE_RULES& other)
{
    TLM1_CHARACTERISTIC::merge(other);
    file = other.file;
    line = other.line;
    for (uint32_t i = 1; i <= other.equations.nb_cur(); ++i) {
        const OD_EQUATION& e = *other.equations.element(i);
        if (OD_EQUATION* held = find_od_equation(equations, e.name))
            *held = e;
        else
            equations.add(e);
    }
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
    if (name_id == 0)
        return nullptr;
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        if (list.element(i)->name == name_id)
            return list.element(i);
    return nullptr;
}
