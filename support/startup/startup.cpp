// The start-up steps owned by the foundation itself (see startup.h): the
// cached part-word keys, the process-wide binary file and the hash
// statistics flag. The catalogues, the name tables, the generator and the
// keyword tables are defined with their code under the same steps.
#include "support/startup/startup.h"
#include "support/messages/message_names.h"

#include <cstdlib>

const MESSAGE_KEY op_name_condition_key TLM_STARTUP(STARTUP_CACHED_KEYS)(msg::INST_op_name_condition);
const MESSAGE_KEY op_name_given_key TLM_STARTUP(STARTUP_CACHED_KEYS, 1)(msg::INST_op_name_given);
const MESSAGE_KEY op_name_then_key TLM_STARTUP(STARTUP_CACHED_KEYS, 2)(msg::INST_op_name_then);
const MESSAGE_KEY op_name_else_key TLM_STARTUP(STARTUP_CACHED_KEYS, 3)(msg::INST_op_name_else);
const MESSAGE_KEY op_name_formula_key TLM_STARTUP(STARTUP_CACHED_KEYS, 4)(msg::INST_op_name_formula);

BINFILE process_binary_file TLM_STARTUP(STARTUP_BINARY_FILE);

namespace {
struct HASH_STATISTICS_FLAG {
    bool on = read_hash_statistics_flag();
};
const HASH_STATISTICS_FLAG hash_statistics_flag TLM_STARTUP(STARTUP_HASH_STATISTICS_FLAG);
} // namespace

bool read_hash_statistics_flag() { return getenv("TALMEK_HINFO") != nullptr; }

bool hash_statistics_enabled() { return hash_statistics_flag.on; }
