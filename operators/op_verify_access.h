// The checks that verification applies to expressions that must designate
// objects: shared by the accesses, the failure tests and the actions.
#pragma once

#include <cstdint>

class TLM0_INTERFACE;
class TLM1_ENVIRONNEMENT;
class TLM1_EXPRESSION;
class TLM1_INTERFACE;
class TLM1_OBJECT;
class TLM1_TYPE;
class TLM1_VERIF_ENVIRONNEMENT;

// The type and the object of a name in the environment's tables; null for
// the name 0 and for a name the table lacks.
TLM1_TYPE* environment_type(const TLM1_ENVIRONNEMENT& env, uint32_t name);
TLM1_OBJECT* environment_object(const TLM1_ENVIRONNEMENT& env, uint32_t name);

// The definition an interface access {name, object expression or 0} reaches:
// in the current type (else the current object's type), or in the static
// type of the object expression (else the type of the object it names).
TLM1_INTERFACE* interface_definition(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env);

// The contents that an interface access {name, object expression or 0}
// reads: those of that name in the object the object expression names, else
// in the current object; null when the object or its contents do not exist.
TLM0_INTERFACE* interface_contents(const TLM1_EXPRESSION& access, TLM1_ENVIRONNEMENT& env);
// interface_contents, or when there are none the report of the missing object
// (VER_object_not_defined) or contents (VER_interface_not_defined), added to
// `errors`, and null.
TLM0_INTERFACE* reached_contents(const TLM1_EXPRESSION& access, TLM1_ENVIRONNEMENT& env, uint32_t& errors);

// The set must hold exactly one object: its cardinality, at least and at
// most, must be 1.  Otherwise reports VER_cardinality_too_high (the largest
// count above 1 or unbounded) or VER_cardinality_too_small (the smallest
// count), naming `expression`.  Returns the errors.
uint32_t verify_single_object(TLM1_VERIF_ENVIRONNEMENT& env, const TLM1_EXPRESSION& expression,
                              const TLM1_EXPRESSION& set);

// True when the verified expression is an object, interface or alias access
// that designates exactly one object (verify_single_object reports nothing);
// another kind of expression reports VER_not_an_object_access_expression.
bool verify_object_access(const TLM1_EXPRESSION& expression, TLM1_VERIF_ENVIRONNEMENT& env);
