// The object (and type) in question made current in an environment, with a
// scope opened for it, for the life of the guard; the scope is closed and
// the current items cleared on every way out.
#pragma once

#include <cstdint>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_object.h"
#include "level1/kb/tlm1_type.h"

class ITEM_SCOPE {
public:
    // With a type, the scope is bound to the type's name; without, it is
    // opened for the object (its type, its name).
    ITEM_SCOPE(TLM1_ENVIRONNEMENT& env, TLM1_OBJECT* object, TLM1_TYPE* type = nullptr) : env_(env)
    {
        env.set_current_object(object);
        env.current_type = type;
        if (type != nullptr) {
            env.open_scope(type->name, 0);
        } else {
            scoped_name_ = object != nullptr ? object->name : 0;
            env.open_scope(object != nullptr ? object->type_name : 0, scoped_name_);
        }
    }
    ITEM_SCOPE(const ITEM_SCOPE&) = delete;
    ITEM_SCOPE& operator=(const ITEM_SCOPE&) = delete;
    ~ITEM_SCOPE()
    {
        env_.close_scope(scoped_name_);
        env_.current_type = nullptr;
        env_.set_current_object(nullptr);
    }

private:
    TLM1_ENVIRONNEMENT& env_;
    uint32_t scoped_name_ = 0;
};
