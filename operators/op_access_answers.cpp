// What the interface and alias accesses answer about the objects they
// designate: the interface definition an access reaches, its cardinality and
// the type of its objects, the contents it reads and their one object, and
// the type given to an alias.
#include "operators/operator_classes.h"

#include <cstdint>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm0_interface.h"
#include "level1/kb/tlm1_interface.h"
#include "level1/kb/tlm1_model.h"
#include "operators/access_messages.h"
#include "operators/op_verify_access.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// The definition an interface access {name, object expression or 0} reaches:
// in the current type (else the current object's type), or in the static
// type of the object expression (else the type of the object it names).
TLM1_INTERFACE* interface_definition(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env)
{
    const TLM1_EXPRESSION owner = node.operand2();
    TLM1_TYPE* type = nullptr;
    if (!owner) {
        type = env.current_type;
        if (type == nullptr && env.current_object != nullptr)
            type = environment_type(env, env.current_object->type_name);
    } else if (const uint32_t static_type = owner.object_type(env); static_type != 0) {
        type = environment_type(env, static_type);
    } else if (const TLM1_OBJECT* object = environment_object(env, owner.object_value(env))) {
        type = environment_type(env, object->type_name);
    }
    return type != nullptr ? type->interfaces.find(node.key().w1) : nullptr;
}

TLM1_TYPE* environment_type(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    return env.type_table != nullptr && name != 0 ? env.type_table->find(name) : nullptr;
}
TLM1_OBJECT* environment_object(const TLM1_ENVIRONNEMENT& env, uint32_t name)
{
    return env.object_table != nullptr && name != 0 ? env.object_table->find(name) : nullptr;
}

uint32_t QOP_INTERFACE_ACCESS::object_type(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const TLM1_INTERFACE* definition = interface_definition(node, env);
    return definition != nullptr ? definition->kind : 0;
}
int32_t QOP_INTERFACE_ACCESS::min_cardinality(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const TLM1_INTERFACE* definition = interface_definition(node, env);
    return definition != nullptr ? definition->min_cardinality() : 0;
}
int32_t QOP_INTERFACE_ACCESS::max_cardinality(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const TLM1_INTERFACE* definition = interface_definition(node, env);
    return definition != nullptr ? definition->max_cardinality() : 0;
}

TLM0_INTERFACE* interface_contents(const TLM1_EXPRESSION& access, TLM1_ENVIRONNEMENT& env)
{
    const TLM1_EXPRESSION owner = access.operand2();
    const TLM1_OBJECT* object = owner ? environment_object(env, owner.object_value(env)) : env.current_object;
    return object != nullptr ? object->interfaces.find(access.key().w1) : nullptr;
}

const TLM0_INTERFACE* QOP_INTERFACE_ACCESS::interface_objects(const TLM1_EXPRESSION& node,
                                                              TLM1_ENVIRONNEMENT& env) const
{
    return interface_contents(node, env);
}

// The one object of the contents.  Any other count is reported, and the
// operation in progress is abandoned.
uint32_t QOP_INTERFACE_ACCESS::object_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const TLM0_INTERFACE* contents = interface_objects(node, env);
    const uint32_t count = contents != nullptr ? contents->objects().nb_cur() : 0;
    if (count == 1)
        return *contents->objects().element(1);
    const uint32_t name = contents != nullptr ? contents->name : node.key().w1;
    main_catalogue.report(msg::VER_number_of_elements_not_equal,
                          env.name_table != nullptr ? env.name_table->text(name) : "", 1,
                          static_cast<int>(count));
    throw TLM1_OBJECT_ABANDONED();
}

// The type given to the innermost binding of the alias.
uint32_t QOP_ALIAS_ACCESS::object_type(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    const TLM1_BINDING* binding = env.find_binding(node.key().w1);
    return binding != nullptr ? binding->value : 0;
}

// The object currently bound to the alias; 0 outside an instantiation.
uint32_t QOP_ALIAS_ACCESS::object_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const
{
    return env.bound_value(node.key().w1);
}
