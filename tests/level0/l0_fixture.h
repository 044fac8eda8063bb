// A small compiled model built in code, shared by the tests of the rules file,
// the runtime model and the evaluation.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "level0/engine/tlm_compiled.h"
#include "support/text/tlm_symbol.h"

namespace l0test {

inline TLM_OPERAND real(double r) { return TLM_OPERAND::constant(TLM_VALUE::of_real(r)); }
inline TLM_OPERAND integer(int32_t i) { return TLM_OPERAND::constant(TLM_VALUE::of_integer(i)); }
inline TLM_OPERAND boolean(bool b) { return TLM_OPERAND::constant(TLM_VALUE::of_boolean(b)); }
inline TLM_OPERAND symbol(uint32_t s) { return TLM_OPERAND::constant(TLM_VALUE::of_symbol(s)); }
inline TLM_OPERAND attr(uint32_t o, uint32_t a) { return TLM_OPERAND::make(OPERAND_ATTRIBUTE, o, a); }
inline TLM_OPERAND expr(uint32_t n) { return TLM_OPERAND::make(OPERAND_EXPRESSION, n); }

inline TLM_EXPR ins(uint16_t op, TLM_OPERAND a) { return TLM_EXPR(op, &a); }
inline TLM_EXPR ins(uint16_t op, TLM_OPERAND a, TLM_OPERAND b) { return TLM_EXPR(op, &a, &b); }

// A fresh folder per test, removed afterwards.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        path = std::filesystem::temp_directory_path() / ("l0test_" + std::to_string(::getpid()) + "_" +
                                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string file(const char* name) const { return (path / name).string(); }
};

inline std::vector<uint8_t> read_bytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::string& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The model: object "o1" of type "T" with
//   x: real variable, re-initialised, initial value 2.5            (instr 1)
//   n: integer constant, initial value 7                           (instr 2)
//   c: enumerated variable {red, green}, initial value 'green'     (instr 3)
// instructions 4: real(n), 5: x + real(n), 6: x > 1.0, 7: 2.0 (coefficient),
// 8: 10.0 (right-hand side), 9..12: point-law parameters 1, 2, 1, 2;
// affectations 1: x := x + real(n), 2: solve system 1 (2 x = 10);
// interaction rule "r1" (condition 6, ALORS {1}), occurrence rule "r2" of law
// POINT with one transition "t1" of four parameters causing {2}; one stage "E1".
struct Model {
    SYMBOL_TAB names;
    TLM_COMPILED_TABLES tables{&names};

    uint32_t s(const char* text) { return names.intern(text); }

    Model()
    {
        TLM_EXPR_TAB& t = tables.instructions;
        t.add(ins(OPC_REAL_ACCESS, real(2.5)));              // 1
        t.add(ins(OPC_INTEGER_ACCESS, integer(7)));          // 2
        t.add(ins(OPC_SYMBOL_ACCESS, symbol(s("green"))));   // 3
        t.add(ins(OPC_INTEGER_INTO_REAL, attr(1, 2)));       // 4
        t.add(ins(OPC_REAL_PLUS, attr(1, 1), expr(4)));      // 5
        t.add(ins(OPC_REAL_GREATER, attr(1, 1), real(1.0))); // 6
        t.add(ins(OPC_REAL_ACCESS, real(2.0)));              // 7
        t.add(ins(OPC_REAL_ACCESS, real(10.0)));             // 8
        for (double p : {1.0, 2.0, 1.0, 2.0})                // 9..12
            t.add(ins(OPC_REAL_ACCESS, real(p)));

        tables.fill(s("TOUT"), s("SANS_NOM"));

        TLM_COMPILED_OBJECT o;
        o.name = s("o1");
        o.type = s("T");
        o.description = s("an object");
        TLM_COMPILED_ATTRIBUTE x;
        x.name = s("x"), x.owner = o.name, x.domain = DOMAIN_REAL, x.kind = ATTRIBUTE_VARIABLE, x.initial = 1;
        x.reinitialised = 1, x.variable = 1;
        TLM_COMPILED_ATTRIBUTE n;
        n.name = s("n"), n.owner = o.name, n.label = s("count"), n.domain = DOMAIN_INTEGER,
        n.kind = ATTRIBUTE_CONSTANT;
        n.initial = 2;
        TLM_COMPILED_ATTRIBUTE c;
        c.name = s("c"), c.owner = o.name, c.domain = DOMAIN_ENUMERATED, c.kind = ATTRIBUTE_VARIABLE,
        c.initial = 3, c.variable = 1;
        c.values = {s("red"), s("green")};
        o.attributes = {x, n, c};
        tables.objects.push_back(o);

        tables.affectations.push_back({AFFECTATION_ASSIGNMENT, {0, 0, 0}, 1, 1, 5});
        tables.affectations.push_back({AFFECTATION_SOLVE_SYSTEM, {0, 0, 0}, 0, 0, 1});

        TLM_COMPILED_INTER_RULE r1;
        r1.name = s("r1"), r1.object = o.name, r1.group_set = 1, r1.condition = 6, r1.then_list = {1};
        tables.inter_rules.push_back(r1);

        TLM_COMPILED_OCCUR_RULE r2;
        r2.name = s("r2"), r2.object = o.name, r2.label = s("fails"), r2.group_set = 1, r2.law = 6;
        TLM_COMPILED_TRANSITION t1;
        t1.name = s("t1"), t1.kind = TRANSITION_FAILURE, t1.parameters = {9, 10, 11, 12},
        t1.affectations = {2};
        r2.transitions.push_back(t1);
        tables.occur_rules.push_back(r2);

        TLM_COMPILED_EQUATION e;
        e.name = s("eq"), e.object = o.name, e.rhs = 8;
        e.terms.push_back({7, 1, 1});
        tables.equations.push_back(e);
        TLM_MODEL_SYSTEM sys;
        sys.name = s("sys");
        sys.equations.push_back(1);
        tables.systems.push_back(sys);

        TLM_COMPILED_STAGE st;
        st.names = {s("E1")};
        st.turn_limit = 5;
        st.rules = {1};
        tables.stages.push_back(st);
    }
};

} // namespace l0test
