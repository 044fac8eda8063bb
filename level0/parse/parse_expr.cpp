// Parse-time expressions: building, name resolution, named constants,
// folding, compilation into instructions, printing and copying.
//
// Folding computes a constant operator through the evaluator itself (an
// instruction over constant operands), so that a folded expression has the
// value, and reports the messages, that its evaluation would have.  A real
// division or an integer remainder by zero is left unfolded: evaluation
// reports it when it runs.
#include "level0/parse/parse_expr.h"

#include <cassert>
#include <cstring>
#include <vector>

#include "level0/engine/attr_index.h"
#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_opcode.h"
#include "level0/scan/scanner.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

namespace {

constexpr const char* SOURCE = "parse_expr";

// The eight value bytes start as those of real 0.0, and each maker below then writes the member of
// its own domain.
PARSE_OPERAND constant_operand(int32_t domain, uint32_t line)
{
    PARSE_OPERAND op;
    op.kind = OPERAND_CONSTANT;
    op.domain = domain;
    op.line = line != 0 ? line : scan_line;
    return op;
}

// Only the four typed accesses count. A node made by store carries OPC_GEN_EMPTY, so folding does
// not take it for a constant until typing has given it one of these opcodes.
bool is_access(uint16_t opcode)
{
    return opcode == OPC_BOOLEAN_ACCESS || opcode == OPC_INTEGER_ACCESS || opcode == OPC_REAL_ACCESS ||
           opcode == OPC_SYMBOL_ACCESS;
}

// Any domain other than the three numbered cases is read as a symbol, so DOMAIN_ENUMERATED, which
// make_symbol_constant sets, goes through the default.
uint16_t access_opcode(int32_t domain)
{
    switch (domain) {
    case DOMAIN_BOOLEAN:
        return OPC_BOOLEAN_ACCESS;
    case DOMAIN_INTEGER:
        return OPC_INTEGER_ACCESS;
    case DOMAIN_REAL:
        return OPC_REAL_ACCESS;
    default:
        return OPC_SYMBOL_ACCESS;
    }
}

bool is_select(uint16_t opcode)
{
    return opcode == OPC_BOOLEAN_SELECT || opcode == OPC_INTEGER_SELECT || opcode == OPC_REAL_SELECT ||
           opcode == OPC_SYMBOL_SELECT;
}

// NOT_FOLDED is the same code as DOMAIN_ERROR_SIGNED, so this one test also answers whether an
// operand folded.
bool known(int32_t domain) { return domain != 0 && domain != DOMAIN_ERROR_SIGNED; }

// The instruction operand of a constant: the same eight bytes.
TLM_OPERAND value_operand(const PARSE_OPERAND& constant)
{
    // The kind is set to constant whatever the argument holds, because fold_value also passes the
    // absent second operand of a one-operand node. Line and domain are not carried over.
    TLM_OPERAND op;
    op.kind = OPERAND_CONSTANT;
    std::memcpy(op.words, constant.words, sizeof op.words);
    return op;
}

} // namespace

// ------------------------------------------------------------ operands

PARSE_OPERAND PARSE_OPERAND::expression(uint32_t node, uint32_t line)
{
    PARSE_OPERAND op;
    op.kind = OPERAND_EXPRESSION;
    op.words[0] = node;
    op.line = line;
    return op;
}

PARSE_OPERAND make_boolean_constant(bool value, uint32_t line)
{
    PARSE_OPERAND op = constant_operand(DOMAIN_BOOLEAN, line);
    op.boolean = value ? 1 : 0;
    return op;
}

PARSE_OPERAND make_integer_constant(int32_t value, uint32_t line)
{
    PARSE_OPERAND op = constant_operand(DOMAIN_INTEGER, line);
    op.integer = value;
    return op;
}

PARSE_OPERAND make_real_constant(double value, uint32_t line)
{
    PARSE_OPERAND op = constant_operand(DOMAIN_REAL, line);
    op.real = value;
    return op;
}

PARSE_OPERAND make_symbol_constant(uint32_t symbol, uint32_t line)
{
    PARSE_OPERAND op = constant_operand(DOMAIN_ENUMERATED, line);
    op.symbol = symbol;
    return op;
}

// Unlike the constants, a name keeps a line of 0 as given. An object of 0 means the name was
// written without one, and resolve_variable then looks in its context object.
PARSE_OPERAND make_name(uint32_t object, uint32_t attribute, uint32_t line)
{
    PARSE_OPERAND op;
    op.kind = OPERAND_NAMED;
    op.words[0] = object;
    op.words[1] = attribute;
    op.line = line;
    return op;
}

// The rewrite is done in place, so the node keeps its number and line and every parent that refers
// to it now sees the constant. The nodes formerly below it stay in the table but are no longer
// reached from here. The nature comes from the access opcode, while op1 keeps the constant's own
// domain.
void PARSE_EXPR::replace_by_constant(const PARSE_OPERAND& constant)
{
    opcode = access_opcode(constant.domain);
    nature = tlm_opcode_result_nature(opcode);
    op1 = constant;
    op1.line = line;
    op2 = PARSE_OPERAND();
}

// Linear search from 1. When two attributes share a name the first is returned, and on failure the
// number is set to 0, which is never a valid position.
TLM0_PARSE_ITEM* PARSE_OBJECT::find_attribute(uint32_t wanted, uint32_t* number) const
{
    for (uint32_t i = 1; i <= attributes.nb(); ++i) {
        if (attributes.item(i).name == wanted) {
            if (number != nullptr)
                *number = i;
            return attributes.element(i);
        }
    }
    if (number != nullptr)
        *number = 0;
    return nullptr;
}

// ------------------------------------------------------ compiled table

PARSE_TLM_EXPR_TAB::PARSE_TLM_EXPR_TAB(const SYMBOL_TAB* names, const DYNTAB<PARSE_OBJECT>* objects)
    : TLM_EXPR_TAB(names, 1000), objects_(objects)
{
}

std::pair<uint32_t, uint32_t> PARSE_TLM_EXPR_TAB::attribute_names(uint32_t object, uint32_t attribute) const
{
    if (objects_ == nullptr || object < 1 || object > objects_->nb())
        return {0, 0};
    const PARSE_OBJECT& o = objects_->item(object);
    if (attribute < 1 || attribute > o.attributes.nb())
        return {0, 0};
    return {o.name, o.attributes.item(attribute).name};
}

// A count at or above the present size changes nothing, so the table never grows here.
void PARSE_TLM_EXPR_TAB::truncate(uint32_t n)
{
    if (n < instructions_.size())
        instructions_.resize(n);
}

// ------------------------------------------------------- the node table

PARSE_EXPR_TAB::PARSE_EXPR_TAB(SYMBOL_TAB* symbols, DYNTAB<PARSE_OBJECT>* objects, uint32_t block_size,
                               uint8_t fold_level)
    : BLOCTAB<PARSE_EXPR>(block_size), BASE_EXPR_TAB(symbols), symbols_(symbols), fold_level_(fold_level),
      objects_(objects), instructions_(symbols, objects)
{
}

PARSE_EXPR_TAB::~PARSE_EXPR_TAB()
{
    instructions_.clear();
    BLOCTAB<PARSE_EXPR>::clear();
}

PARSE_OPERAND PARSE_EXPR_TAB::make_operator(uint16_t opcode, const PARSE_OPERAND& first,
                                            const PARSE_OPERAND& second, uint32_t line)
{
    assert(opcode < TLM_OPCODE_COUNT);
    PARSE_EXPR e;
    e.opcode = opcode;
    e.nature = tlm_opcode_result_nature(opcode);
    e.op1 = first;
    e.op2 = second;
    e.line = line;
    return PARSE_OPERAND::expression(add_node(e), line);
}

// The absent second operand is a default operand, the form that duplicate passes over.
PARSE_OPERAND PARSE_EXPR_TAB::make_operator(uint16_t opcode, const PARSE_OPERAND& first, uint32_t line)
{
    return make_operator(opcode, first, PARSE_OPERAND(), line);
}

// An expression operand adds nothing: the caller gets the number of the existing node, shared and
// not copied. For other operands the new node has nature 0, so it still has to be typed.
uint32_t PARSE_EXPR_TAB::store(const PARSE_OPERAND& operand)
{
    if (operand.kind == OPERAND_EXPRESSION)
        return operand.node();
    PARSE_EXPR e;
    e.opcode = OPC_GEN_EMPTY;
    e.op1 = operand;
    e.line = operand.line;
    return add_node(e);
}

uint32_t PARSE_EXPR_TAB::add_node(const PARSE_EXPR& e) { return add(e); }

uint32_t PARSE_EXPR_TAB::find_object(uint32_t name) const
{
    if (objects_ == nullptr)
        return 0;
    // The index grows with the table; a table that shrank, or an entry that
    // no longer holds its name, has it built again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (indexed_objects_ > objects_->nb() || attempt == 1) {
            object_numbers_.clear();
            indexed_objects_ = 0;
        }
        // Only the objects added since the last call are entered. With 3 indexed and 5 in the
        // table, numbers 4 and 5 go in. emplace leaves an existing key alone, so for a repeated
        // name the lowest number stays.
        for (; indexed_objects_ < objects_->nb(); ++indexed_objects_)
            object_numbers_.emplace(objects_->item(indexed_objects_ + 1).name, indexed_objects_ + 1);
        const auto found = object_numbers_.find(name);
        if (found == object_numbers_.end())
            return 0;
        // A stale entry falls through to the second attempt, which empties the index and fills it
        // again from object 1.
        if (objects_->item(found->second).name == name)
            return found->second;
    }
    return 0;
}

const PARSE_OBJECT* PARSE_EXPR_TAB::object(uint32_t n) const
{
    return objects_ != nullptr && n >= 1 && n <= objects_->nb() ? objects_->element(n) : nullptr;
}

// A name that is not found also clears the previous GLOBAL object, since the 0 is stored before it
// is tested.
bool PARSE_EXPR_TAB::set_global_object(uint32_t name)
{
    global_object_ = find_object(name);
    return global_object_ != 0;
}

// The marks survive a rollback, so the same point can be returned to several times. They start at
// 0 and clear resets them, so a later rollback needs a new mark to keep anything.
void PARSE_EXPR_TAB::set_mark(bool rollback)
{
    if (!rollback) {
        mark_nodes_ = nb_nodes();
        mark_instructions_ = instructions_.count();
        return;
    }
    if (mark_nodes_ < nb_nodes())
        truncate(mark_nodes_);
    instructions_.truncate(mark_instructions_);
}

void PARSE_EXPR_TAB::clear()
{
    // The base class must be named here: a plain clear() would call this same method without end.
    BLOCTAB<PARSE_EXPR>::clear();
    object_numbers_.clear();
    indexed_objects_ = 0;
    instructions_.clear();
    // The GLOBAL and current objects are left as they are, because they designate entries of the
    // object table and not nodes.
    current_operator_ = -1;
    mark_nodes_ = mark_instructions_ = 0;
}

// ----------------------------------------------------- names and numbers

TLM0_PARSE_ITEM* PARSE_EXPR_TAB::resolve_variable(PARSE_OPERAND& name, const PARSE_OBJECT* context,
                                                  bool constants_allowed, uint32_t line)
{
    const uint32_t object_name = name.object_name();
    const PARSE_OBJECT* o = nullptr;
    // Search order for a named object: the current object, then the context, then the table. The
    // first two are compared by name, so they win over a table entry that has the same name.
    if (current_object_ != nullptr && object_name != 0 && object_name == current_object_->name) {
        o = current_object_;
    } else if (object_name != 0) {
        if (context != nullptr && context->name == object_name)
            o = context;
        else
            o = object(find_object(object_name));
        if (o == nullptr) {
            l0_report(msg::VER_unknown_object, static_cast<int>(line), symbols_->text(object_name));
            return nullptr;
        }
    } else {
        o = context;
        if (o == nullptr) {
            l0_report(msg::VER_unknown_object, static_cast<int>(line), "");
            return nullptr;
        }
    }
    TLM0_PARSE_ITEM* item = o->find_attribute(name.attribute_name());
    // The GLOBAL object is tried only when the first object has no attribute of that name. A
    // constant found there but not allowed is refused without looking further. After this step o
    // is the GLOBAL object, so a failure is reported under its name.
    if (item == nullptr && global_object_ != 0) {
        o = object(global_object_);
        item = o->find_attribute(name.attribute_name());
    }
    if (item != nullptr && (constants_allowed || !item->is_constant())) {
        // Writing the object's name back qualifies a name that had none, or one found in the
        // GLOBAL object. compile_operand depends on it to look the attribute up by object and
        // attribute name.
        name.words[0] = o->name;
        return item;
    }
    l0_report(msg::VER_unknown_variable, static_cast<int>(line), symbols_->text(name.attribute_name()),
              symbols_->text(o->name));
    return nullptr;
}

// The two numbers fail separately: an unknown object gives {0, 0}, a known object without that
// attribute gives its number and 0.
std::pair<uint32_t, uint32_t> PARSE_EXPR_TAB::attribute_numbers(uint32_t object_name,
                                                                uint32_t attribute_name) const
{
    const uint32_t n = find_object(object_name);
    if (n == 0)
        return {0, 0};
    uint32_t m = 0;
    object(n)->find_attribute(attribute_name, &m);
    return {n, m};
}

std::pair<uint32_t, uint32_t> PARSE_EXPR_TAB::attribute_names(uint32_t object_number,
                                                              uint32_t attribute) const
{
    return instructions_.attribute_names(object_number, attribute);
}

PARSE_OPERAND PARSE_EXPR_TAB::named_constant(uint32_t object_name, uint32_t attribute_name)
{
    PARSE_OPERAND none;
    none.domain = NOT_FOLDED;
    PARSE_OPERAND name = make_name(object_name, attribute_name, 0);
    const TLM0_PARSE_ITEM* item = resolve_variable(name, nullptr, true, 0);
    if (item == nullptr || !item->is_constant())
        return none;
    // The value as it was parsed, also once verification compiled it.
    const uint32_t v = item->first_value;
    if (v < 1 || v > nb_nodes())
        return none;
    const PARSE_EXPR& e = node(v);
    // The value must be typed and already be the access of a constant. A constant declared as a
    // sum therefore counts only once its own node has been folded in place.
    if (!known(e.nature) || !is_access(e.opcode) || e.op1.kind != OPERAND_CONSTANT)
        return none;
    return e.op1;
}

// ------------------------------------------------------------- folding

bool PARSE_EXPR_TAB::fold_leaf(PARSE_OPERAND& op, int32_t& domain, uint32_t& child)
{
    // True means the operand is settled and its domain is final; false hands back in child a valid
    // node that the caller must fold first. Node numbers out of range settle as NOT_FOLDED.
    switch (op.kind) {
    case OPERAND_CONSTANT:
        domain = op.domain;
        return true;
    case OPERAND_EXPRESSION:
        if (op.node() < 1 || op.node() > nb_nodes()) {
            domain = NOT_FOLDED;
            return true;
        }
        child = op.node();
        return false;
    case OPERAND_NAMED: {
        const PARSE_OPERAND c = named_constant(op.object_name(), op.attribute_name());
        if (c.domain == NOT_FOLDED) {
            domain = NOT_FOLDED;
            return true;
        }
        // The operand itself is overwritten by the constant's value. Its own line is put back, so
        // that it keeps the place of use and not that of the declaration.
        const uint32_t line = op.line;
        op = c;
        op.line = line;
        domain = op.domain;
        return true;
    }
    default:
        domain = NOT_FOLDED;
        return true;
    }
}

int32_t PARSE_EXPR_TAB::take_folded(PARSE_OPERAND& op, int32_t folded)
{
    // The operand's node became a constant access: the operand becomes the constant.
    if (folded == NOT_FOLDED)
        return NOT_FOLDED;
    const uint32_t line = op.line;
    // The folded node holds its constant in op1. Copying it up detaches the operand from the node,
    // which stays in the table.
    op = node(op.node()).op1;
    op.line = line;
    return op.domain;
}

int32_t PARSE_EXPR_TAB::fold_operand(PARSE_OPERAND& op)
{
    int32_t d = NOT_FOLDED;
    uint32_t child = 0;
    if (fold_leaf(op, d, child))
        return d;
    return take_folded(op, fold(child));
}

int32_t PARSE_EXPR_TAB::fold(uint32_t top)
{
    // Level 0 turns folding off. Level 1 folds operators and the named constants among their
    // operands, and level 2 also replaces a node that is just the access of a named constant.
    if (fold_level_ == 0 || top < 1 || top > nb_nodes())
        return NOT_FOLDED;
    // The nodes below are folded on a stack of this walk: a node asks for the
    // folding of its first operand, of its second when the first folded, and
    // of the chosen alternative of a selection; the folding of an operand's
    // node comes back to the node that asked for it.
    struct FRAME {
        uint32_t n;
        // 0: nothing asked yet; 1: first operand answered; 2: second operand answered; 3: chosen
        // alternative of a selection answered.
        uint8_t step;
        PARSE_OPERAND* asked; // the operand being folded
        // Domain of the operand last asked for, NOT_FOLDED when it is not constant.
        int32_t d;
    };
    std::vector<FRAME> stack{FRAME{top, 0, nullptr, NOT_FOLDED}};
    int32_t given = NOT_FOLDED; // the folding of the node last finished
    bool returning = false;
    for (;;) {
        // Taken afresh at each turn, because a push may move the frames. The node reference below
        // has no such limit, since nodes never move.
        FRAME& f = stack.back();
        PARSE_EXPR& e = node(f.n);
        if (returning) {
            f.d = take_folded(*f.asked, given);
            returning = false;
        }
        int32_t result = NOT_FOLDED;
        bool done = false;
        PARSE_OPERAND* ask = nullptr;
        // For 2 + 3 * 4, the sum asks for 2, which settles at once, then for the product, which
        // gets a frame of its own and becomes the constant 12. Back in the sum, op2 is now 12 and
        // step 2 computes 14. With a variable x, 2 * 3 + x does not fold but its first operand
        // still becomes 6, whereas in x + 2 * 3 the product is not visited at all.
        switch (f.step) {
        case 0:
            if (is_access(e.opcode)) {
                done = true;
                if (e.op1.kind == OPERAND_NAMED) {
                    if (fold_level_ >= 2) {
                        const PARSE_OPERAND c = named_constant(e.op1.object_name(), e.op1.attribute_name());
                        if (c.domain != NOT_FOLDED) {
                            e.replace_by_constant(c);
                            result = e.nature;
                        }
                    }
                } else if (e.op1.kind == OPERAND_CONSTANT && known(e.nature)) {
                    result = e.nature;
                }
            } else if (e.opcode >= OPC_RAND) {
                done = true;
            } else {
                ask = &e.op1;
            }
            break;
        case 1:
            // Any other node goes on to the next case: one without exactly two operands has all it
            // needs, and one whose first operand is not constant ends there unfolded.
            if (tlm_opcode_operand_count(e.opcode) == 2 && known(f.d)) {
                ask = &e.op2;
                break;
            }
            [[fallthrough]];
        case 2:
            if (!known(f.d)) {
                done = true;
            } else if (is_select(e.opcode)) {
                // The alternative numbered by the constant selector, when it folds.
                ask = list_element(e.op2, e.op1.integer);
                done = ask == nullptr;
                // This case is also reached from step 1 by falling through. Setting 2 makes the
                // increment below lead to step 3 in both cases.
                f.step = 2;
            } else {
                done = true;
                if (tlm_opcode_computed(e.opcode))
                    result = fold_value(e);
            }
            break;
        default:
            done = true;
            if (known(f.d)) {
                // The copy comes first because the rewrite overwrites both operands of e. The
                // value's bytes are relabelled with the node's nature and not converted, so the
                // alternative must already be in that domain.
                PARSE_OPERAND c = *f.asked;
                c.domain = e.nature;
                e.replace_by_constant(c);
                result = e.nature;
            }
            break;
        }
        if (!done) {
            // The step moves on before the answer is known. A settled operand leaves its domain in
            // f.d and the same frame runs again; otherwise the child's frame goes on top and its
            // answer is collected through asked.
            ++f.step;
            f.asked = ask;
            uint32_t child = 0;
            if (!fold_leaf(*ask, f.d, child))
                stack.push_back(FRAME{child, 0, nullptr, NOT_FOLDED});
            continue;
        }
        // After this pop f no longer exists, so only the local result may be used to answer the
        // parent.
        stack.pop_back();
        if (stack.empty())
            return result;
        given = result;
        returning = true;
    }
}

// Both operands the opcode reads must be constants by now, which fold ensures before calling. The
// node is rewritten in place on success and left untouched otherwise.
int32_t PARSE_EXPR_TAB::fold_value(PARSE_EXPR& e)
{
    const TLM_OPERAND a = value_operand(e.op1);
    const TLM_OPERAND b = value_operand(e.op2);
    // The comparison also holds for a negative zero.
    if (e.opcode == OPC_REAL_DIV && b.real == 0.0)
        return NOT_FOLDED;
    if (e.opcode == OPC_INTEGER_MODULO && b.integer == 0)
        return NOT_FOLDED;
    const bool two = tlm_opcode_operand_count(e.opcode) == 2;
    const TLM_EXPR instruction(e.opcode, &a, two ? &b : nullptr);
    ATTR_VALUES evaluator;
    TLM_VALUE v;
    evaluator.eval_instruction(v, instruction);
    PARSE_OPERAND c;
    c.kind = OPERAND_CONSTANT;
    // The result's eight bytes are copied raw, so the domain that tells how to read them has to
    // come from the opcode. The line may stay 0, as replace_by_constant sets the node's own.
    c.domain = tlm_opcode_result_nature(e.opcode);
    std::memcpy(c.words, v.words, sizeof c.words);
    e.replace_by_constant(c);
    return e.nature;
}

// --------------------------------------------------------- compilation

TLM_OPERAND PARSE_EXPR_TAB::compile_operand(TLM_EXPR_TAB& target, const PARSE_OPERAND& op)
{
    switch (op.kind) {
    case OPERAND_CONSTANT:
        return value_operand(op);
    case OPERAND_EXPRESSION:
        // compile handles valid expression operands on its own stack, so this branch recurses only
        // for a direct call. An invalid number gives an OPERAND_NONE operand.
        if (op.node() >= 1 && op.node() <= nb_nodes())
            return TLM_OPERAND::make(OPERAND_EXPRESSION, compile(target, op.node()));
        break;
    case OPERAND_NAMED:
        if (op.object_name() != 0) {
            // A name that is not found passes through as number 0 for the attribute, or for both,
            // without a report here.
            const auto [n, m] = attribute_numbers(op.object_name(), op.attribute_name());
            return TLM_OPERAND::make(OPERAND_ATTRIBUTE, n, m);
        }
        // Left untyped: the value of the attribute of that name in the
        // current object.
        if (current_object_ != nullptr)
            if (const TLM0_PARSE_ITEM* item = current_object_->find_attribute(op.attribute_name()))
                if (item->value != 0)
                    return TLM_OPERAND::make(OPERAND_EXPRESSION, item->value);
        break;
    default:
        break;
    }
    return TLM_OPERAND::make(OPERAND_NONE, 0, 0);
}

uint32_t PARSE_EXPR_TAB::compile(TLM_EXPR_TAB& target, uint32_t top)
{
    assert(top >= 1 && top <= nb_nodes());
    // Children first, on a stack of this walk: an expression operand waits
    // for the instruction of its node, every other operand compiles at once.
    struct FRAME {
        // A copy of the node, so compiling leaves the parse tree as it is.
        PARSE_EXPR e;
        int32_t count;
        unsigned slot; // operands compiled
        TLM_OPERAND ops[2];
    };
    auto frame = [&](uint32_t n) {
        FRAME f{node(n), 0, 0, {}};
        f.count = tlm_opcode_operand_count(f.e.opcode);
        return f;
    };
    std::vector<FRAME> stack{frame(top)};
    for (;;) {
        FRAME& f = stack.back();
        // The opcode's operand count is brought into 0 to 2, the number of operands a node can
        // hold.
        const unsigned wanted = f.count >= 2 ? 2u : f.count == 1 ? 1u : 0u;
        if (f.slot < wanted) {
            const PARSE_OPERAND& op = f.slot == 0 ? f.e.op1 : f.e.op2;
            if (op.kind == OPERAND_EXPRESSION && op.node() >= 1 && op.node() <= nb_nodes()) {
                // The slot is not advanced yet: it marks where the child's instruction number goes
                // when the child is finished. Since the push may move f and op, the loop starts
                // over at once.
                stack.push_back(frame(op.node()));
                continue;
            }
            f.ops[f.slot++] = compile_operand(target, op);
            continue;
        }
        // Operands are added before the instruction that uses them. For an unfolded 2 + 3 * 4 the
        // product is added first, then the sum that refers to it. A node shared by two parents is
        // compiled once for each.
        const uint32_t made = target.add(
            TLM_EXPR(f.e.opcode, f.count >= 1 ? &f.ops[0] : nullptr, f.count >= 2 ? &f.ops[1] : nullptr));
        stack.pop_back();
        if (stack.empty())
            return made;
        // Read only after the pop, when the waiting parent is on top again. Filling its slot lets
        // it go on to its next operand.
        FRAME& parent = stack.back();
        parent.ops[parent.slot++] = TLM_OPERAND::make(OPERAND_EXPRESSION, made);
    }
}

// ------------------------------------------------------------- copying

PARSE_OPERAND PARSE_EXPR_TAB::duplicate_operand(const PARSE_OPERAND& op)
{
    // Reached for operand kinds that duplicate does not know. Being virtual, it lets a derived
    // table copy kinds of its own.
    tlm_assertion_failed(SOURCE, op.line, "cannot_duplicate_operand");
    return op;
}

// The copy is a tree of new nodes that can be typed or folded without changing the original. A
// node reached through two operands is copied twice.
uint32_t PARSE_EXPR_TAB::duplicate(uint32_t top)
{
    assert(top >= 1 && top <= nb_nodes());
    // Children first, on a stack of this walk; each copy is added once its
    // operands are.
    struct FRAME {
        PARSE_EXPR copy;
        unsigned slot; // operands copied
    };
    std::vector<FRAME> stack{FRAME{node(top), 0}};
    for (;;) {
        FRAME& f = stack.back();
        if (f.slot < 2) {
            PARSE_OPERAND& op = f.slot == 0 ? f.copy.op1 : f.copy.op2;
            switch (op.kind) {
            case 0:
            case OPERAND_CONSTANT:
            case OPERAND_NAMED:
                ++f.slot;
                break;
            case OPERAND_EXPRESSION:
                if (op.node() >= 1 && op.node() <= nb_nodes()) {
                    stack.push_back(FRAME{node(op.node()), 0});
                    continue; // the copy of the node comes back to this slot
                }
                // An operand whose node number is out of range is kept unchanged in the copy.
                ++f.slot;
                break;
            default:
                op = duplicate_operand(op);
                ++f.slot;
                break;
            }
            continue;
        }
        // Opcode, nature and line are copied with the node, so a typed expression gives a typed
        // copy.
        const uint32_t made = add_node(f.copy);
        stack.pop_back();
        if (stack.empty())
            return made;
        FRAME& parent = stack.back();
        PARSE_OPERAND& op = parent.slot == 0 ? parent.copy.op1 : parent.copy.op2;
        // PARSE_OPERAND::expression sets the domain to 0, which would mark the copied operand as
        // not typed, so the old one is saved and put back.
        const int32_t domain = op.domain;
        op = PARSE_OPERAND::expression(made, op.line);
        op.domain = domain;
        ++parent.slot;
    }
}

// ------------------------------------------------------------ printing

void PARSE_EXPR_TAB::print_instruction(std::ostream&, const TLM_EXPR&, bool) const {}

// A number out of range writes nothing. print_tree does the walk: the first function gives the
// text pieces around a node, and the second either writes an operand itself or returns true with
// the child node to print in its place.
void PARSE_EXPR_TAB::print_expression(std::ostream& out, uint32_t n, bool top) const
{
    if (n < 1 || n > nb_nodes())
        return;
    // A constant is read in its own domain once known; expressions and names
    // print as the instruction operands they compile into.
    print_tree(
        out, n, top,
        [&](uint32_t m, bool at_top, NODE_PIECE* pieces) {
            const PARSE_EXPR& e = node(m);
            return node_pieces(e.opcode, e.nature, at_top, PREFIX_OPERAND::ALWAYS_PARENTHESISED, pieces);
        },
        [&](uint32_t m, unsigned slot, int32_t domain, uint32_t& child) {
            const PARSE_EXPR& e = node(m);
            const PARSE_OPERAND& op = slot == 1 ? e.op1 : e.op2;
            switch (op.kind) {
            case OPERAND_CONSTANT:
                // An untyped constant has domain 0 and is then read in the domain that the
                // surrounding node expects.
                print_operand(value_operand(op), out, known(op.domain) ? op.domain : domain);
                break;
            case OPERAND_EXPRESSION:
                if (op.node() < 1 || op.node() > nb_nodes())
                    break;
                child = op.node();
                return true;
            case OPERAND_NAMED:
                // The two words are still name symbols here, not object and attribute numbers, and
                // the kind passed on says so.
                print_operand(TLM_OPERAND::make(op.kind, op.words[0], op.words[1]), out, domain);
                break;
            default:
                break;
            }
            return false;
        });
}
