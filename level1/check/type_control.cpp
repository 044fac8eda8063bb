// The controls of a type once it holds all its members: its interface
// definitions first, then its variables, equations, rules, graphic variants,
// connection points and OD rule sets, each verified by its own operation in
// a verification environment.  The controls report nothing themselves; every
// message comes from a member, under the context of the type.
#include "level1/check/type_control.h"

#include "level1/check/member_verify.h"
#include "level1/check/tlm1_environment.h"
#include "level1/kb/held_elements.h"
#include "level1/kb/inheritance_messages.h"
#include "level1/kb/tlm1_type.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

uint32_t control_interfaces(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type)
{
    const SYMBOL_TAB& names = *env.name_table;
    MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(type.file), type.line,
                                  msg::VER_in_interface_control, names.text(type.name));
    type.error_count += verify_all(env, type.interfaces);
    type.state = type.error_count != 0 ? TYPE_FAILED : TYPE_INTERFACES_CONTROLLED;
    return type.error_count;
}

uint32_t control(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_TYPE& type)
{
    const SYMBOL_TAB& names = *env.name_table;
    {
        MESSAGE_CONTEXT_GUARD context(main_catalogue, names.text(type.file), type.line,
                                      msg::VER_in_type_control, names.text(type.name));
        const uint32_t level = env.level;
        env.current_type = &type;
        env.open_scope(type.name, 0); // the member expressions resolve their names in the type
        uint32_t& error_count = type.error_count;
        error_count += verify_all(env, type.variables);
        error_count += verify_all(env, type.equations);
        error_count += verify_all(env, type.interaction_rules);
        error_count += verify_all(env, type.occurrence_rules);
        error_count += verify_all(env, type.gr_variants);
        error_count += verify_all(env, type.connection_points);
        error_count += verify_all(env, type.od_rules);
        env.pop_to_level(level);
        type.state = error_count != 0 ? TYPE_FAILED : TYPE_CONTROLLED;
    }
    env.current_type = nullptr;
    return type.error_count;
}
