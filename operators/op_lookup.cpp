// Function names and the selection of typed operators.
//
// The parser builds calls of predefined functions by name and the generic
// classes of the computing operators; verification later asks the node's
// operator for its typed variant for the operands' domain.  A selection
// answers the typed instance and writes back the domain to which the
// operands must be converted; a refused domain gives null and DOMAIN_ERROR.
// Every enumerated domain is presented to a selection as DOMAIN_ENUMERATED.
#include <cstring>

#include "operators/operator_classes.h"

namespace {

// Pairs the exact source spelling of a function with the operator instance its call is built on.
// The instances are only pointed to, not owned, and several of them (ABS, MAX, MIN) are generic
// classes that typed_operator later narrows to an integer or real one.
struct FUNCTION_NAME {
    const char* name;
    const TLM1_OPERATOR* instance;
};

// In the order in which the names are tried.
constexpr FUNCTION_NAME function_names[] = {
    {"EXP", &qop_real_exp},         {"SIN", &qop_real_sinus},       {"COS", &qop_real_cosinus},
    {"TAN", &qop_real_tangent},     {"SQRT", &qop_real_sqrt},       {"LN", &qop_real_ln},
    {"LOG", &qop_real_log},         {"ABS", &qop_gen_abs},          {"FACT", &qop_integer_fact},
    {"LFACT", &qop_integer_lfact},  {"NINT", &qop_real_nint},       {"CEIL", &qop_real_ceil},
    {"FLOOR", &qop_real_floor},     {"MAX", &qop_gen_max},          {"MIN", &qop_gen_min},
    {"RAND_EXP", &qop_rnd_exp},     {"RAND_WEI", &qop_rnd_wei},     {"RAND_CYCLE", &qop_rnd_cyc},
    {"RAND_POINT", &qop_rnd_ppp},   {"RAND_UNI", &qop_rnd_uni},     {"RAND_TRIANG", &qop_rnd_tri},
    {"RAND_GUMBEL", &qop_rnd_gum},  {"RAND_FRECHET", &qop_rnd_fre}, {"RAND_PARETO", &qop_rnd_par},
    {"RAND_NORMAL", &qop_rnd_nor},  {"RAND_ERL", &qop_rnd_erl},     {"RAND_LGN", &qop_rnd_lgn},
    {"RAND_GAMMA", &qop_rnd_gamma}, {"RAND_BETA", &qop_rnd_beta},
};

// A refused domain.
template <class T> const T* refused(uint32_t& domain)
{
    // The caller's domain is overwritten here, so a caller that wants to name the refused domain
    // in a message must copy it before the selection.
    domain = DOMAIN_ERROR;
    return nullptr;
}

// The integer class for booleans and integers (and for no domain when
// `none_too`), the real class for reals; the operands are converted to the
// class's domain.
template <class T>
const T* numeric_variant(uint32_t& domain, const T* integer, const T* real, bool none_too = false)
{
    // Booleans are widened to integers: DOMAIN_BOOLEAN comes back as DOMAIN_INTEGER with the
    // integer instance. Without `none_too`, DOMAIN_NONE falls through to the refusal.
    if (domain == DOMAIN_BOOLEAN || domain == DOMAIN_INTEGER || (none_too && domain == DOMAIN_NONE)) {
        domain = DOMAIN_INTEGER;
        return integer;
    }
    // Nothing is written back for reals, since the domain already is the one the operands must
    // have.
    if (domain == DOMAIN_REAL)
        return real;
    return refused<T>(domain);
}

// The class of a domain 1 to 5 (null where the table has none); the domain is kept.
const QOP_BINARY_COMPUTATION* variant_by_domain(uint32_t& domain,
                                                const QOP_BINARY_COMPUTATION* const (&by_domain)[6])
{
    // The bound is tested before the index, so a domain of 6 or more is refused like an empty slot
    // instead of reading past the table. The slots are addressed by the domain's numeric value, so
    // their order in each caller's table must follow the numbering of the domain constants.
    const QOP_BINARY_COMPUTATION* chosen = domain < 6 ? by_domain[domain] : nullptr;
    return chosen != nullptr ? chosen : refused<QOP_BINARY_COMPUTATION>(domain);
}

// One instance accepted for the given domains, which the operands take.
template <class T>
const T* only_for(uint32_t& domain, const T* self, uint32_t lowest, uint32_t highest, uint32_t result)
{
    // Both bounds are inclusive and compared as numbers, so the range relies on the order in which
    // the domain constants are numbered. Equal bounds accept exactly one domain.
    if (domain < lowest || domain > highest)
        return refused<T>(domain);
    // Written only after the test has passed. With the range boolean to real and the result real,
    // an integer domain leaves here as DOMAIN_REAL.
    domain = result;
    return self;
}

} // namespace

// Finds a function by exact, case-sensitive comparison of the whole name: "EXP" is found, "exp"
// and "EXPO" are not. A null text and an unknown name both give null, so the caller cannot tell
// them apart by the result.
const TLM1_OPERATOR* TLM1_OPERATOR::function_by_name(const char* text)
{
    if (text == nullptr)
        return nullptr;
    for (const FUNCTION_NAME& f : function_names)
        if (std::strcmp(f.name, text) == 0)
            return f.instance;
    return nullptr;
}

// Unlike the typed selections, this one takes the domain by value and refuses nothing: a domain
// other than boolean, integer or real, DOMAIN_NONE and DOMAIN_ERROR included, gets the symbol
// variant. A caller that must reject a domain has to do so before the call.
const TLM1_OPERATOR* TLM1_OPERATOR::if_operator_for_domain(uint32_t domain)
{
    switch (domain) {
    case DOMAIN_BOOLEAN:
        return &qop_boolean_if;
    case DOMAIN_INTEGER:
        return &qop_integer_if;
    case DOMAIN_REAL:
        return &qop_real_if;
    default:
        return &qop_symbol_if;
    }
}

// ---------------------------------------------------------------- one operand

uint32_t QOP_UNARY_COMPUTATION::operand_domain() const { return row().operand_domain; }

// The operator is already typed, so it answers itself for any domain from DOMAIN_NONE up to the
// operand domain of its row, and asks for conversion to that domain. With a real operand domain,
// an integer is accepted and becomes DOMAIN_REAL; a domain numbered above the row's is refused.
const QOP_UNARY_COMPUTATION* QOP_UNARY_COMPUTATION::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_UNARY_COMPUTATION>(domain, this, DOMAIN_NONE, operand_domain(), operand_domain());
}

// Narrows the inherited rule to an exact match, so lower domains are not accepted for conversion
// to an object.
const QOP_UNARY_COMPUTATION* QOP_EXPAND_ON_OBJECT_FAILURE::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_UNARY_COMPUTATION>(domain, this, DOMAIN_OBJECT, DOMAIN_OBJECT, DOMAIN_OBJECT);
}

const QOP_UNARY_COMPUTATION* QOP_GEN_UNARY_MINUS::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_UNARY_COMPUTATION>(domain, &qop_integer_unary_minus, &qop_real_unary_minus);
}

const QOP_UNARY_COMPUTATION* QOP_GEN_ABS::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_UNARY_COMPUTATION>(domain, &qop_integer_abs, &qop_real_abs);
}

// The last argument also accepts DOMAIN_NONE, which selects the integer variant and comes back as
// DOMAIN_INTEGER; QOP_GEN_MAX does the same, while QOP_GEN_ABS refuses that domain.
const QOP_UNARY_COMPUTATION* QOP_GEN_MIN::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_UNARY_COMPUTATION>(domain, &qop_integer_min, &qop_real_min, true);
}

const QOP_UNARY_COMPUTATION* QOP_GEN_MAX::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_UNARY_COMPUTATION>(domain, &qop_integer_max, &qop_real_max, true);
}

// ---------------------------------------------------------------- quantified terms

const QOP_ALIAS_AND_EXPR* QOP_ALIAS_AND_EXPR::typed_operator(uint32_t&) const { return nullptr; }

const QOP_ALIAS_AND_EXPR* QOP_GEN_PRODUCT::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_ALIAS_AND_EXPR>(domain, &qop_integer_product, &qop_real_product);
}
const QOP_ALIAS_AND_EXPR* QOP_GEN_SUM::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_ALIAS_AND_EXPR>(domain, &qop_integer_sum, &qop_real_sum);
}
const QOP_ALIAS_AND_EXPR* QOP_GEN_MAXIMUM::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_ALIAS_AND_EXPR>(domain, &qop_integer_maximum, &qop_real_maximum);
}
const QOP_ALIAS_AND_EXPR* QOP_GEN_MINIMUM::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_ALIAS_AND_EXPR>(domain, &qop_integer_minimum, &qop_real_minimum);
}
// Has no typed variants: the instance itself serves, and only for a boolean term. An integer is
// refused rather than converted.
const QOP_ALIAS_AND_EXPR* QOP_IT_EXISTS::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_ALIAS_AND_EXPR>(domain, this, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN);
}

// ---------------------------------------------------------------- two-operand computations

const QOP_BINARY_COMPUTATION* QOP_BINARY_COMPUTATION::typed_operator(uint32_t& domain) const
{
    // A two-operand class that does not override the selection is refused with DOMAIN_ERROR. The
    // default of QOP_ALIAS_AND_EXPR also gives null but leaves the domain untouched, so test the
    // returned pointer, not the domain.
    return refused<QOP_BINARY_COMPUTATION>(domain);
}

// Accepts whatever domain it is given and leaves it unchanged, even DOMAIN_ERROR.
const QOP_BINARY_COMPUTATION* QOP_SEPARATION::typed_operator(uint32_t&) const { return this; }

const QOP_BINARY_COMPUTATION* QOP_BOOL_SEPARATION::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_BINARY_COMPUTATION>(domain, this, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN);
}

// There is no integer power: boolean and integer operands are sent to DOMAIN_REAL. The printing of
// a power accordingly looks through an integer-into-real node on its base.
const QOP_BINARY_COMPUTATION* QOP_REAL_POWER::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_BINARY_COMPUTATION>(domain, this, DOMAIN_BOOLEAN, DOMAIN_REAL, DOMAIN_REAL);
}

// Reals lie above the upper bound and are refused, not truncated; booleans are converted to
// integers.
const QOP_BINARY_COMPUTATION* QOP_INTEGER_MODULO::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_BINARY_COMPUTATION>(domain, this, DOMAIN_BOOLEAN, DOMAIN_INTEGER, DOMAIN_INTEGER);
}

const QOP_BINARY_COMPUTATION* QOP_GEN_PLUS::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_BINARY_COMPUTATION>(domain, &qop_integer_plus, &qop_real_plus);
}
const QOP_BINARY_COMPUTATION* QOP_GEN_MINUS::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_BINARY_COMPUTATION>(domain, &qop_integer_minus, &qop_real_minus);
}
const QOP_BINARY_COMPUTATION* QOP_GEN_MUL::typed_operator(uint32_t& domain) const
{
    return numeric_variant<QOP_BINARY_COMPUTATION>(domain, &qop_integer_mul, &qop_real_mul);
}
// Two integer operands also select the real division, with the domain changed to DOMAIN_REAL, so 7
// / 2 is computed on reals. Unlike the other arithmetic operators it has no integer variant.
const QOP_BINARY_COMPUTATION* QOP_GEN_DIV::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_BINARY_COMPUTATION>(domain, &qop_real_div, DOMAIN_BOOLEAN, DOMAIN_REAL, DOMAIN_REAL);
}

const QOP_BINARY_COMPUTATION* QOP_BOOLEAN_OR::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_BINARY_COMPUTATION>(domain, this, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN);
}
const QOP_BINARY_COMPUTATION* QOP_BOOLEAN_AND::typed_operator(uint32_t& domain) const
{
    return only_for<QOP_BINARY_COMPUTATION>(domain, this, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN, DOMAIN_BOOLEAN);
}

// Booleans keep their own comparison here instead of being widened to integers as in the
// arithmetic operators. The braced table is a temporary that lives only for the call, which is
// enough because the pointers taken from it designate the operator instances themselves.
const QOP_BINARY_COMPUTATION* QOP_GEN_EQUAL::typed_operator(uint32_t& domain) const
{
    return variant_by_domain(domain, {nullptr, &qop_boolean_equal, &qop_integer_equal, &qop_real_equal,
                                      &qop_object_equal, &qop_symbol_equal});
}
const QOP_BINARY_COMPUTATION* QOP_GEN_NOT_EQUAL::typed_operator(uint32_t& domain) const
{
    return variant_by_domain(domain, {nullptr, &qop_boolean_not_equal, &qop_integer_not_equal,
                                      &qop_real_not_equal, &qop_object_not_equal, &qop_symbol_not_equal});
}
// Two booleans cannot be ordered.
const QOP_BINARY_COMPUTATION* QOP_GEN_GREATER::typed_operator(uint32_t& domain) const
{
    // Objects and symbols have empty slots as well, so only integers and reals get an instance;
    // the other three orderings use the same pattern.
    return variant_by_domain(domain,
                             {nullptr, nullptr, &qop_integer_greater, &qop_real_greater, nullptr, nullptr});
}
const QOP_BINARY_COMPUTATION* QOP_GEN_GREATER_OR_EQ::typed_operator(uint32_t& domain) const
{
    return variant_by_domain(
        domain, {nullptr, nullptr, &qop_integer_greater_or_eq, &qop_real_greater_or_eq, nullptr, nullptr});
}
const QOP_BINARY_COMPUTATION* QOP_GEN_LESS::typed_operator(uint32_t& domain) const
{
    return variant_by_domain(domain, {nullptr, nullptr, &qop_integer_less, &qop_real_less, nullptr, nullptr});
}
const QOP_BINARY_COMPUTATION* QOP_GEN_LESS_OR_EQ::typed_operator(uint32_t& domain) const
{
    // For example, DOMAIN_REAL gives the real instance and stays as it is, while DOMAIN_BOOLEAN
    // meets a null slot and comes back as DOMAIN_ERROR.
    return variant_by_domain(
        domain, {nullptr, nullptr, &qop_integer_less_or_eq, &qop_real_less_or_eq, nullptr, nullptr});
}
