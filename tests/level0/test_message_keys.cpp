// Every message key written in the sources of tlmp is registered in the
// catalogue it reaches, once the registrations of the program have run; and
// no row of a message table is hidden by a later row of the same key with
// other texts.
//
// The sources of the processor's folders (those present) are read without
// their comments, and the key literals collected:
//  - at the calls of the entry points of key_entries (with the catalogue each
//    reports into) and of every function declared with a parameter
//    `const char* key` or `MESSAGE_KEY key` (one defined in a .cpp, .y or .l
//    counts in that file only);
//  - in MESSAGE_KEY("...") and in `MESSAGE_KEY name("...")`;
//  - in the values given to a variable named key or ..._key;
//  - as the key of a row of a table declared MESSAGE_ROW or DISPLAY_ROW;
//  - anywhere else, as a literal shaped like a key (PREFIX_words) whose
//    prefix the keys above use, unless it is a text of a table row or the
//    tag name given to a request argument reader.
// At a key argument, the literals at the argument's top level are taken (so
// both of `c ? "A" : "B"`); a key built at run time is not seen.  In a flex
// file the patterns of the rules are not read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "level0/engine/l0_services.h"
#include "level0/parse/parser_messages.h"
#include "level0/scan/scanner_messages.h"
#include "level0/sim/tlm_simulation.h"
#include "level1/algo/od_messages.h"
#include "level1/check/environment_messages.h"
#include "level1/check/inst_environment_messages.h"
#include "level1/check/item_verify_messages.h"
#include "level1/check/kb_verify_messages.h"
#include "level1/check/object_control_messages.h"
#include "level1/inst/equation_messages.h"
#include "level1/kb/algorithm_messages.h"
#include "level1/kb/graphic_messages.h"
#include "level1/kb/inheritance_messages.h"
#include "level1/kb/model_messages.h"
#include "level1/kb/object_messages.h"
#include "level1/kb/rule_messages.h"
#include "level1/kb/variable_messages.h"
#include "level1/parse/tlm1_grammar.h"
#include "level1/parse/tlm1_parser_messages.h"
#include "level1/study/study_messages.h"
#include "operators/access_messages.h"
#include "operators/action_messages.h"
#include "operators/compilation_messages.h"
#include "operators/evaluation_messages.h"
#include "operators/execution_messages.h"
#include "operators/instantiation_messages.h"
#include "operators/operator_messages.h"
#include "operators/verification_messages.h"
#include "server/dialog/message_handler.h"
#include "support/messages/message_catalogue.h"
#include "support/runner/runner_messages.h"
#include "support/startup/request_messages.h"

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- catalogues

enum CATALOGUE_BITS : unsigned {
    MAIN = 1u << 0,
    LEVEL0 = 1u << 1,
    MESSAGE_DISPLAY = 1u << 2,
    LEVEL0_DISPLAY = 1u << 3,
    KEYWORDS = 1u << 4,
    LEVEL0_KEYWORDS = 1u << 5,
    ERRORS = MAIN | LEVEL0,
    ANYWHERE = ERRORS | MESSAGE_DISPLAY | LEVEL0_DISPLAY | KEYWORDS | LEVEL0_KEYWORDS,
};

// Where a key must be registered: in one of the catalogues, or in every one.
struct REACH {
    unsigned catalogues = ANYWHERE;
    bool every = false;
};

template <class TABLE> const auto* lookup(const TABLE& records, const char* key)
{
    typename TABLE::ELEMENT probe;
    probe.key = MESSAGE_KEY(key).symbol;
    return records.find(&probe);
}

// The catalogues that hold a record of the key.
unsigned registered_in(const std::string& key)
{
    const char* k = key.c_str();
    unsigned found = 0;
    found |= lookup(main_catalogue.records, k) ? unsigned{MAIN} : 0u;
    found |= lookup(level0_catalogue.records, k) ? unsigned{LEVEL0} : 0u;
    found |= lookup(message_display.records, k) ? unsigned{MESSAGE_DISPLAY} : 0u;
    found |= lookup(level0_display.records, k) ? unsigned{LEVEL0_DISPLAY} : 0u;
    found |= lookup(keyword_catalogue.records, k) ? unsigned{KEYWORDS} : 0u;
    found |= lookup(level0_keyword_catalogue.records, k) ? unsigned{LEVEL0_KEYWORDS} : 0u;
    return found;
}

bool reached(const REACH& reach, unsigned found)
{
    return reach.every ? (found & reach.catalogues) == reach.catalogues : (found & reach.catalogues) != 0;
}

// The registrations that the program makes: those at start-up (the
// catalogues of support/startup/catalogues.cpp and the MESSAGE_REGISTRATION objects
// of the units it links), then those its components make when they are set
// up.  A component that registers messages of its own adds its call here.
void register_like_the_program()
{
    static const bool done = [] {
        add_level0_parser_messages();                       // every level-0 parse context
        simulation_register_messages();                     // loading a model into the simulator
        add_request_messages();                             // the server's message handler
        keyword_catalogue.add_texts(message_handler_texts); // and its trace texts
        register_runner_messages(&main_catalogue);          // running the preprocessor
        return true;
    }();
    (void)done;
    // The scanner's unit, the level-1 grammar's state and the operators' units
    // register rows at start-up: make sure they are linked.
    ASSERT_NE(scanner_knowledge_base_rows[0].key, nullptr);
    ASSERT_NE(level1_grammar_rows[0].key, nullptr);
    ASSERT_NE(operator_message_rows[0].key, nullptr);
    ASSERT_NE(evaluation_message_rows[0].key, nullptr);
    ASSERT_NE(compilation_message_rows[0].key, nullptr);   // the compilation into level-0 instructions
    ASSERT_NE(verification_message_rows[0].key, nullptr);  // the verification of computing expressions
    ASSERT_NE(instantiation_message_rows[0].key, nullptr); // the instantiation of expressions
    ASSERT_NE(variable_message_rows[0].key, nullptr);
    ASSERT_NE(rule_message_rows[0].key, nullptr);   // rules, transitions and stages
    ASSERT_NE(object_message_rows[0].key, nullptr); // objects, interface contents and equations
    ASSERT_NE(model_message_rows[0].key, nullptr);  // types, reliability models and the knowledge base
    ASSERT_NE(object_control_message_rows[0].key,
              nullptr); // objects built from types, object and content control
    ASSERT_NE(inheritance_message_rows[0].key, nullptr);      // inheritance, redefinitions and type controls
    ASSERT_NE(tlm1_parser_message_rows[0].key, nullptr);      // the level-1 parser actions
    ASSERT_NE(study_message_rows[0].key, nullptr);            // configurations, study and configuration texts
    ASSERT_NE(environment_message_rows[0].key, nullptr);      // verification and evaluation environments
    ASSERT_NE(inst_environment_message_rows[0].key, nullptr); // the instantiation environment
    ASSERT_NE(graphic_message_rows[0].key, nullptr);          // graphic descriptions and graphic rule kinds
    ASSERT_NE(access_message_rows[0].key, nullptr);           // verification of names and accesses
    ASSERT_NE(action_message_rows[0].key, nullptr);           // the verification of actions
    ASSERT_NE(item_verify_message_rows[0].key, nullptr);      // verification of the items
    ASSERT_NE(kb_verify_message_rows[0].key, nullptr);        // the verification of a whole knowledge base
    ASSERT_NE(algorithm_message_rows[0].key, nullptr);        // reading and verifying OD algorithms
    ASSERT_NE(equation_message_rows[0].key, nullptr);         // the instantiation of equations
    ASSERT_NE(od_message_rows[0].key, nullptr);               // running OD algorithms, their equation systems
    ASSERT_NE(execution_message_rows[0].key, nullptr);        // the execution of actions
}

// ---------------------------------------------------------------- tokens

struct TOKEN {
    enum KIND { IDENT, STRING, OTHER } kind;
    std::string text; // a string's value, its escapes resolved and adjacent literals joined
    uint32_t line;
};

std::string unescape(const std::string& body)
{
    std::string out;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            out += body[i];
            continue;
        }
        const char c = body[++i];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x': {
            size_t used = 0;
            out += static_cast<char>(std::stoi(body.substr(i + 1, 2), &used, 16));
            i += used;
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                size_t used = 0;
                out += static_cast<char>(std::stoi(body.substr(i, 3), &used, 8));
                i += used - 1;
            } else {
                out += c;
            }
            break;
        }
    }
    return out;
}

// In the rules section of a flex file, blanks the pattern that starts each
// line at its first column (a pattern ends at a blank outside quotes and
// brackets), so that only the actions remain.
std::string without_flex_patterns(const std::string& text)
{
    std::istringstream in(text);
    std::string line, out;
    int section = 0;
    while (std::getline(in, line)) {
        if (line.rfind("%%", 0) == 0) {
            ++section;
        } else if (section == 1 && !line.empty() && line[0] != ' ' && line[0] != '\t') {
            bool quoted = false, bracket = false;
            size_t i = 0;
            for (; i < line.size(); ++i) {
                const char c = line[i];
                if (c == '\\') {
                    ++i;
                    continue;
                }
                if (!bracket && c == '"')
                    quoted = !quoted;
                else if (!quoted && c == '[')
                    bracket = true;
                else if (!quoted && c == ']')
                    bracket = false;
                else if (!quoted && !bracket && (c == ' ' || c == '\t'))
                    break;
            }
            line.replace(0, std::min(i, line.size()), std::min(i, line.size()), ' ');
        }
        out += line;
        out += '\n';
    }
    return out;
}

// The tokens of a C++ text (also the code of a bison or flex file), without
// comments or preprocessor lines other than their strings.
std::vector<TOKEN> tokens_of(const std::string& text)
{
    std::vector<TOKEN> out;
    uint32_t line = 1;
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const char c = text[i];
        if (c == '\n') {
            ++line;
            ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/'))
                line += text[i++] == '\n';
            i += 2;
        } else if (c == '"' || c == '\'') {
            const size_t start = ++i;
            while (i < n && text[i] != c && text[i] != '\n')
                i += text[i] == '\\' ? 2 : 1;
            const std::string value = unescape(text.substr(start, i - start));
            ++i;
            if (c == '\'')
                out.push_back({TOKEN::OTHER, "'", line});
            else if (!out.empty() && out.back().kind == TOKEN::STRING)
                out.back().text += value;
            else
                out.push_back({TOKEN::STRING, value, line});
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            const size_t start = i;
            while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
                ++i;
            out.push_back({TOKEN::IDENT, text.substr(start, i - start), line});
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (i < n && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '.'))
                ++i;
            out.push_back({TOKEN::OTHER, "0", line});
        } else {
            // Comparisons stay whole, so that a lone "=" is an assignment.
            const bool pair = i + 1 < n && text[i + 1] == '=' && std::strchr("=!<>", c) != nullptr;
            out.push_back({TOKEN::OTHER, text.substr(i, pair ? 2 : 1), line});
            i += pair ? 2 : 1;
        }
    }
    return out;
}

bool is_open(const TOKEN& t)
{
    return t.kind == TOKEN::OTHER && (t.text == "(" || t.text == "[" || t.text == "{");
}
bool is_close(const TOKEN& t)
{
    return t.kind == TOKEN::OTHER && (t.text == ")" || t.text == "]" || t.text == "}");
}
bool is(const TOKEN& t, const char* text) { return t.kind != TOKEN::STRING && t.text == text; }

// The elements of the bracketed list opening at `open`, as token ranges
// [first, last) split at the commas of its top level; `end` gets the index
// after the closing bracket.
std::vector<std::pair<size_t, size_t>> elements(const std::vector<TOKEN>& t, size_t open,
                                                size_t* end = nullptr)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t depth = 0, first = open + 1, i = open;
    for (; i < t.size(); ++i) {
        if (is_open(t[i])) {
            ++depth;
        } else if (is_close(t[i])) {
            if (--depth == 0)
                break;
        } else if (depth == 1 && is(t[i], ",")) {
            out.emplace_back(first, i);
            first = i + 1;
        }
    }
    if (i > first)
        out.emplace_back(first, i);
    if (end != nullptr)
        *end = i + 1;
    return out;
}

// The string literals at the top level of a token range.
std::vector<size_t> top_level_strings(const std::vector<TOKEN>& t, std::pair<size_t, size_t> range)
{
    std::vector<size_t> out;
    size_t depth = 0;
    for (size_t i = range.first; i < range.second; ++i) {
        if (is_open(t[i]))
            ++depth;
        else if (is_close(t[i]))
            --depth;
        else if (depth == 0 && t[i].kind == TOKEN::STRING)
            out.push_back(i);
    }
    return out;
}

// ---------------------------------------------------------------- collection

// The entry points that take a key, with the argument that holds it and the
// catalogue the key reaches.  A name with a file counts in that file only.
struct KEY_ENTRY {
    const char* name;
    int argument;
    const char* file;
    REACH reach;
};
const KEY_ENTRY key_entries[] = {
    {"l0_report", 0, nullptr, {LEVEL0}},
    {"l0_report_plain", 0, nullptr, {LEVEL0}},
    {"l0_report_main", 0, nullptr, {MAIN}},
    {"l0_display_text", 0, nullptr, {LEVEL0_DISPLAY}},
    {"l0_display_text_in", 0, nullptr, {LEVEL0_DISPLAY}},
    {"runner_report", 1, nullptr, {ERRORS}},
    // The scanner reports into level0_catalogue while it reads level-0 texts
    // and into main_catalogue for the knowledge-base language.
    {"report", 0, "level0/scan/scanner.l", {ERRORS, true}},
    {"push_item_context", 0, "level0/parse/tlm0_grammar.y", {LEVEL0}},
    {"report_policy", 2, "level0/sim/tlm_transition.cpp", {LEVEL0}},
    {"report_policy", 3, "level0/sim/tlm_transition.cpp", {LEVEL0}},
    {"MESSAGE_KEY", 0, nullptr, {ANYWHERE}},
};

struct KEY_USE {
    std::string key;
    std::string file;
    uint32_t line;
    REACH reach;
};

// A row of a message table ({key, severity, French, English}) or a display
// table ({key, French, English}) written in the sources.
struct ROW {
    std::string key;
    std::string file;
    uint32_t line;
    bool error_row;
    bool texts_known; // both texts are literals or null
    std::string french, english;
    bool english_null;
};

struct SOURCE {
    std::string file; // path from the root
    std::vector<TOKEN> tokens;
};

struct COLLECTION {
    std::vector<KEY_USE> uses;
    std::vector<ROW> rows;
};

bool key_shaped(const std::string& s)
{
    const size_t underscore = s.find('_');
    if (s.empty() || !std::isupper(static_cast<unsigned char>(s[0])) || underscore == std::string::npos ||
        underscore + 1 == s.size())
        return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool names_a_key(const std::string& name)
{
    return name == "key" || (name.size() > 4 && name.compare(name.size() - 4, 4, "_key") == 0);
}

bool local_file(const std::string& file)
{
    return file.size() < 2 || file.compare(file.size() - 2, 2, ".h") != 0;
}

// The functions declared with a key parameter: name -> argument, for each
// file where they count ("" for everywhere).
std::multimap<std::string, std::pair<int, std::string>> key_functions(const std::vector<SOURCE>& sources)
{
    std::multimap<std::string, std::pair<int, std::string>> out;
    for (const SOURCE& s : sources) {
        const std::vector<TOKEN>& t = s.tokens;
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i].kind != TOKEN::IDENT || !is(t[i + 1], "("))
                continue;
            const auto params = elements(t, i + 1);
            for (size_t a = 0; a < params.size(); ++a) {
                size_t last = params[a].first;
                bool typed = false;
                for (size_t j = params[a].first; j < params[a].second && !is(t[j], "="); ++j) {
                    typed = typed || t[j].text == "MESSAGE_KEY" || t[j].text == "char";
                    last = j;
                }
                if (typed && last > params[a].first && t[last].kind == TOKEN::IDENT && t[last].text == "key")
                    out.emplace(t[i].text,
                                std::make_pair(static_cast<int>(a), local_file(s.file) ? s.file : ""));
            }
        }
    }
    return out;
}

void add_uses(COLLECTION& c, const SOURCE& s, std::pair<size_t, size_t> range, REACH reach)
{
    for (size_t k : top_level_strings(s.tokens, range))
        c.uses.push_back({s.tokens[k].text, s.file, s.tokens[k].line, reach});
}

// The rows of the tables declared `MESSAGE_ROW name[] = {...}` or
// `DISPLAY_ROW name[] = {...}`; the indices of the literals that are row texts.
void collect_rows(COLLECTION& c, const SOURCE& s, std::set<size_t>& texts)
{
    const std::vector<TOKEN>& t = s.tokens;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i].text != "MESSAGE_ROW" && t[i].text != "DISPLAY_ROW")
            continue;
        const bool error_rows = t[i].text == "MESSAGE_ROW";
        size_t open = i + 1;
        while (open < t.size() && !is(t[open], "=") && !is(t[open], ";") && !is(t[open], "{") &&
               !is(t[open], ")"))
            ++open;
        if (open + 1 >= t.size() || !is(t[open], "=") || !is(t[open + 1], "{"))
            continue;
        for (const auto& element : elements(t, open + 1)) {
            if (!is(t[element.first], "{") || t[element.first + 1].kind != TOKEN::STRING)
                continue;
            const auto fields = elements(t, element.first);
            if (fields.size() != (error_rows ? 4u : 3u))
                continue;
            ROW row{t[element.first + 1].text,
                    s.file,
                    t[element.first + 1].line,
                    error_rows,
                    true,
                    "",
                    "",
                    false};
            for (size_t f = 1; f < fields.size(); ++f)
                for (size_t k = fields[f].first; k < fields[f].second; ++k)
                    if (t[k].kind == TOKEN::STRING)
                        texts.insert(k);
            // The two texts: a single literal or nullptr each.
            for (size_t f = fields.size() - 2, which = 0; f < fields.size(); ++f, ++which) {
                const bool one = fields[f].second == fields[f].first + 1;
                const TOKEN& only = t[fields[f].first];
                if (one && only.kind == TOKEN::STRING)
                    (which == 0 ? row.french : row.english) = only.text;
                else if (one && only.text == "nullptr" && which == 1)
                    row.english_null = true;
                else
                    row.texts_known = false;
            }
            c.uses.push_back({row.key, s.file, row.line, {ANYWHERE}});
            c.rows.push_back(row);
        }
    }
}

COLLECTION collect(const std::vector<SOURCE>& sources)
{
    COLLECTION c;
    const auto helpers = key_functions(sources);
    std::vector<std::set<size_t>> row_texts(sources.size());
    for (size_t n = 0; n < sources.size(); ++n) {
        const SOURCE& s = sources[n];
        const std::vector<TOKEN>& t = s.tokens;
        collect_rows(c, s, row_texts[n]);
        for (size_t i = 0; i + 1 < t.size(); ++i) {
            if (t[i].kind != TOKEN::IDENT)
                continue;
            const std::string& name = t[i].text;
            // MESSAGE_KEY name("KEY") and MESSAGE_KEY name TLM_STARTUP(n)("KEY").
            if (name == "MESSAGE_KEY" && t[i + 1].kind == TOKEN::IDENT) {
                size_t open = i + 2;
                if (open < t.size() && t[open].text == "TLM_STARTUP" && open + 1 < t.size() &&
                    is(t[open + 1], "("))
                    elements(t, open + 1, &open);
                if (open < t.size() && is(t[open], "(")) {
                    const auto args = elements(t, open);
                    if (!args.empty())
                        add_uses(c, s, args[0], {ANYWHERE});
                }
                continue;
            }
            // key = "KEY"; some_key = c ? "A" : "B";
            if (names_a_key(name) && is(t[i + 1], "=")) {
                size_t j = i + 2, depth = 0;
                for (; j < t.size(); ++j) {
                    if (is_open(t[j]))
                        ++depth;
                    else if (is_close(t[j]) && depth-- == 0)
                        break;
                    else if (depth == 0 && (is(t[j], ";") || is(t[j], ",")))
                        break;
                }
                add_uses(c, s, {i + 2, j}, {ANYWHERE});
                continue;
            }
            if (!is(t[i + 1], "("))
                continue;
            bool listed = false;
            std::vector<std::pair<size_t, size_t>> args;
            for (const KEY_ENTRY& e : key_entries) {
                if (name != e.name || (e.file != nullptr && s.file != e.file))
                    continue;
                listed = true;
                if (args.empty())
                    args = elements(t, i + 1);
                if (static_cast<size_t>(e.argument) < args.size())
                    add_uses(c, s, args[e.argument], e.reach);
            }
            if (listed)
                continue;
            for (auto [h, end] = helpers.equal_range(name); h != end; ++h) {
                if (!h->second.second.empty() && h->second.second != s.file)
                    continue;
                if (args.empty())
                    args = elements(t, i + 1);
                if (static_cast<size_t>(h->second.first) < args.size())
                    add_uses(c, s, args[h->second.first], {ANYWHERE});
            }
        }
    }
    // The literals shaped like the keys of a prefix in use.
    std::set<std::string> prefixes;
    for (const KEY_USE& u : c.uses)
        if (key_shaped(u.key))
            prefixes.insert(u.key.substr(0, u.key.find('_')));
    std::set<std::pair<std::string, std::string>> seen;
    for (const KEY_USE& u : c.uses)
        seen.emplace(u.file, u.key);
    // The first argument of the request argument readers names an XML tag.
    const auto tag_name = [](const std::vector<TOKEN>& tokens, size_t i) {
        return i >= 2 && tokens[i - 1].text == "(" && tokens[i - 2].kind == TOKEN::IDENT &&
               (tokens[i - 2].text == "read_secondary_tag" ||
                tokens[i - 2].text == "read_secondary_attribute");
    };
    for (size_t n = 0; n < sources.size(); ++n)
        for (size_t i = 0; i < sources[n].tokens.size(); ++i) {
            const TOKEN& tok = sources[n].tokens[i];
            if (tok.kind == TOKEN::STRING && key_shaped(tok.text) && !row_texts[n].count(i) &&
                !tag_name(sources[n].tokens, i) && prefixes.count(tok.text.substr(0, tok.text.find('_'))) &&
                !seen.count({sources[n].file, tok.text}))
                c.uses.push_back({tok.text, sources[n].file, tok.line, {ANYWHERE}});
        }
    return c;
}

SOURCE source_of(const std::string& file, const std::string& text)
{
    const bool flex = file.size() > 2 && file.compare(file.size() - 2, 2, ".l") == 0;
    return {file, tokens_of(flex ? without_flex_patterns(text) : text)};
}

std::string source_root() { return fs::weakly_canonical(fs::path(TLM_TEST_DATA) / ".." / "..").string(); }

// The sources of the processor's folders.
std::vector<SOURCE> processor_sources()
{
    static const char* const folders[] = {"utils",     "support", "level0", "level1",
                                          "operators", "server",  "tools"};
    const fs::path root = source_root();
    std::vector<SOURCE> out;
    for (const char* folder : folders) {
        if (!fs::is_directory(root / folder))
            continue;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".y" || ext == ".l"))
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        for (const fs::path& p : files) {
            std::ifstream in(p, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back(source_of(fs::relative(p, root).generic_string(), text.str()));
        }
    }
    return out;
}

std::string where(const KEY_USE& u) { return u.file + ":" + std::to_string(u.line) + ": " + u.key; }

// ---------------------------------------------------------------- known exceptions

// Keys that the sources use although no catalogue registers them: each
// prints "Undefined message" when reported.  Keep this list empty but for
// faults that are known and not yet fixed.
const std::set<std::pair<std::string, std::string>> unregistered_exceptions = {
    // The random-law operand check reports it; no table has a record for it.
    {"level0/parse/parse_typing.cpp", "VER_rdn_fct_operands"},
    // An empty name or expression text; the key has no record by design.
    {"level1/parse/expression_text.cpp", "SCAN_no_string_to_parse"},
    {"level1/text/token_text.cpp", "SCAN_no_string_to_parse"},
    // A second OD algorithm of a name; the key has no record by design.
    {"level1/kb/tlm1_model.cpp", "SCAN_algo_name_used_twice"},
    // A negative factorial argument; the key has no record by design.
    {"operators/op_evaluation.cpp", "INST_negative_fact"},
    // A variable request without a variable name; the key has no record by design.
    {"server/study/kb_edit.cpp", "XML_no_var_name_specified"},
};

// ---------------------------------------------------------------- tests

TEST(MessageKeys, CollectorFindsTheKeysAtEveryKindOfSite)
{
    struct CASE {
        const char* file;
        const char* text;
        std::vector<std::string> keys;
    };
    const CASE cases[] = {
        {"a.cpp", "l0_report(\"TLM_a\", 1); l0_report_main(\"ALL_b\");", {"TLM_a", "ALL_b"}},
        {"a.cpp", "l0_report(c ? \"TLM_a\" : \"TLM_b\", x(\"not_a_key\"));", {"TLM_a", "TLM_b"}},
        {"a.cpp", "x.report(MESSAGE_KEY(\"XML_a\"), \"%s\"); // l0_report(\"TLM_comment\")", {"XML_a"}},
        {"a.cpp", "/* l0_report(\"TLM_c\") */ runner_report(cat, \"RPG_a\", \"a text\");", {"RPG_a"}},
        {"a.cpp",
         "static const MESSAGE_KEY k TLM_STARTUP(3)(\"INST_a\"); const MESSAGE_KEY j(\"INST_b\");",
         {"INST_a", "INST_b"}},
        {"a.cpp", "key = n == 0 ? \"VER_a\" : \"VER_b\"; other = \"VER_c\";", {"VER_a", "VER_b", "VER_c"}},
        {"a.cpp",
         "bool say(int n, const char* key); void f() { say(1, \"SCAN_a\"); say(2, v); }",
         {"SCAN_a"}},
        {"b.cpp",
         "const MESSAGE_ROW r[] = {{\"TLM_row\", 6, \"TLM_text\", nullptr}, {nullptr, 0, nullptr}};",
         {"TLM_row"}},
        {"b.cpp",
         "const char* k[] = {\"TLM_one\", \"TLM_two\"}; const char* f() { return \"TLM_three\"; }",
         {"TLM_one", "TLM_two", "TLM_three"}},
        // A request argument's tag name is no key.
        {"c.cpp",
         "h.read_secondary_tag(\"TLM_tag\", false); read_secondary_attribute(\"VER_attr\", true);"
         " other(\"TLM_four\");",
         {"TLM_four"}},
        {"s.l",
         "%%\n\"GR_LIEN\"   { report(\"SCAN_a\", 1); }\n%%\nvoid report(const char* key, ...);",
         {"SCAN_a"}},
    };
    for (const CASE& c : cases) {
        std::vector<SOURCE> sources = {source_of(c.file, c.text)};
        // A key prefix in use elsewhere makes VER_c and TLM_three keys.
        sources.push_back(source_of("z.cpp", "l0_report(\"TLM_z\"); l0_report(\"VER_z\");"));
        std::vector<std::string> found;
        for (const KEY_USE& u : collect(sources).uses)
            if (u.file == c.file)
                found.push_back(u.key);
        std::sort(found.begin(), found.end());
        std::vector<std::string> expected = c.keys;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << c.text;
    }
}

TEST(MessageKeys, EveryKeyOfTheSourcesIsRegistered)
{
    register_like_the_program();
    const COLLECTION c = collect(processor_sources());

    // The scan reached the sources and each kind of site.
    std::set<std::string> keys;
    for (const KEY_USE& u : c.uses)
        keys.insert(u.key);
    for (const char* k :
         {"TLM_zero_divide", "TLMSEQ_error_no_backtrack", "TLM0_group_all", "SCAN_parse_error",
          "SCAN_in_scanning_object", "SCAN_eof_during_comment", "RPG_system_error", "XML_no_tag_ending",
          "TLMSEQ_dependent_occurrences_error", "VER_not_integer_operand", "INST_op_name_condition",
          "ERR_info_keyword", "TLM_lgn_ABT_error"})
        EXPECT_TRUE(keys.count(k)) << k << " not collected from " << source_root();

    std::set<std::pair<std::string, std::string>> unregistered;
    for (const KEY_USE& u : c.uses) {
        const unsigned found = registered_in(u.key);
        if (reached(u.reach, found))
            continue;
        if (found == 0 && unregistered_exceptions.count({u.file, u.key})) {
            unregistered.emplace(u.file, u.key);
            continue;
        }
        ADD_FAILURE() << where(u) << ": not registered in " << (u.reach.every ? "every one" : "any")
                      << " of the catalogues it reaches (mask " << u.reach.catalogues << ", registered in "
                      << found << "); or its table is not entered as in register_like_the_program";
    }
    // An exception that no longer holds leaves the list.
    for (const auto& e : unregistered_exceptions)
        EXPECT_TRUE(unregistered.count(e)) << e.first << ": " << e.second << " is no longer an exception";
}

// A row whose texts no catalogue holds under its key was replaced by another
// registration of the key with other texts.
TEST(MessageKeys, NoRowIsHiddenByAnotherRowOfItsKey)
{
    register_like_the_program();
    const COLLECTION c = collect(processor_sources());
    EXPECT_GT(c.rows.size(), 500u);
    for (const ROW& row : c.rows) {
        if (!row.texts_known)
            continue;
        const char* french = registered_text(row.french.c_str());
        const char* english = row.english_null ? french : registered_text(row.english.c_str());
        const char* key = row.key.c_str();
        auto same = [&](const auto* entry) {
            return entry != nullptr && std::strcmp(entry->record.texts[0], french) == 0 &&
                   std::strcmp(entry->record.texts[1], english) == 0;
        };
        const bool held = row.error_row ? same(lookup(main_catalogue.records, key)) ||
                                              same(lookup(level0_catalogue.records, key)) ||
                                              same(lookup(spare_catalogue.records, key))
                                        : same(lookup(message_display.records, key)) ||
                                              same(lookup(level0_display.records, key)) ||
                                              same(lookup(keyword_catalogue.records, key)) ||
                                              same(lookup(level0_keyword_catalogue.records, key)) ||
                                              same(lookup(spare_display.records, key));
        EXPECT_TRUE(held) << row.file << ":" << row.line << ": the row of " << row.key
                          << " is replaced by another row of the key with other texts";
    }
}

} // namespace
