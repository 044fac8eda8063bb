// The building passes of the verification of a knowledge base: inheritance
// between the types, and the objects built from their types.
//
// Inheritance resolves the parents of every declared type, then gives each
// type the members of its parents.  An object is built once, after
// inheritance has given every type all its members: the type's members are
// gathered in a temporary object first, then the object's own are laid over
// them as its own definitions, and the result replaces the object's members.
// The verification (level1/check/kb_verify.h) runs these passes among its
// own.
#include <utility>

#include "level1/kb/object_messages.h"
#include "level1/kb/tlm1_model.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "utils/htable.h"

namespace {

// The errors of step(type) over the types in that state, in table order.
template <class STEP> uint32_t over_types(TLM1_TYPE_TAB& types, uint32_t state, STEP step)
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_TYPE> it(&types);
    while (it.next() != 0)
        if (it.current()->state == state)
            errors += step(*it.current());
    return errors;
}

} // namespace

bool TLM1_MODEL::resolve_inheritance()
{
    // A type that an earlier verification left failed (or on a loop of
    // parents) is passed over by every pass: it fails the base again, its
    // messages given once, by the verification that found them.
    const auto failed = [](TLM1_TYPE&) { return 1u; };
    // What an earlier inheritance copied may have been edited since.
    HTABLE_ITERATOR<TLM1_TYPE> it(&types);
    while (it.next() != 0)
        it.current()->copied_parent = 0;
    uint32_t errors = over_types(types, TYPE_FAILED, failed) + over_types(types, TYPE_IN_LOOP, failed);
    errors +=
        over_types(types, TYPE_DECLARED, [&](TLM1_TYPE& type) { return type.resolve_parents(types, names); });
    errors += over_types(types, TYPE_PARENTS_RESOLVED,
                         [&](TLM1_TYPE& type) { return type.inherit_members(types, names, domains); });
    return errors == 0 && build_objects();
}

bool TLM1_MODEL::build_objects()
{
    uint32_t errors = 0;
    HTABLE_ITERATOR<TLM1_OBJECT> it(&objects);
    while (it.next() != 0) {
        TLM1_OBJECT& object = *it.current();
        if (object.state == OBJECT_DECLARED)
            errors += object.build_from_type(types, names, domains);
        else if (object.state == OBJECT_BUILT)
            errors += object.error_count; // an earlier build's errors: it is not built again
    }
    return errors == 0;
}

uint32_t TLM1_OBJECT::build_from_type(const TLM1_TYPE_TAB& types, const SYMBOL_TAB& names,
                                      const TLM_DOMAIN_TAB& domains)
{
    error_count = 0;
    const TLM1_TYPE* type = types.find(type_name);
    {
        MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(file), line,
                                      msg::INST_object_inherite_from_type, names.text(name),
                                      names.text(type_name));
        if (type == nullptr) {
            error_count += main_catalogue.report(msg::INST_type_of_object_unknown, names.text(type_name));
        } else {
            // Inherited members, then the object's own: these may not redefine
            // what the type defines (the overloads report it).
            TLM1_OBJECT built(position(), 0, type_name, false);
            built.set_owner_name(name);
            built.overload_variables(type->variables, names, domains, /*own=*/false, /*forbid=*/false);
            error_count += create_interface_contents(type->interfaces, names);
            built.overload_equations(type->equations, names, false, false);
            built.overload_rules(type->interaction_rules, type->occurrence_rules, names, false, false, false);
            built.overload_variables(variables, names, domains, /*own=*/true, /*forbid=*/true);
            built.overload_equations(equations, names, true, true);
            built.overload_rules(interaction_rules, occurrence_rules, names, true, true, false);
            // The overloads keep a running count on the temporary object:
            // its final value counts each error once.
            error_count += built.error_count;
            variables = std::move(built.variables);
            equations = std::move(built.equations);
            interaction_rules = std::move(built.interaction_rules);
            occurrence_rules = std::move(built.occurrence_rules);
        }
    }
    state = OBJECT_BUILT;
    return error_count;
}
