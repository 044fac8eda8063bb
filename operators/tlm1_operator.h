// The operator interface of level-1 expressions.
//
// A node (level1/expr/tlm1_expression.h) is three words; its first word is
// the id of one constant operator instance, and every question about the node
// -- its domain, keyword, operands, level-0 opcode, verification,
// instantiation, values, compilation, execution, linear terms, printing -- is
// a virtual operation of that instance that receives the node.  The
// operations are declared here in the order of the operation table, each with
// the behaviour of TLM1_OPERATOR itself, which every class keeps unless it
// replaces it (operators/operator_classes.h).
//
// Instances are constant data, one per row of operators/operator_table.h;
// the only state is the keyword symbol each instance interns on first use.
// operator_of gives the instance of an id; the ids are the row numbers of
// operators/operator_table.h.
// The answers that are plain data (keyword key, constant domain, operand
// count, opcode, access kind, separation and constancy flags) are read from
// the instance's row.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "level0/engine/vocabulary.h"
#include "level1/expr/tlm1_expression.h"
#include "operators/operator_table.h"
#include "support/text/zstring.h"
#include "utils/bloctab.h"

class SYMBOL_TAB;
class TLM0_INTERFACE;
class TLM1_ENVIRONNEMENT;
class TLM1_VERIF_ENVIRONNEMENT;
class TLM0_INST_ENVIRONNEMENT;
struct TLM_OPERAND;
class QOP_WITH_ONE_EXPR;
class QOP_WITH_TWO_EXPRS;
class QOP_SYMBOL_AND_EXPR;

// Access kinds.
enum : int32_t {
    ACCESS_NONE = -1,
    ACCESS_UNKNOWN = 0, // unknown of an equation system
    ACCESS_SYMBOL = 1,
    ACCESS_BOOLEAN = 2,
    ACCESS_INTEGER = 3,
    ACCESS_REAL = 4,
    ACCESS_ALIAS = 5,
    ACCESS_RESOLVE_SYSTEM = 6,
    ACCESS_INTERFACE = 7,
    ACCESS_VARIABLE = 8, // variable or parameter
    ACCESS_OBJECT = 9,
    ACCESS_TYPE = 10,
    ACCESS_UNRESOLVED = 11,
};

// No single level-0 instruction computes the operator.
inline constexpr int32_t NO_OPCODE = -1;

// Flags of the operator table.
enum : uint32_t {
    OPF_SEPARATION = 1u << 0,
    OPF_BOOL_SEPARATION = 1u << 1,
    OPF_CONSTANT = 1u << 2,
};

// One row of the operator table.
struct OPERATOR_ROW {
    const char* instance_name;
    const char* class_name;
    MESSAGE_NAME keyword_key;
    MESSAGE_NAME second_keyword_key; // prefixed operators only
    uint32_t domain;
    uint32_t operand_domain;
    uint32_t operand_count;
    int32_t opcode;
    int32_t access_kind;
    uint32_t flags;
};

// One term of a linear decomposition: {unknown node (0 for the constant
// term), matrix column, coefficient node (0 = the unknown does not occur)},
// nodes of the environment's expression table.
struct TLM1_LINEAR_TERM {
    uint32_t unknown = 0;
    uint32_t column = 0;
    uint32_t coefficient = 0;
};

class TLM1_OPERATOR {
public:
    constexpr explicit TLM1_OPERATOR(uint32_t id) : id_(id) {}
    TLM1_OPERATOR(const TLM1_OPERATOR&) = delete;
    TLM1_OPERATOR& operator=(const TLM1_OPERATOR&) = delete;

    // The instance's id: its row in the operator table, the operator word of its nodes.
    constexpr uint32_t id() const { return id_; }
    const OPERATOR_ROW& row() const;

    // ---- the operation table, in order
    // Domain code of the node's value: the table's constant domain.
    virtual uint32_t domain(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const;
    // The instance's two-operand part, or null.
    virtual const QOP_WITH_TWO_EXPRS* as_two_operands() const;
    // Address of the word holding the symbol of the keyword key (interned once).
    virtual const uint32_t* keyword() const;
    // Makes the copy of node `index` of `source` in `target`: its index there.
    virtual uint32_t copy_into(uint32_t index, const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB& source,
                               TLM1_EXPRESSION_TAB& target) const;
    virtual const TLM0_INTERFACE* interface_objects(const TLM1_EXPRESSION& node,
                                                    TLM1_ENVIRONNEMENT& env) const;
    virtual uint32_t object_type(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const;
    virtual uint32_t object_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const;
    virtual uint32_t operand_count() const;
    virtual int32_t opcode() const;
    // Compiles the node into level-0 instructions (operators/op_compilation.h):
    // 0 when `out` names an instruction or the node is an action, else the
    // domain of a value `out` only describes and that is still to be loaded;
    // DOMAIN_ERROR after the report of a node that cannot be compiled.
    virtual uint32_t compile(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                             TLM_OPERAND& out) const;
    // Lists: true when a value was obtained; the base sets `out` to the node.
    virtual bool reduce_list(TLM1_ENVIRONNEMENT& env, const TLM1_EXPRESSION& node,
                             TLM1_EXPRESSION& out) const;
    virtual int32_t max_cardinality(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const;
    virtual int32_t min_cardinality(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const;
    virtual int32_t access_kind() const;
    virtual bool is_boolean_separation() const;
    virtual bool is_separation() const;
    // True when the node's value can change during a simulation.
    virtual bool is_variable(const TLM1_EXPRESSION& node) const;
    // Errors reported; `out` receives the verified node.
    virtual uint32_t verify(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                            TLM1_EXPRESSION& out) const;
    virtual uint32_t instantiate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                                 TLM1_EXPRESSION& out) const;
    // Status, 0 = done.
    virtual int32_t execute(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const;
    virtual uint32_t enumerate(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env,
                               uint32_t& at_least) const;
    // Sets the coefficient of every term for the node; errors reported.  The
    // base (a node without unknowns): the node for the constant term, none for the others.
    virtual uint32_t linear_terms(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env,
                                  BLOCTAB<TLM1_LINEAR_TERM>& terms, bool top) const;
    // Whether the node is one of the table's standard literals that absorbs
    // (is neutral for) this operator; compared by identity only.
    virtual bool is_absorbing_element(const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB& table) const;
    virtual bool is_neutral_element(const TLM1_EXPRESSION& node, const TLM1_EXPRESSION_TAB& table) const;
    // Value operations: true and `value` set when the value is known; else
    // false, and `reduced` may name a partly reduced node of the environment's table.
    virtual bool integer_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, int32_t& value,
                               TLM1_EXPRESSION& reduced) const;
    virtual bool real_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, double& value,
                            TLM1_EXPRESSION& reduced) const;
    virtual bool boolean_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint8_t& value,
                               TLM1_EXPRESSION& reduced) const;
    virtual ZSTRING text_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env) const;
    virtual bool symbol_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint32_t& value,
                              TLM1_EXPRESSION& reduced) const;
    virtual uint32_t collect_bindings(const TLM1_EXPRESSION& node, TLM0_INST_ENVIRONNEMENT& env) const;
    // Writes the node in source form; top: no parentheses are needed around it.
    virtual std::ostream& print(std::ostream& out, const TLM1_EXPRESSION& node, const SYMBOL_TAB* names,
                                bool top) const;

    // ---- the family parts, reached from the TLM1_OPERATOR part
    virtual const QOP_WITH_ONE_EXPR* as_one_operand() const;
    virtual const QOP_SYMBOL_AND_EXPR* as_symbol_and_expr() const;

    // ---- lookups
    // The instance of a predefined function name (exact, case-sensitive), null when none.
    static const TLM1_OPERATOR* function_by_name(const char* text);
    // The typed IF of a domain: boolean, integer, real, else symbol.
    static const TLM1_OPERATOR* if_operator_for_domain(uint32_t domain);

    // ---- verification helpers (each returns the errors reported)
    // Widens `converted`, a verified node of domain `actual`, to `required`:
    // boolean to integer or real, integer to real, by a conversion node made
    // in the environment's table; an object or symbolic domain passes for any
    // other one of 4 and above.  Any other pair is reported against the text
    // of `expression`, and `converted` is left as it was.
    static uint32_t verify_conversion(const TLM1_EXPRESSION& expression, TLM1_EXPRESSION& converted,
                                      TLM1_VERIF_ENVIRONNEMENT& env, uint32_t actual, uint32_t required);
    // Checks each item of the verified argument list `list` (items joined by
    // free separations) against `required`, item `position` + 1 against entry
    // `position` (the list reused cyclically when `check_extra`; otherwise
    // items past its end are accepted); items are widened where they may be,
    // and the rebuilt list is written back.  `position` counts the items seen
    // and starts at 0; `context_name` is the name id the messages cite.  An
    // empty `required` accepts every item.
    static uint32_t verify_operand_domains(TLM1_EXPRESSION& list, TLM1_VERIF_ENVIRONNEMENT& env,
                                           uint32_t context_name, std::span<const uint32_t> required,
                                           uint32_t& position, bool check_extra);
    // Verifies `node` into `out`, then checks that its domain fits `required`
    // and widens it when needed; the report cites the source node.
    static uint32_t verify_expression_domain(const TLM1_EXPRESSION& node, TLM1_VERIF_ENVIRONNEMENT& env,
                                             TLM1_EXPRESSION& out, uint32_t required);
    // "NM" in a reliability model's names stands for the failure being emitted
    // (expand_nm, expand_nm_symbol of level1/kb/fiab_data.h).
    static std::string expand_nm(uint32_t symbol, const SYMBOL_TAB& names);
    static uint32_t expand_nm_symbol(uint32_t symbol, SYMBOL_TAB& names);

    // ---- reductions
    // TLM1_EXPRESSION::constant_value: the node reduced to a literal node of
    // the environment's table (level1/expr/tlm1_expression.h).
    static bool constant_value(const TLM1_EXPRESSION& node, TLM1_ENVIRONNEMENT& env, uint32_t& index);

protected:
    ~TLM1_OPERATOR() = default;

private:
    uint32_t id_;
};

// Every instance by id; entry 0 is the stand-in for no operator
// (operators/operator_classes.h).
extern const TLM1_OPERATOR* const operator_registry[OPERATOR_ID_COUNT];

// The instance of an id; the stand-in for no operator past the table.
inline const TLM1_OPERATOR& operator_of(uint32_t id)
{
    return *operator_registry[id < OPERATOR_ID_COUNT ? id : no_operator_id];
}

// The symbol of a key text in the message-key table, interned into `word` on
// first use; returns the word.  A failed interning leaves the word unset, so
// that the next call tries again.
const uint32_t* cached_key_symbol(uint32_t& word, bool& set, MESSAGE_NAME key);

// The display word of a keyword symbol in the current language.
const char* keyword_text(uint32_t key_symbol);

// The text of a cardinality bound: the number, or for -1 (unbounded) the
// word of INST_infinite_keyword in the current language.
std::string cardinality_text(int32_t value);
// Writes the text in lines of at most `width` columns from `first_column`
// (a tab counts 4): a line breaks after its last blank or parenthesis (the
// blank dropped, the parenthesis kept), at a line end of the text, and never
// inside a quoted text, a quoted symbol or a bar name; continuation lines are
// indented by `indent` columns (tabs, then blanks).  A word longer than the
// width stays whole.
void line_breaking_write(std::ostream& out, std::string_view text, uint32_t first_column, uint32_t indent,
                         uint32_t width);
// Whether TLM1_EXPRESSION_TAB::write_expression breaks lines (initially set);
// the server clears it while a study is instantiated.
void set_instantiation_done(bool flag);
