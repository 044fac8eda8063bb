// The scanner over a generated level-0 study, as a text and through a
// stream: bytes and tokens per second.  A study whose first line is one long
// comment, identifier, text or marker (1 to 10 MB): the time grows with the
// line, not with its square.  The typing, folding and compiling of
// a long parse-time expression: nodes per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "level0/parse/parse_param.h"
#include "level0/parse/parser_messages.h"
#include "level0/scan/scanner.h"
#include "level0/scan/scanner_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// A text refuses comments and line markers: only the file form has them.
std::string study(int objects, bool as_file)
{
    std::string s = as_file ? "# 1 \"bench.tk\"\nORDRE_DES_ETAPES e1 ;\n" : "ORDRE_DES_ETAPES e1 ;\n";
    for (int i = 0; i < objects; ++i) {
        const std::string n = std::to_string(i);
        // The object's number goes into its names, so the identifiers grow in number with the
        // study: object 7 gives pompe_7, debit_7 and the expression 1.5e-3 * (2 + 7). The file
        // form adds a comment nested in another.
        s += "OBJET pompe_" + n + " EST_UN pompe\n" +
             (as_file ? "  (* composant " + n + " (* de la ligne *) *)\n" : std::string()) +
             "  ATTRIBUT debit_" + n + " DOMAINE REEL REINITIALISATION 1.5e-3 * (2 + " + n +
             ") ;\n"
             "  ATTRIBUT etat DOMAINE 'marche' 'panne' LIBELLE \"etat de la pompe\" ;\n"
             "  SI etat = 'panne' ET NON |a b| ALORS debit_" +
             n + " <-- 0.0 ;\n";
    }
    return s;
}

// Points the scanner's globals at its own catalogue and symbol table for its lifetime and clears
// them at the end, so two of these must not overlap. The catalogue receives the addresses of
// display and discard, which is why they are declared before it.
struct Scan {
    DISPLAY_CATALOGUE display;
    // A stream without a buffer drops whatever is written to it.
    std::ostream discard{nullptr};
    MESSAGE_CATALOGUE catalogue{&display, level0_parser_rows, &discard};
    SYMBOL_TAB symbols;

    Scan()
    {
        catalogue.add_records(scanner_shared_rows);
        scan_catalogue = &catalogue;
        scan_symbols = &symbols;
    }
    ~Scan()
    {
        scan_catalogue = nullptr;
        scan_symbols = nullptr;
    }
    // Counts tokens until yylex returns 0, which is not counted, then detaches the input so that
    // the caller may close its file.
    int64_t all()
    {
        TOKEN_VALUE v{};
        int64_t n = 0;
        while (yylex(&v) != 0)
            ++n;
        yy_set_input(nullptr, nullptr);
        return n;
    }
};

void ScanText(benchmark::State& state)
{
    const std::string text = study(static_cast<int>(state.range(0)), false);
    Scan scan;
    int64_t tokens = 0;
    for (auto _ : state) {
        // A scan runs its input to the end, so the mode and the input are set again for each pass;
        // the symbol table is kept across passes.
        scan_level0 = true;
        yy_set_parse_mode(1);
        yy_set_input(nullptr, text.c_str());
        tokens += scan.all();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(tokens);
}
BENCHMARK(ScanText)->Arg(100)->Arg(10000);

// Scans the text as a study file, once per iteration.
void scan_as_file(benchmark::State& state, std::string text)
{
    Scan scan;
    int64_t tokens = 0;
    for (auto _ : state) {
        // fmemopen reads from the string's own memory, so text must outlive the stream; it is
        // taken by value because data() has to be writable. Opening and closing the stream are
        // part of the measured time.
        FILE* f = fmemopen(text.data(), text.size(), "rb");
        scan_level0 = true;
        yy_set_parse_mode(1);
        yy_set_input(f, "bench.tk");
        tokens += scan.all();
        std::fclose(f);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetItemsProcessed(tokens);
}

void ScanStream(benchmark::State& state)
{
    scan_as_file(state, study(static_cast<int>(state.range(0)), true));
}
BENCHMARK(ScanStream)->Arg(100)->Arg(10000);

// The first line of a study file holds one token of state.range(1) bytes.
enum LONG_LINE { LONG_COMMENT, LONG_IDENTIFIER, LONG_STRING, LONG_APOSTROPHE_TEXT, LONG_MARKER, LONG_NUMBER };

// The delimiters come on top of the requested bytes, and a number has that many digits on each
// side of its point: 1 << 20 gives a line of about 2 MB. The marker is the default case.
std::string long_line(int kind, size_t bytes)
{
    const std::string body(bytes, 'x');
    switch (kind) {
    case LONG_COMMENT:
        return "(* " + body + " *)";
    case LONG_IDENTIFIER:
        return "x" + body;
    case LONG_STRING:
        return "\"" + body + "\"";
    case LONG_APOSTROPHE_TEXT:
        return "'" + body + "'";
    case LONG_NUMBER:
        return std::string(bytes, '1') + "." + std::string(bytes, '2') + ";";
    default:
        return "# 1 \"" + body + "\"";
    }
}

void ScanLongFirstLine(benchmark::State& state)
{
    scan_as_file(state, long_line(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1))) +
                            "\n" + study(10, true));
}
// Six kinds at two sizes make twelve runs. From 1 << 20 to 10 << 20 bytes a linear scan takes
// about ten times as long, a quadratic one about a hundred times.
BENCHMARK(ScanLongFirstLine)
    ->ArgNames({"kind", "bytes"})
    ->ArgsProduct({{LONG_COMMENT, LONG_IDENTIFIER, LONG_STRING, LONG_APOSTROPHE_TEXT, LONG_MARKER,
                    LONG_NUMBER},
                   {1 << 20, 10 << 20}})
    ->Unit(benchmark::kMillisecond);

void TypeFoldCompile(benchmark::State& state)
{
    const int terms = static_cast<int>(state.range(0));
    for (auto _ : state) {
        // The context is rebuilt in each iteration, so building the expression is timed along with
        // its verification.
        PARSE_PARAM ctx(1);
        PARSE_OBJECT o;
        o.name = ctx.symbols.intern("O");
        TLM0_PARSE_ITEM x;
        x.name = ctx.symbols.intern("x");
        x.domain = 3;
        x.kind = ATTRIBUTE_VARIABLE;
        o.attributes.add(x);
        ctx.add_object(o);
        PARSE_EXPR_TAB& t = ctx.expressions;
        PARSE_OPERAND e = make_name(0, x.name, 1);
        // Each step makes the expression so far the left operand, so the tree's depth grows with
        // terms. Three terms give ((x * (0 + 2)) + (1 + 2)) * (2 + 2): the right operands are
        // constant, but x at the bottom keeps the whole from being so.
        for (int i = 0; i < terms; ++i)
            e = t.make_operator(
                i % 2 ? OPC_GEN_PLUS : OPC_GEN_MUL, e,
                t.make_operator(OPC_GEN_PLUS, make_integer_constant(i, 1), make_integer_constant(2, 1), 1),
                1);
        uint32_t slot = t.store(e);
        benchmark::DoNotOptimize(t.verify_expression(slot, ctx.objects.element(1), 3, true));
    }
    // Each term adds two operators, so 1000 terms count as 2000 items; the leaves are not counted.
    state.SetItemsProcessed(state.iterations() * 2 * terms);
}
BENCHMARK(TypeFoldCompile)->Arg(1000)->Arg(4000);

} // namespace
