// The level-0 operator table: one row per opcode, 139 rows, read by the
// parser, the typing of parse-time expressions, the compiled rules file, the
// instruction printer and the evaluator.  Opcode numbers are stored in
// compiled rules files and never change.
//
// Rows 0 to 83 are typed; rows 84 to 138 are the generic opcodes the parser
// creates before the operand types are known.  A prefix or infix is a fixed
// text or the name of a key of the level-0 display catalogue (msg::TLM0_...),
// printed in the current language.
#pragma once

#include "support/messages/message_names.h"
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "level0/engine/vocabulary.h"

// A word of the level-0 tables: a fixed text (a string literal), the name of
// a key of the level-0 display catalogue, or none (nullptr).
struct TLM_TABLE_WORD {
    // The word does not own this pointer and copies of the word share it, so the characters must
    // live as long as the table does. String literals meet this because they last for the whole
    // run.
    const char* fixed = nullptr; // the fixed text
    // Holds the name of the key, not its translation, so the table can stay constant while the
    // display language changes. tlm_translate_table_text tests key.text to tell a key from a fixed
    // text, which relies on the other two constructors leaving that pointer null.
    MESSAGE_NAME key;            // or the key

    // Not explicit, so that a plain nullptr in a row of TLM_OPCODE_ROWS converts by itself. Both
    // members keep their defaults, and text() then yields null.
    constexpr TLM_TABLE_WORD(std::nullptr_t) {}
    // Binding to an array lets a literal convert directly, with N deduced (4 for "MIN", counting
    // the terminator) and not used further. A plain const char* does not match this constructor. A
    // local character array would match, but its address would be kept beyond its lifetime, so
    // pass literals only.
    template <size_t N> constexpr TLM_TABLE_WORD(const char (&text)[N]) : fixed(text) {}
    // Leaves the fixed text null, which makes text() fall back to the key's own name and makes
    // tlm_translate_table_text ask the catalogue for the display text.
    constexpr TLM_TABLE_WORD(MESSAGE_NAME name) : key(name) {}

    // The fixed text or the key's text; null for none.
    constexpr const char* text() const { return fixed != nullptr ? fixed : key.text; }
};

// X(name, prefix, infix, result nature, operand nature, operand count,
//   computed)
// B/I/R/S/U stand for boolean, integer, real, symbol, unresolved.  computed
// is 1 for the typed opcodes whose value folding computes from constant
// operands (accesses and selections are folded apart), else 0.
#define TLM_OPCODE_ROWS(X)                                                                                   \
    X(OPC_BOOLEAN_ACCESS, nullptr, nullptr, B, B, 1, 0)                                                      \
    X(OPC_BOOL_INTO_INTEGER, nullptr, nullptr, I, B, 1, 1)                                                   \
    X(OPC_BOOL_INTO_REAL, nullptr, nullptr, R, B, 1, 1)                                                      \
    X(OPC_BOOLEAN_EQUAL, nullptr, "=", B, B, 2, 1)                                                           \
    X(OPC_BOOLEAN_NOT_EQUAL, nullptr, "<>", B, B, 2, 1)                                                      \
    X(OPC_BOOLEAN_AND, nullptr, msg::TLM0_ET, B, B, 2, 1)                                                    \
    X(OPC_BOOLEAN_OR, nullptr, msg::TLM0_OU, B, B, 2, 1)                                                     \
    X(OPC_BOOLEAN_NOT, msg::TLM0_NON, nullptr, B, B, 1, 1)                                                   \
    X(OPC_AT_LEAST, msg::TLM0_AU_MOINS, msg::TLM0_PARMI, B, I, 2, 1)                                         \
    X(OPC_BOOLEAN_SELECT, nullptr, "?=", B, I, 3, 0)                                                         \
    X(OPC_BOOL_SEPARATION, nullptr, ",", B, B, 2, 0)                                                         \
    X(OPC_INTEGER_ACCESS, nullptr, nullptr, I, I, 1, 0)                                                      \
    X(OPC_INTEGER_INTO_REAL, nullptr, nullptr, R, I, 1, 1)                                                   \
    X(OPC_INTEGER_MUL, nullptr, "*", I, I, 2, 1)                                                             \
    X(OPC_INTEGER_PLUS, nullptr, "+", I, I, 2, 1)                                                            \
    X(OPC_INTEGER_MINUS, nullptr, "-", I, I, 2, 1)                                                           \
    X(OPC_INTEGER_MODULO, nullptr, "%", I, I, 2, 1)                                                          \
    X(OPC_INTEGER_UNARY_MINUS, "-", nullptr, I, I, 1, 1)                                                     \
    X(OPC_INTEGER_EQUAL, nullptr, "=", B, I, 2, 1)                                                           \
    X(OPC_INTEGER_NOT_EQUAL, nullptr, "<>", B, I, 2, 1)                                                      \
    X(OPC_INTEGER_LESS, nullptr, "<", B, I, 2, 1)                                                            \
    X(OPC_INTEGER_LESS_OR_EQ, nullptr, "<=", B, I, 2, 1)                                                     \
    X(OPC_INTEGER_GREATER, nullptr, ">", B, I, 2, 1)                                                         \
    X(OPC_INTEGER_GREATER_OR_EQ, nullptr, ">=", B, I, 2, 1)                                                  \
    X(OPC_INTEGER_SELECT, nullptr, "?=", I, I, 3, 0)                                                         \
    X(OPC_INTEGER_SEPARATION, nullptr, ",", I, I, 2, 1)                                                      \
    X(OPC_INTEGER_MIN, "MIN", ",", I, I, 2, 1)                                                               \
    X(OPC_INTEGER_MAX, "MAX", ",", I, I, 2, 1)                                                               \
    X(OPC_INTEGER_ABS, "ABS", nullptr, I, I, 1, 1)                                                           \
    X(OPC_INTEGER_FACT, "FACT", nullptr, I, I, 1, 1)                                                         \
    X(OPC_INTEGER_LNFACT, "LNFACT", nullptr, R, I, 1, 1)                                                     \
    X(OPC_REAL_ACCESS, nullptr, nullptr, R, R, 1, 0)                                                         \
    X(OPC_REAL_CEIL, "CEIL", nullptr, I, R, 1, 1)                                                            \
    X(OPC_REAL_FLOOR, "FLOOR", nullptr, I, R, 1, 1)                                                          \
    X(OPC_REAL_NINT, "NINT", nullptr, I, R, 1, 1)                                                            \
    X(OPC_REAL_MUL, nullptr, "*", R, R, 2, 1)                                                                \
    X(OPC_REAL_DIV, nullptr, "/", R, R, 2, 1)                                                                \
    X(OPC_REAL_PLUS, nullptr, "+", R, R, 2, 1)                                                               \
    X(OPC_REAL_MINUS, nullptr, "-", R, R, 2, 1)                                                              \
    X(OPC_REAL_POWER, nullptr, "**", R, R, 2, 1)                                                             \
    X(OPC_REAL_UNARY_MINUS, "-", nullptr, R, R, 1, 1)                                                        \
    X(OPC_REAL_EQUAL, nullptr, "=", B, R, 2, 1)                                                              \
    X(OPC_REAL_NOT_EQUAL, nullptr, "<>", B, R, 2, 1)                                                         \
    X(OPC_REAL_LESS, nullptr, "<", B, R, 2, 1)                                                               \
    X(OPC_REAL_LESS_OR_EQ, nullptr, "<=", B, R, 2, 1)                                                        \
    X(OPC_REAL_GREATER, nullptr, ">", B, R, 2, 1)                                                            \
    X(OPC_REAL_GREATER_OR_EQ, nullptr, ">=", B, R, 2, 1)                                                     \
    X(OPC_REAL_SELECT, nullptr, "?=", R, I, 3, 0)                                                            \
    X(OPC_REAL_SEPARATION, nullptr, ",", R, R, 2, 0)                                                         \
    X(OPC_REAL_MIN, "MIN", ",", R, R, 2, 1)                                                                  \
    X(OPC_REAL_MAX, "MAX", ",", R, R, 2, 1)                                                                  \
    X(OPC_REAL_ABS, "ABS", nullptr, R, R, 1, 1)                                                              \
    X(OPC_REAL_SIN, "SIN", nullptr, R, R, 1, 1)                                                              \
    X(OPC_REAL_COS, "COS", nullptr, R, R, 1, 1)                                                              \
    X(OPC_REAL_TAN, "TAN", nullptr, R, R, 1, 1)                                                              \
    X(OPC_REAL_ATAN, "ATAN", nullptr, R, R, 1, 1)                                                            \
    X(OPC_REAL_EXP, "EXP", nullptr, R, R, 1, 1)                                                              \
    X(OPC_REAL_LN, "LN", nullptr, R, R, 1, 1)                                                                \
    X(OPC_REAL_LOG, "LOG", nullptr, R, R, 1, 1)                                                              \
    X(OPC_REAL_SQRT, "SQRT", nullptr, R, R, 1, 1)                                                            \
    X(OPC_SYMBOL_ACCESS, nullptr, nullptr, S, S, 1, 0)                                                       \
    X(OPC_SYMBOL_EQUAL, nullptr, "=", B, S, 2, 1)                                                            \
    X(OPC_SYMBOL_NOT_EQUAL, nullptr, "<>", B, S, 2, 1)                                                       \
    X(OPC_SYMBOL_SELECT, nullptr, "?=", S, I, 3, 0)                                                          \
    X(OPC_SYMBOL_SEPARATION, nullptr, ",", S, S, 2, 0)                                                       \
    X(OPC_RAND, "RAND", nullptr, R, U, 0, 0)                                                                 \
    X(OPC_CURRENT_DATE, msg::TLM0_DATE_COURANTE, nullptr, R, U, 0, 0)                                        \
    X(OPC_INTEGRAL, msg::TLM0_INTEGRALE, nullptr, R, R, 1, 0)                                                \
    X(OPC_ALREADY_REALIZED, msg::TLM0_DEJA_REALISE, nullptr, B, B, 1, 0)                                     \
    X(OPC_SOJOURN_TIME, msg::TLM0_TEMPS_DE_SEJOUR, nullptr, R, B, 1, 0)                                      \
    X(OPC_RAND_EXP, "RAND_EXP", nullptr, R, R, 1, 0)                                                         \
    X(OPC_RAND_WEI, "RAND_WEI", nullptr, R, R, 1, 0)                                                         \
    X(OPC_RAND_CYCLE, "RAND_CYCLE", nullptr, R, R, 1, 0)                                                     \
    X(OPC_RAND_POINT, "RAND_POINT", nullptr, R, R, 1, 0)                                                     \
    X(OPC_RAND_UNI, "RAND_UNI", nullptr, R, R, 1, 0)                                                         \
    X(OPC_RAND_TRIANGLE, "RAND_TRIANGLE", nullptr, R, R, 1, 0)                                               \
    X(OPC_RAND_GUMBEL, "RAND_GUMBEL", nullptr, R, R, 1, 0)                                                   \
    X(OPC_RAND_FRECHET, "RAND_FRECHET", nullptr, R, R, 1, 0)                                                 \
    X(OPC_RAND_PARETO, "RAND_PARETO", nullptr, R, R, 1, 0)                                                   \
    X(OPC_RAND_NORMAL, "RAND_NORMAL", nullptr, R, R, 1, 0)                                                   \
    X(OPC_RAND_ERLANG, "RAND_ERLANG", nullptr, R, R, 1, 0)                                                   \
    X(OPC_RAND_LGN, "RAND_LGN", nullptr, R, R, 1, 0)                                                         \
    X(OPC_RAND_GAMMA, "RAND_GAMMA", nullptr, R, R, 1, 0)                                                     \
    X(OPC_RAND_BETA, "RAND_BETA", nullptr, R, R, 1, 0)                                                       \
    X(OPC_GEN_EMPTY, nullptr, "", U, U, 2, 0)                                                                \
    X(OPC_GEN_MUL, nullptr, "*", U, U, 2, 0)                                                                 \
    X(OPC_GEN_DIV, nullptr, "/", U, U, 2, 0)                                                                 \
    X(OPC_GEN_PLUS, nullptr, "+", U, U, 2, 0)                                                                \
    X(OPC_GEN_MINUS, nullptr, "-", U, U, 2, 0)                                                               \
    X(OPC_GEN_UNARY_MINUS, "-", nullptr, U, U, 1, 0)                                                         \
    X(OPC_GEN_EQUAL, nullptr, "=", U, U, 2, 0)                                                               \
    X(OPC_GEN_NOT_EQUAL, nullptr, "<>", U, U, 2, 0)                                                          \
    X(OPC_GEN_LESS, nullptr, "<", U, U, 2, 0)                                                                \
    X(OPC_GEN_LESS_OR_EQ, nullptr, "<=", U, U, 2, 0)                                                         \
    X(OPC_GEN_GREATER, nullptr, ">", U, U, 2, 0)                                                             \
    X(OPC_GEN_GREATER_OR_EQ, nullptr, ">=", U, U, 2, 0)                                                      \
    X(OPC_GEN_AND, nullptr, msg::TLM0_ET, U, U, 2, 0)                                                        \
    X(OPC_GEN_OR, nullptr, msg::TLM0_OU, U, U, 2, 0)                                                         \
    X(OPC_GEN_NOT, msg::TLM0_NON, nullptr, U, U, 1, 0)                                                       \
    X(OPC_GEN_AT_LEAST, msg::TLM0_AU_MOINS, msg::TLM0_PARMI, U, U, 2, 0)                                     \
    X(OPC_GEN_SEPARATION, nullptr, ",", U, U, 2, 0)                                                          \
    X(OPC_GEN_MODULO, nullptr, "%", U, U, 2, 0)                                                              \
    X(OPC_GEN_POWER, nullptr, "**", U, U, 2, 0)                                                              \
    X(OPC_GEN_SELECT, nullptr, "?=", U, U, 2, 0)                                                             \
    X(OPC_GEN_MIN, "MIN", ",", U, U, 2, 0)                                                                   \
    X(OPC_GEN_MAX, "MAX", ",", U, U, 2, 0)                                                                   \
    X(OPC_GEN_SIN, "SIN", nullptr, U, U, 1, 0)                                                               \
    X(OPC_GEN_COS, "COS", nullptr, U, U, 1, 0)                                                               \
    X(OPC_GEN_TAN, "TAN", nullptr, U, U, 1, 0)                                                               \
    X(OPC_GEN_ATAN, "ATAN", nullptr, U, U, 1, 0)                                                             \
    X(OPC_GEN_EXP, "EXP", nullptr, U, U, 1, 0)                                                               \
    X(OPC_GEN_LN, "LN", nullptr, U, U, 1, 0)                                                                 \
    X(OPC_GEN_LOG, "LOG", nullptr, U, U, 1, 0)                                                               \
    X(OPC_GEN_SQRT, "SQRT", nullptr, U, U, 1, 0)                                                             \
    X(OPC_GEN_ABS, "ABS", nullptr, U, U, 1, 0)                                                               \
    X(OPC_GEN_FACT, "FACT", nullptr, U, U, 1, 0)                                                             \
    X(OPC_GEN_LNFACT, "LNFACT", nullptr, U, U, 1, 0)                                                         \
    X(OPC_GEN_NINT, "NINT", nullptr, U, U, 1, 0)                                                             \
    X(OPC_GEN_CEIL, "CEIL", nullptr, U, U, 1, 0)                                                             \
    X(OPC_GEN_FLOOR, "FLOOR", nullptr, U, U, 1, 0)                                                           \
    X(OPC_GEN_RAND, "RAND", nullptr, U, U, 0, 0)                                                             \
    X(OPC_GEN_CURRENT_DATE, msg::TLM0_DATE_COURANTE, nullptr, U, U, 0, 0)                                    \
    X(OPC_GEN_INTEGRAL, msg::TLM0_INTEGRALE, nullptr, U, U, 1, 0)                                            \
    X(OPC_GEN_ALREADY_REALIZED, msg::TLM0_DEJA_REALISE, nullptr, U, U, 1, 0)                                 \
    X(OPC_GEN_SOJOURN_TIME, msg::TLM0_TEMPS_DE_SEJOUR, nullptr, U, U, 1, 0)                                  \
    X(OPC_GEN_RAND_EXP, "RAND_EXP", nullptr, U, U, 1, 0)                                                     \
    X(OPC_GEN_RAND_WEI, "RAND_WEI", nullptr, U, U, 1, 0)                                                     \
    X(OPC_GEN_RAND_CYCLE, "RAND_CYCLE", nullptr, U, U, 1, 0)                                                 \
    X(OPC_GEN_RAND_POINT, "RAND_POINT", nullptr, U, U, 1, 0)                                                 \
    X(OPC_GEN_RAND_UNI, "RAND_UNI", nullptr, U, U, 1, 0)                                                     \
    X(OPC_GEN_RAND_TRIANGLE, "RAND_TRIANG", nullptr, U, U, 1, 0)                                             \
    X(OPC_GEN_RAND_GUMBEL, "RAND_GUMBEL", nullptr, U, U, 1, 0)                                               \
    X(OPC_GEN_RAND_FRECHET, "RAND_FRECHET", nullptr, U, U, 1, 0)                                             \
    X(OPC_GEN_RAND_PARETO, "RAND_PARETO", nullptr, U, U, 1, 0)                                               \
    X(OPC_GEN_RAND_NORMAL, "RAND_NORMAL", nullptr, U, U, 1, 0)                                               \
    X(OPC_GEN_RAND_ERLANG, "RAND_ERL", nullptr, U, U, 1, 0)                                                  \
    X(OPC_GEN_RAND_LGN, "RAND_LGN", nullptr, U, U, 1, 0)                                                     \
    X(OPC_GEN_RAND_GAMMA, "RAND_GAMMA", nullptr, U, U, 1, 0)                                                 \
    X(OPC_GEN_RAND_BETA, "RAND_BETA", nullptr, U, U, 1, 0)

// A row's position in TLM_OPCODE_ROWS is its opcode number: OPC_BOOLEAN_ACCESS is 0, OPC_GEN_EMPTY
// is 84 and OPC_GEN_RAND_BETA is 138. Inserting, removing or moving a row renumbers those after
// it, and numbers already stored in compiled rules files would then select other operators. A row
// added at the end keeps the existing numbers, but it lands in the range that the lookups treat as
// generic.
enum TLM_OPCODE : uint16_t {
// Only the name is used; the other six arguments vanish in the expansion. That is why the letters
// B, I, R, S and U need no definition here, whereas the table definition has to define them before
// it expands the same list.
#define TLM_OPCODE_ENUM(name, prefix, infix, result, operand, count, computed) name,
    // Each row leaves an enumerator with a trailing comma, so TLM_OPCODE_COUNT follows the last
    // one and takes the next value: 138 for the last row gives 139. It is a count and an exclusive
    // upper bound, not an opcode.
    TLM_OPCODE_ROWS(TLM_OPCODE_ENUM)
#undef TLM_OPCODE_ENUM
        TLM_OPCODE_COUNT
};
// Catches a row added or dropped by accident. It checks the count alone: two rows exchanged still
// make 139 and compile, although both opcode numbers have changed. A deliberate addition has to
// update this number and the ranges quoted in the comments.
static_assert(TLM_OPCODE_COUNT == 139, "the level-0 operator table has 139 rows");

// First generic opcode: 84..138 are created by the parser before typing.
constexpr uint16_t TLM_FIRST_GENERIC_OPCODE = OPC_GEN_EMPTY;

// An aggregate filled by position from TLM_OPCODE_ROW_INIT, so the members must stay in the order
// of that initialiser. The two natures and the operand count share one type, and exchanging them
// would compile without a message. As an example, the row of OPC_INTEGER_LESS reads: no prefix,
// infix "<", boolean result, integer operands, two operands, computed.
struct TLM_OPCODE_ROW {
    // Holds by construction, since the enum and the table expand the same list in the same order.
    // The type is the underlying type of TLM_OPCODE.
    uint16_t opcode;       // equal to the row index
    // Set for named functions, unary operators and the zero-operand rows. The MIN, MAX and
    // at-least rows have both a prefix and an infix, because their operands need a word in front
    // and a separator between. Access and conversion rows such as OPC_INTEGER_INTO_REAL have
    // neither word, so code that prints an opcode must be ready for null.
    TLM_TABLE_WORD prefix; // printed before the operands, or null
    // Null in each row with fewer than two operands and given in each row with two or three.
    // tlm_opcode_text relies on this when it picks the word from the operand count alone; a new
    // two-operand row without an infix would make it return null.
    TLM_TABLE_WORD infix;  // printed between two operands, or null
    // A DOMAIN_ value, which may differ from the operand nature: comparisons give a boolean,
    // OPC_REAL_CEIL turns a real into an integer and OPC_INTEGER_LNFACT an integer into a real.
    // Generic rows hold DOMAIN_NONE, as their result is unknown until the operands are typed.
    int32_t result_nature;
    // The typed selections hold integer here whatever they return: OPC_REAL_SELECT has an integer
    // first operand and a real result. DOMAIN_NONE does not by itself mean a generic row, because
    // OPC_RAND and OPC_CURRENT_DATE are typed but have no operand to describe.
    int32_t operand_nature; // for three-operand rows, of the first operand
    // Zero for the RAND and current-date rows, typed and generic. Three occurs only in the four
    // typed selections; their generic counterpart OPC_GEN_SELECT has two, so a count read before
    // typing cannot be reused after it.
    int32_t operand_count;  // 0 to 3
    // Must stay false for rows whose value depends on more than their operands. OPC_RAND has no
    // operand at all, and folding it would freeze one draw into a constant; the same goes for
    // OPC_CURRENT_DATE. Generic rows are all false.
    bool computed;          // folded from constant operands
};

// A const object at namespace scope has internal linkage by default. This earlier extern
// declaration gives the definition in tlm_opcode.cpp external linkage, so the inline functions
// below read the one shared table from wherever they are included.
extern const TLM_OPCODE_ROW TLM_OPCODE_TABLE[TLM_OPCODE_COUNT];

// Raw fields of the row of an opcode (0 to 138; asserted).  Inline: the
// evaluator reads them for every instruction.
inline const TLM_OPCODE_ROW& tlm_opcode_row(unsigned opcode)
{
    // The check disappears when NDEBUG is defined, so being in range is a precondition for the
    // caller: a number read from a file has to be checked against TLM_OPCODE_COUNT before it
    // reaches this function. TLM_OPCODE_COUNT itself, 139, is already out of range.
    assert(opcode < TLM_OPCODE_COUNT);
    // Direct indexing works because the opcode equals the row index. The reference points into a
    // table that lasts for the whole run, so callers may keep it.
    return TLM_OPCODE_TABLE[opcode];
}
// Gives back its own argument for a valid opcode, narrowed to the 16-bit type of the enum.
inline uint16_t tlm_opcode_code(unsigned opcode) { return tlm_opcode_row(opcode).opcode; }
// Untranslated: for OPC_BOOLEAN_NOT this is the name of the catalogue key, not a word to show to a
// user. Rows with a fixed text, such as "-" for OPC_INTEGER_UNARY_MINUS, give the same result here
// and in tlm_opcode_prefix_text.
inline const char* tlm_opcode_prefix(unsigned opcode) { return tlm_opcode_row(opcode).prefix.text(); }
// Untranslated as well, and null for opcodes with fewer than two operands. OPC_BOOLEAN_AND gives a
// key name, OPC_INTEGER_MIN gives ",".
inline const char* tlm_opcode_infix(unsigned opcode) { return tlm_opcode_row(opcode).infix.text(); }
// From TLM_FIRST_GENERIC_OPCODE on, the answer is DOMAIN_NONE, so it tells something about a value
// only once the opcode is typed.
inline int32_t tlm_opcode_result_nature(unsigned opcode) { return tlm_opcode_row(opcode).result_nature; }
// Not a substitute for the result nature: OPC_REAL_LESS answers real here although it yields a
// boolean. For a typed selection it describes the first operand only and says nothing about the
// other two.
inline int32_t tlm_opcode_operand_nature(unsigned opcode) { return tlm_opcode_row(opcode).operand_nature; }
// Separates operators that share a sign: OPC_INTEGER_MINUS has two operands and
// OPC_INTEGER_UNARY_MINUS has one, though both are written "-".
inline int32_t tlm_opcode_operand_count(unsigned opcode) { return tlm_opcode_row(opcode).operand_count; }
// OPC_REAL_PLUS answers true and OPC_GEN_PLUS false, so this flag is useful only after typing.
// False does not rule out folding, since accesses and selections are handled apart from it.
inline bool tlm_opcode_computed(unsigned opcode) { return tlm_opcode_row(opcode).computed; }

// A table word ready for printing: none gives null, a key its display text
// in the current language, a fixed text itself.
const char* tlm_translate_table_text(TLM_TABLE_WORD word);

// Prefix / infix texts of an opcode, translated as above.
const char* tlm_opcode_prefix_text(unsigned opcode);
// For operators with both words this is only the separator: OPC_GEN_MIN gives "," here and "MIN"
// as its prefix. tlm_opcode_text also returns the "," in that case, because the row has two
// operands, so a caller that wants the function name must ask for the prefix.
const char* tlm_opcode_infix_text(unsigned opcode);
// The infix text when the operand count is 2 or more, else the prefix text.
const char* tlm_opcode_text(unsigned opcode);

// First generic opcode (84..138) whose translated prefix (infix) text equals
// `text` exactly; -1 when none.
int tlm_generic_opcode_by_prefix(const char* text);
// When several rows share an infix, the lowest opcode wins. "," therefore gives OPC_GEN_SEPARATION
// (100) and never OPC_GEN_MIN (104) or OPC_GEN_MAX (105), which are found by their prefixes. The
// two searches are not interchangeable: "-" gives OPC_GEN_MINUS (88) here and OPC_GEN_UNARY_MINUS
// (89) by prefix. Words taken from the catalogue match in the current display language, so the
// same text may be found in one language and not in another. A null text gives -1.
int tlm_generic_opcode_by_infix(const char* text);
