// The fixture of the operator tests that build expression nodes by hand: a
// name table, an expression table and an object table with an environment on
// them, the makers of literal, operator and variable-access nodes, and the
// messages of the main catalogue captured and counted for each test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/tlm1_object.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

class NODE_FIXTURE : public ::testing::Test {
protected:
    using NODE = TLM1_EXPRESSION;

    NODE_FIXTURE() { names.init_buckets(); }
    void SetUp() override
    {
        saved_stream_ = main_catalogue.stream;
        main_catalogue.stream = &messages;
        errors_ = main_catalogue.error_count;
    }
    void TearDown() override { main_catalogue.stream = saved_stream_; }

    uint32_t id(const char* text) { return names.intern(text); }
    // The errors reported since the test began.
    uint32_t errors() const { return main_catalogue.error_count - errors_; }

    NODE I(int32_t v) { return table.make_integer_constant(v); }
    NODE R(double v) { return table.make_real_constant(v); }
    NODE B(bool v) { return table.make_boolean_constant(v ? 1 : 0); }
    NODE S(const char* s) { return table.make_leaf(&qop_symbol_access, id(s)); }
    NODE un(const TLM1_OPERATOR& op, NODE a) { return table.make_unary(&op, a); }
    NODE bin(const TLM1_OPERATOR& op, NODE a, NODE b) { return table.make_binary(&op, a, b); }
    // The items joined from the left by the separation: ((a, b), c) ...
    NODE list(std::initializer_list<NODE> items, const TLM1_OPERATOR& separation = qop_free_separation)
    {
        NODE result;
        for (NODE n : items)
            result = result ? bin(separation, result, n) : n;
        return result;
    }
    // The access to a variable of the named object, or of the current one.
    NODE var(const char* name, const char* object = nullptr)
    {
        return table.node(table.find_variable_access(id(name), object ? id(object) : 0));
    }

    SYMBOL_TAB names;
    TLM1_EXPRESSION_TAB table;
    TLM1_OBJECT_TAB objects;
    TLM1_ENVIRONMENT_TABLES tables = [this] {
        TLM1_ENVIRONMENT_TABLES t;
        t.expressions = &table;
        t.names = &names;
        t.objects = &objects;
        return t;
    }();
    TLM1_ENVIRONNEMENT env{tables};
    std::ostringstream messages;

private:
    std::ostream* saved_stream_ = nullptr;
    uint32_t errors_ = 0;
};
