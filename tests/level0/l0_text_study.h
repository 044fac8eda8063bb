// Small level-0 studies written as text: parsed, verified and compiled into a
// rules file, with the observation table (section 4) and the target table
// (section 12) that no writer fills appended to the file; and the k-out-of-n
// repairable system with the exact unavailability that its tests compare to.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_model.h"
#include "level0/parse/parse_param.h"
#include "level0/parse/tlm0_parser.h"
#include "level0/scan/scanner.h"
#include "level0/sim/tlm_simulation.h"
#include "support/messages/message_catalogue.h"
#include "support/text/zstring.h"
#include "tests/level0/l0_fixture.h"

namespace l0test {

// Little-endian section bytes.
struct SectionBytes {
    std::vector<uint8_t> bytes;
    SectionBytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    SectionBytes& real(double d)
    {
        uint64_t v;
        std::memcpy(&v, &d, 8);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    SectionBytes& reals(const std::vector<double>& v)
    {
        u32(static_cast<uint32_t>(v.size()));
        for (double d : v)
            real(d);
        return *this;
    }
    SectionBytes& words(const std::vector<uint32_t>& v)
    {
        u32(static_cast<uint32_t>(v.size()));
        for (uint32_t w : v)
            u32(w);
        return *this;
    }
};

struct Observation {
    std::vector<uint32_t> expressions;
    std::vector<uint32_t> conditions;
    std::vector<double> dates; // empty: the common dates
};

inline SectionBytes observation_section(const std::vector<double>& dates,
                                        const std::vector<Observation>& records)
{
    SectionBytes b;
    b.reals(dates).u32(static_cast<uint32_t>(records.size()));
    for (const Observation& r : records)
        b.u32(0).words(r.expressions).words(r.conditions).reals(r.dates);
    return b;
}

struct Target {
    uint32_t condition, kind, filter;
};

inline SectionBytes target_section(const std::vector<Target>& targets)
{
    SectionBytes b;
    b.u32(static_cast<uint32_t>(targets.size()));
    for (const Target& t : targets)
        b.u32(0).u32(t.condition).u32(t.kind).u32(t.filter);
    return b;
}

// Appends a section at the end of a rules file and points its descriptor at it.
inline void append_section(const std::string& file, unsigned section, const SectionBytes& b)
{
    std::vector<uint8_t> bytes = read_bytes(file);
    const uint32_t start = static_cast<uint32_t>(bytes.size());
    const uint32_t length = static_cast<uint32_t>(b.bytes.size());
    bytes.insert(bytes.end(), b.bytes.begin(), b.bytes.end());
    for (int i = 0; i < 4; ++i) {
        bytes[16 + 8 * section + i] = static_cast<uint8_t>(start >> (8 * i));
        bytes[20 + 8 * section + i] = static_cast<uint8_t>(length >> (8 * i));
    }
    write_bytes(file, bytes);
}

// Parses, verifies and compiles a level-0 text into `rules`; the messages go
// into `messages`.  True when both steps drew no error.
inline bool compile_text(const std::string& text, const std::string& rules, std::ostream& messages)
{
    std::ostream* saved = level0_catalogue.stream;
    level0_catalogue.stream = &messages;
    yy_set_parse_mode(0);
    const std::string source = rules + ".tk";
    std::ofstream(source) << text;
    bool ok;
    {
        PARSE_PARAM context(0);
        ok = parse_tlm0_file(context, source.c_str()) && compile_tlm0_model(context, rules.c_str());
    }
    level0_catalogue.stream = saved;
    return ok;
}

// The number of the initial-value expression of an attribute, read from the
// compiled tables of a rules file; 0 when absent.
inline uint32_t initial_expression(const std::string& rules, const char* object, const char* attribute)
{
    TLM_RUNTIME_MODEL model;
    if (!tlm_load_rules_file(model, rules.c_str()))
        return 0;
    TLM_OBJECT* o = model.find_object(object);
    const uint32_t symbol = model.names.find(attribute);
    if (o == nullptr || symbol == 0)
        return 0;
    const uint32_t n = o->attributes.find(symbol);
    return n != 0 ? o->attributes[n - 1].initial : 0;
}

// A session over a compiled text study: loads it, selects every rule and
// keeps the level-0 messages; stops on the way out.
struct TextSession {
    TempDir dir;
    std::ostringstream messages;
    std::ostream* saved = nullptr;
    std::string rules = dir.file("study.rir");

    TextSession() : saved(level0_catalogue.stream)
    {
        simulation_stop();
        level0_catalogue.stream = &messages;
    }
    ~TextSession()
    {
        simulation_stop();
        level0_catalogue.stream = saved;
    }
    bool compile(const std::string& text) { return compile_text(text, rules, messages); }
    bool load()
    {
        BLOCTAB<ZSTRING> none(4);
        return simulation_load_model(rules.c_str()) && simulation_define_groups(none, false);
    }
    bool said(const std::string& text) const { return messages.str().find(text) != std::string::npos; }
};

// A test over level-0 texts read into parse contexts and written back: the
// level-0 messages go into `messages`; the message stream and the languages
// of the level-0 keywords and messages are given back afterwards.
class TextStudyTest : public ::testing::Test {
public:
    void SetUp() override
    {
        saved_stream_ = level0_catalogue.stream;
        level0_catalogue.stream = &messages;
        saved_keywords_ = level0_keyword_catalogue.language;
        saved_language_ = l0_language();
    }
    void TearDown() override
    {
        level0_catalogue.stream = saved_stream_;
        level0_keyword_catalogue.language = saved_keywords_;
        l0_set_language(saved_language_);
    }

    // Reads a text (its language found from it) into the context, and
    // verifies it when asked; true when that drew no error.
    bool read(PARSE_PARAM& context, const std::string& text, bool verified = false)
    {
        const std::string path = dir.file("study.tk");
        std::ofstream(path) << text;
        level0_keyword_catalogue.language = LANGUAGE_UNSET;
        yy_set_parse_mode(0);
        const uint32_t errors = l0_error_count();
        if (verified) {
            parse_tlm0_file(context, path.c_str());
        } else {
            FILE* file = std::fopen(path.c_str(), "r");
            parse_stream(context, file, path.c_str());
            std::fclose(file);
        }
        return l0_error_count() == errors;
    }
    // The context written with the keywords of a language.
    static std::string written(PARSE_PARAM& context, uint32_t language)
    {
        // Domain words follow the language of the level-0 messages.
        l0_set_language(language == LANGUAGE_ENGLISH ? LANGUAGE_ENGLISH : LANGUAGE_FRENCH);
        level0_keyword_catalogue.language = language;
        std::ostringstream out;
        EXPECT_EQ(context.write_text(out), 1);
        return out.str();
    }

    std::ostringstream messages;
    TempDir dir;

private:
    std::ostream* saved_stream_ = nullptr;
    uint32_t saved_keywords_ = 0;
    uint32_t saved_language_ = 0;
};

// n components c1..cn, each failing and repaired with exponential laws of
// rates lambda and mu; object sys holds `down`, whose value expression tells
// that fewer than k components are up, and `up_count`, their number.
inline std::string k_out_of_n_text(int n, int k, double lambda, double mu)
{
    std::ostringstream t;
    t.precision(17);
    t << "STEPS_ORDER\n";
    std::ostringstream ups;
    for (int i = 1; i <= n; ++i) {
        t << "OBJECT c" << i << " ;\n"
          << "  ATTRIBUTE up DOMAIN BOOLEAN = TRUE ;\n"
          << "  OCCURRENCE\n"
          << "    fail IF up MAY_OCCUR FAULT f DIST EXP(" << lambda << ") INDUCING up <-- FALSE ;\n"
          << "    repair IF NOT up MAY_OCCUR REPAIR r DIST EXP(" << mu << ") INDUCING up <-- TRUE ;\n";
        ups << (i > 1 ? ", " : "") << "up OF c" << i;
    }
    t << "OBJECT sys ;\n"
      << "  ATTRIBUTE down DOMAIN BOOLEAN = NOT (AT_LEAST " << k << " WITHIN (" << ups.str() << ")) ;\n";
    return t.str();
}

// The probability that fewer than k of n independent components are up at
// time t, each up with probability mu/(lambda+mu) + lambda/(lambda+mu) e^-(lambda+mu)t.
inline double k_out_of_n_unavailability(int n, int k, double lambda, double mu, double t)
{
    const double s = lambda + mu;
    const double p = mu / s + lambda / s * std::exp(-s * t);
    double sum = 0.0, binomial = 1.0; // C(n, j)
    for (int j = 0; j < k; ++j) {
        sum += binomial * std::pow(p, j) * std::pow(1 - p, n - j);
        binomial = binomial * (n - j) / (j + 1);
    }
    return sum;
}

} // namespace l0test
