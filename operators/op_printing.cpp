// Printing of expression nodes in source form, and the writer of
// expressions into level-1 text with line breaking.
//
// Each family writes its keyword (the display word of its keyword key in the
// current language), its operands and its separators.  An operand is printed
// with top 1 where no parentheses are needed around it (a whole expression, a
// list item, a function argument), else with top 0; the families that
// parenthesize do so only when they receive top 0.  Names, symbols and
// formats come from outside: they are written in the forms of
// level1/text/quoted_text.h, so that the text reads back as the same node.
#include "operators/operator_classes.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/fiab_data.h"
#include "level1/text/quoted_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

// Whether write_expression breaks its lines; cleared while a study is instantiated.
bool line_breaking = true;

// The display word of a key symbol, and of a key text (its symbol interned once per word).
const char* word(const uint32_t* key_symbol) { return keyword_text(*key_symbol); }

struct KEY_WORD {
    MESSAGE_NAME key;
    uint32_t symbol = 0;
    bool set = false;

    uint32_t key_symbol() { return *cached_key_symbol(symbol, set, key); }
    const char* text() { return keyword_text(key_symbol()); }
};
KEY_WORD of_keyword{msg::INST_op_of_keyword};
KEY_WORD myself_keyword{msg::INST_op_name_myself};
KEY_WORD true_keyword{msg::INST_op_true_keyword};
KEY_WORD false_keyword{msg::INST_op_false_keyword};
KEY_WORD object_keyword{msg::INST_of_type_object_keyword};
KEY_WORD infinite_keyword{msg::INST_infinite_keyword};

const char* name_text(const SYMBOL_TAB* names, uint32_t symbol)
{
    return names != nullptr ? names->text(symbol) : "";
}

void write_name(std::ostream& out, const SYMBOL_TAB* names, uint32_t symbol)
{
    write_tlm_name(out, name_text(names, symbol));
}

// Opens and closes the parentheses of a family that needs them inside an operator.
void open(std::ostream& out, bool top)
{
    if (!top)
        out << '(';
}
void close(std::ostream& out, bool top)
{
    if (!top)
        out << ')';
}

// In parentheses at top 0: operand 1, the keyword between `before` and
// `after`, operand 2; the operands printed with `operands_top`.  Operands of
// the same operator print the same way: sums, conjunctions and lists over
// many objects nest deeply, so they are written from a stack of the parts
// still to write rather than by recursion.
std::ostream& print_infix(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names, bool top,
                          const char* keyword, const char* before, const char* after, bool operands_top)
{
    struct PART {
        TLM1_EXPRESSION node;
        bool top;
        uint8_t next; // 0: opening and operand 1, 1: keyword and operand 2, 2: closing
    };
    const uint32_t op = node.key().op;
    std::vector<PART> stack{PART{node, top, 0}};
    while (!stack.empty()) {
        PART& part = stack.back();
        const uint8_t next = part.next++;
        if (next == 2) {
            close(out, part.top);
            stack.pop_back();
            continue;
        }
        if (next == 0)
            open(out, part.top);
        else
            out << before << keyword << after;
        const TLM1_EXPRESSION operand = next == 0 ? part.node.operand1() : part.node.operand2();
        if (operand && operand.key().op == op)
            stack.push_back(PART{operand, operands_top, 0});
        else
            operand.print(out, names, operands_top);
    }
    return out;
}

bool has_keyword_key(const TLM1_OPERATOR& op, MESSAGE_NAME key)
{
    return std::strcmp(op.row().keyword_key, key) == 0;
}

double real_of(const TLM1_EXPRESSION& literal)
{
    const uint64_t bits = uint64_t(literal.key().w2) << 32 | literal.key().w1;
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Whether the left operand of an operator that binds tighter than a
// negation (a power, a choice) must be put between parentheses: a negation,
// or a negative literal, would otherwise take the operator as its operand.
bool is_negative_base(const TLM1_EXPRESSION& base)
{
    const uint32_t id = base.key().op;
    if (id == qop_gen_unary_minus_id || id == qop_integer_unary_minus_id || id == qop_real_unary_minus_id)
        return true;
    if (id == qop_integer_access_id)
        return static_cast<int32_t>(base.key().w1) < 0;
    return id == qop_real_access_id && real_of(base) < 0.0;
}

// A name of a symbol-and-expression node: "NM" expanded, MOI_MEME for none.
void write_expanded_name(std::ostream& out, const SYMBOL_TAB* names, uint32_t name)
{
    if (name == 0)
        out << myself_keyword.text();
    else if (names != nullptr)
        write_tlm_name(out, TLM1_OPERATOR::expand_nm(name, *names));
}

bool designates_object(const TLM1_EXPRESSION& node);

// A name, or a name "DE" an object.
bool names_object_chain(const TLM1_EXPRESSION& node)
{
    return node.key().w2 == 0 || designates_object(node.operand2());
}

// Whether the node names an object, as the operand of "DE" does (a name read
// as a constant, or over an argument list, is read from the call form).
bool designates_object(const TLM1_EXPRESSION& node)
{
    switch (node.op().access_kind()) {
    case ACCESS_OBJECT:
    case ACCESS_ALIAS:
        return true;
    case ACCESS_INTERFACE:
        return names_object_chain(node);
    case ACCESS_VARIABLE:
        return node.key().op == qop_variable_access_id && names_object_chain(node);
    case ACCESS_UNRESOLVED:
        return node.key().op != unresolved_constant_access_id && names_object_chain(node);
    default:
        return false;
    }
}

// A prefixed operator without its parentheses: K x K2 y.
std::ostream& print_prefixed_parts(std::ostream& out, const QOP_PREFIXED& op, const TLM1_EXPRESSION& node,
                                   const SYMBOL_TAB* names)
{
    out << word(op.keyword()) << ' ';
    node.operand1().print(out, names, false) << ' ' << word(op.second_keyword()) << ' ';
    return node.operand2().print(out, names, false);
}

// The prefixed actions: the action of an object's context is one of them
// without parentheses, which the grammar does not take there.
bool is_prefixed_action(const TLM1_EXPRESSION& node)
{
    const uint32_t id = node.key().op;
    return id == qop_for_all_id || id == qop_create_id || id == qop_name_id || id == qop_interface_add_id ||
           id == qop_interface_del_id;
}

std::ostream& print_tight_operand(std::ostream& out, const TLM1_EXPRESSION& operand, const SYMBOL_TAB* names)
{
    if (!is_negative_base(operand))
        return operand.print(out, names, false);
    out << '(';
    return operand.print(out, names, false) << ')';
}

} // namespace

// ---------------------------------------------------------------- one operand

// The keyword, then the operand: a conversion (whose word is empty) passes its
// own top on, any other class 0.
std::ostream& QOP_WITH_ONE_EXPR::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                       const SYMBOL_TAB* names, bool top) const
{
    out << word(keyword()) << ' ';
    if (node.key().w1 != 0)
        node.operand1().print(out, names, has_keyword_key(*this, msg::INST_op_no_name) ? top : false);
    return out;
}

std::ostream& QOP_STOP::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                              bool) const
{
    out << word(keyword());
    if (node.key().w1 != 0) {
        out << '(';
        node.operand1().print(out, names, true) << ')';
    }
    return out;
}

// Functions and the other unary computations: K(x), or K and a blank without operand.
std::ostream& QOP_UNARY_COMPUTATION::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                           const SYMBOL_TAB* names, bool) const
{
    out << word(keyword());
    if (node.key().w1 == 0)
        return out << ' ';
    out << '(';
    return node.operand1().print(out, names, true) << ')';
}

std::ostream& QOP_REAL_RND_FCT::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                      bool top) const
{
    return QOP_UNARY_COMPUTATION::print(out, node, names, top);
}

std::ostream& QOP_BOOLEAN_NOT::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                     bool top) const
{
    open(out, top);
    out << word(keyword()) << ' ';
    node.operand1().print(out, names, false);
    close(out, top);
    return out;
}

// ---------------------------------------------------------------- two operands

std::ostream& QOP_WITH_TWO_EXPRS::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                        const SYMBOL_TAB* names, bool top) const
{
    return print_infix(out, node, names, top, word(keyword()), " ", " ", false);
}

// The context reaches to the end of its expression: its operand 2 needs no parentheses.
std::ostream& QOP_CONTEXT::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                 bool top) const
{
    open(out, top);
    node.operand1().print(out, names, false) << ' ' << word(keyword()) << ' ';
    const TLM1_EXPRESSION action = node.operand2();
    if (is_prefixed_action(action))
        print_prefixed_parts(out, static_cast<const QOP_PREFIXED&>(action.op()), action, names);
    else
        action.print(out, names, true);
    close(out, top);
    return out;
}

std::ostream& QOP_REAL_POWER::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                    bool top) const
{
    TLM1_EXPRESSION base = node.operand1();
    if (base.key().op == qop_integer_into_real_id)
        base = base.operand1();
    open(out, top);
    print_tight_operand(out, base, names) << ' ' << word(keyword()) << ' ';
    node.operand2().print(out, names, false);
    close(out, top);
    return out;
}

std::ostream& QOP_SEPARATION::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                    bool top) const
{
    return print_infix(out, node, names, top, word(keyword()), "", " ", true);
}

std::ostream& QOP_ACTION_SEPARATION::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                           const SYMBOL_TAB* names, bool top) const
{
    return print_infix(out, node, names, top, word(keyword()), "", "\n", true);
}

std::ostream& QOP_GEN_IF::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                bool top) const
{
    open(out, top);
    print_tight_operand(out, node.operand1(), names) << ' ' << word(keyword()) << " (";
    node.operand2().print(out, names, true) << ')';
    close(out, top);
    return out;
}

// Never in parentheses: a given part and a filtered set stand where no operator takes them.
std::ostream& QOP_GEN_CARTESIAN_PRODUCT::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                               const SYMBOL_TAB* names, bool) const
{
    node.operand1().print(out, names, false) << ' ' << word(keyword()) << ' ';
    return node.operand2().print(out, names, false);
}

std::ostream& QOP_VERIFYING::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                   bool) const
{
    node.operand1().print(out, names, false) << ' ' << word(keyword()) << ' ';
    return node.operand2().print(out, names, false);
}

std::ostream& QOP_OF_TYPE::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                 bool) const
{
    if (node.key().w1 != 0)
        node.operand1().print(out, names, false);
    else
        out << object_keyword.text();
    if (node.key().w2 != 0) {
        out << ' ' << word(keyword()) << ' ';
        node.operand2().print(out, names, false);
    }
    return out;
}

std::ostream& QOP_PREFIXED::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                  bool) const
{
    out << '(';
    return print_prefixed_parts(out, *this, node, names) << ')';
}

// The grammar asks for the parentheses of the list, even around one item.
std::ostream& QOP_WITHIN::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                bool) const
{
    out << '(' << word(keyword()) << ' ';
    node.operand1().print(out, names, false) << ' ' << word(second_keyword()) << " (";
    return node.operand2().print(out, names, true) << "))";
}

std::ostream& QOP_K_OUT_OF_N::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                    bool) const
{
    out << word(keyword()) << ' ';
    node.operand1().print(out, names, false) << ' ' << word(second_keyword()) << ' ';
    return node.operand2().print(out, names, false);
}

// ---------------------------------------------------------------- accesses

std::ostream& QOP_BOOLEAN_ACCESS::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB*,
                                        bool) const
{
    return out << (node.key().w1 != 0 ? true_keyword.text() : false_keyword.text());
}

std::ostream& QOP_INTEGER_ACCESS::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB*,
                                        bool) const
{
    // Not through the stream: its locale could group the digits.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int32_t>(node.key().w1)).ptr;
    return out.write(digits, end - digits);
}

// Messages show 7 significant digits; a writer's stream the text that reads back as the same double.
std::ostream& QOP_REAL_ACCESS::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB*,
                                     bool) const
{
    const double value = real_of(node);
    return out << (is_source_text_stream(out) ? real_source_text(value) : real_message_text(value));
}

// The value the parameter record gives the parameter, printed as a whole
// in place of the access, with the failure's name not substituted for "NM"
// the while; else the default of the code.
std::ostream& QOP_PARAM_ACCESS::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                      bool top) const
{
    const uint32_t code = node.key().w1;
    const uint32_t value = fiab_param_values[code];
    if (value != 0 && node.table() != nullptr) {
        const uint32_t model_name = fiab_param_values.words[FIAB_WORD_MODEL_NAME];
        fiab_param_values.words[FIAB_WORD_MODEL_NAME] = 0;
        try {
            node.table()->node(value).print(out, names, top);
        } catch (...) {
            fiab_param_values.words[FIAB_WORD_MODEL_NAME] = model_name;
            throw;
        }
        fiab_param_values.words[FIAB_WORD_MODEL_NAME] = model_name;
        return out;
    }
    if (code == FIAB_WORD_CONDITION)
        return out << true_keyword.text();
    if (code <= FIAB_LAST_PARAMETER)
        return out << '0';
    return out;
}

std::ostream& QOP_RESOLVE_SYSTEM::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                        const SYMBOL_TAB* names, bool) const
{
    out << word(keyword()) << '(';
    write_name(out, names, node.key().w1);
    return out << ')';
}

std::ostream& QOP_GEN_SYMBOL_ACCESS::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                           const SYMBOL_TAB* names, bool) const
{
    write_quoted_symbol(out, name_text(names, node.key().w1));
    return out;
}

std::ostream& QOP_OBJECT_ACCESS::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                       const SYMBOL_TAB* names, bool) const
{
    write_name(out, names, node.key().w1);
    return out;
}

std::ostream& QOP_TYPE_ACCESS::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                     bool) const
{
    write_name(out, names, node.key().w1);
    return out;
}

std::ostream& QOP_ALIAS_ACCESS::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                      bool) const
{
    if (node.key().w1 == 0)
        return out << myself_keyword.text();
    write_name(out, names, node.key().w1);
    return out;
}

// ---------------------------------------------------------------- symbol and expression

std::ostream& QOP_SYMBOL_AND_EXPR::print_with_keyword(std::ostream& out, const TLM1_EXPRESSION& node,
                                                      const SYMBOL_TAB* names, bool, uint32_t key) const
{
    write_expanded_name(out, names, node.key().w1);
    if (node.key().w2 != 0) {
        out << ' ' << keyword_text(key) << ' ';
        node.operand2().print(out, names, false);
    }
    return out;
}

// "name DE object"; over an argument that designates no object (a list, a
// computation, a literal), the call form "name(argument)", which is what the
// grammar reads.
std::ostream& QOP_SYMBOL_AND_EXPR::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                         const SYMBOL_TAB* names, bool top) const
{
    if (node.key().w2 == 0 || designates_object(node.operand2()))
        return print_with_keyword(out, node, names, top, of_keyword.key_symbol());
    write_expanded_name(out, names, node.key().w1);
    out << '(';
    return node.operand2().print(out, names, true) << ')';
}

std::ostream& QOP_ALIAS_CREATION::print(std::ostream& out, const TLM1_EXPRESSION& node,
                                        const SYMBOL_TAB* names, bool top) const
{
    return print_with_keyword(out, node, names, top, *keyword());
}

// A blank, the format between double quotes, then its arguments in
// parentheses: the grammar asks for them, even around no argument.
std::ostream& QOP_FORMAT::print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                bool) const
{
    out << ' ';
    write_quoted_text(out, name_text(names, node.key().w1));
    out << '(';
    if (node.key().w2 != 0)
        node.operand2().print(out, names, true);
    return out << ')';
}

// ---------------------------------------------------------------- level-1 text

std::string cardinality_text(int32_t value)
{
    return value == -1 ? std::string(infinite_keyword.text()) : std::to_string(value);
}

void set_instantiation_done(bool flag) { line_breaking = flag; }

// Lines break after the last blank, line end or parenthesis seen before the
// width; a blank or line end at the break is dropped, a parenthesis stays at
// the end of its line.  A quoted text, a quoted symbol and a bar name hold no
// break point.
void line_breaking_write(std::ostream& out, std::string_view text, uint32_t first_column, uint32_t indent,
                         uint32_t width)
{
    const uint32_t available = width > first_column ? width - first_column : 0;
    const size_t none = std::string_view::npos;
    size_t line_start = 0;
    size_t brk = none; // index of the current break point
    bool kept = false; // the break point is a parenthesis, written at the end of the line
    char quote = '\0'; // the quotation mark, apostrophe or bar of the token being walked
    uint32_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        column += c == '\t' ? 4 : 1;
        if (quote != '\0') {
            if (c == quote)
                quote = '\0';
        } else if (c == '"' || c == '\'' || c == '|') {
            quote = c;
        }
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (quote == '\0') {
            if (next == '\0' || next == '\n' || next == ' ') {
                brk = i + 1;
                kept = false;
                if (next == '\n')
                    column = available + 1;
            } else if (next == '(' || next == ')') {
                brk = i + 1;
                kept = true;
            }
        }
        if (brk == none || (column <= available && i + 1 < text.size()))
            continue;
        const size_t end = kept ? brk + 1 : brk;
        out << text.substr(line_start, (end < text.size() ? end : text.size()) - line_start);
        line_start = brk + 1;
        if (line_start >= text.size())
            return;
        // The characters after the break point already walked begin the next line.
        column = indent + 1;
        if (brk < i)
            column += static_cast<uint32_t>(i - brk);
        else
            i = brk; // the break point itself is not walked again
        brk = none;
        out << '\n' << std::string(indent / 4, '\t') << std::string(indent % 4, ' ');
    }
    if (line_start < text.size())
        out << text.substr(line_start);
}

void TLM1_EXPRESSION_TAB::write_expression(std::ostream& out, const SYMBOL_TAB* names,
                                           const TLM1_EXPRESSION_TAB& table, uint32_t index,
                                           uint32_t line_width, const char* indentation, uint32_t keyword_key,
                                           const char* suffix)
{
    const char* indent = indentation != nullptr ? indentation : "";
    std::ostringstream text;
    set_source_text_stream(text, true);
    text << indent << keyword_text(keyword_key) << (suffix != nullptr ? suffix : "");
    table.node(index).print(text, names, true);
    if (!line_breaking) {
        out << text.str();
        return;
    }
    uint32_t continuation = 2;
    for (const char* p = indent; *p != '\0'; ++p)
        continuation += *p == '\t' ? 4 : 1;
    line_breaking_write(out, text.str(), 0, continuation, line_width);
}
