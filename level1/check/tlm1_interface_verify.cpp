// The verification of an interface definition: its kind, its name against
// the model's types, and its characteristics.
#include "level1/check/tlm1_interface_verify.h"

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_type.h"
#include "level1/kb/variable_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Checks an interface definition against the type table of the environment, then completes its
// defaults and tests its role. The errors are added to the definition's own counter, so a repeated
// call adds to what is there.
bool type_exists(const TLM1_VERIF_ENVIRONNEMENT& env, uint32_t name_id)
{
    // Without a type table no name exists: a kind is then reported as undefined and the same-name
    // test stays silent.
    return env.type_table != nullptr && env.type_table->find(name_id) != nullptr;
}

} // namespace

uint32_t verify(TLM1_VERIF_ENVIRONNEMENT& env, TLM1_INTERFACE& definition)
{
    const SYMBOL_TAB& names = *env.name_table;
    const uint32_t name = definition.name;
    const uint32_t kind = definition.kind;
    const uint32_t file = definition.file;
    const uint32_t line = definition.line;
    uint32_t& error_count = definition.error_count;
    const char* interface_name = name != 0 ? names.text(name) : "";
    const MESSAGE_CONTEXT_GUARD context(main_catalogue, file != 0 ? names.text(file) : "", line,
                                        msg::VER_in_verify_interface, interface_name);
    // A report that returns false adds nothing, so the result of the report decides what counts as
    // an error.
    auto count = [&](bool error) { error_count += error ? 1 : 0; };

    // A definition with another origin skips the kind and name tests, but still gets its defaults
    // and the role test.
    if (definition.origin == 0) {
        if (kind == 0) {
            count(main_catalogue.report(msg::VER_type_of_interface_not_defined, interface_name));
        } else {
            if (!type_exists(env, kind))
                count(main_catalogue.report(msg::VER_type_not_defined, names.text(kind)));
            if (type_exists(env, name))
                count(main_catalogue.report(msg::VER_type_and_interface_has_same_name, interface_name));
        }
    }
    // Runs before the role test, which so reads the role as the defaults leave it.
    definition.complete_defaults();
    if ((definition.role & ROLE_DESIGN) != 0)
        count(main_catalogue.report(msg::VER_interface_cannot_be_conception, interface_name));
    return error_count;
}
