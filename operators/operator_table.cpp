// The rows of the operator table as data, and the keyword symbols that each
// instance interns on first use.
#include "operators/operator_classes.h"
#include "support/messages/message_names.h"

namespace {

// Row 0 is written by hand so that an operator's id can be used directly as the index; without it
// every expanded row would sit one place too low.
constexpr OPERATOR_ROW operator_rows[OPERATOR_ID_COUNT] = {
    {"no_operator", "NO_OPERATOR", msg::INST_op_no_name, nullptr, DOMAIN_NONE, DOMAIN_NONE, 0, NO_OPCODE,
     ACCESS_NONE, 0},
#define TLM1_OPERATOR_ROW(instance, cls, key, key2, domain, operand_domain, operands, opcode, access, flags) \
    {#instance, #cls, key, key2, domain, operand_domain, operands, opcode, access, flags},
    TLM1_OPERATOR_ROWS(TLM1_OPERATOR_ROW)
#undef TLM1_OPERATOR_ROW
};

} // namespace

// Slot 0 takes no_operator for the same reason as row 0 above, and the rest expand from the same
// list, so a row and its instance share one index.
constexpr const TLM1_OPERATOR* operator_registry[OPERATOR_ID_COUNT] = {
    &no_operator,
#define TLM1_OPERATOR_ADDRESS(instance, cls, key, key2, domain, operand_domain, operands, opcode, access,    \
                              flags)                                                                         \
    &instance,
    TLM1_OPERATOR_ROWS(TLM1_OPERATOR_ADDRESS)
#undef TLM1_OPERATOR_ADDRESS
};

namespace {

// Every instance is its own row.
constexpr bool registry_matches_ids()
{
    // Starts at 0 so that the handwritten no_operator slot is checked along with the expanded
    // ones; the static_assert runs this at compile time, so a mismatch stops the build.
    for (uint32_t id = 0; id < OPERATOR_ID_COUNT; ++id)
        if (operator_registry[id]->id() != id)
            return false;
    return true;
}
static_assert(registry_matches_ids(), "each instance sits at its id in the registry");

// The keyword words of the instances, interned on first use.
uint32_t keyword_words[OPERATOR_ID_COUNT];
// Static storage starts these flags at false. Each flag is handed to cached_key_symbol together
// with the word at the same id, so the two arrays must keep the same indexing.
bool keyword_set[OPERATOR_ID_COUNT];
uint32_t second_keyword_words[OPERATOR_ID_COUNT];
bool second_keyword_set[OPERATOR_ID_COUNT];

} // namespace

// The id is used as an index without a range check, so it must be below OPERATOR_ID_COUNT.
const OPERATOR_ROW& TLM1_OPERATOR::row() const { return operator_rows[id_]; }

const uint32_t* TLM1_OPERATOR::keyword() const
{
    // The cache slot belongs to the id and not to the key: qop_gen_min and qop_real_min share a
    // keyword key, yet each fills its own slot.
    return cached_key_symbol(keyword_words[id_], keyword_set[id_], row().keyword_key);
}

const uint32_t* QOP_PREFIXED::second_keyword() const
{
    const MESSAGE_NAME key = row().second_keyword_key;
    // A row whose second key is null falls back to INST_op_no_name, so a null key is not passed
    // on; qop_it_exists, for example, passes its own INST_op_it_exists_last_keyword.
    return cached_key_symbol(second_keyword_words[id()], second_keyword_set[id()],
                             key != nullptr ? key : msg::INST_op_no_name);
}
