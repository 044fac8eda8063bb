// Keyword slot tables and the look-ups between codes and keywords.
#include "support/keywords/keywords.h"

#include "support/messages/message_catalogue.h"
#include "support/system/startup_priority.h"

#include <cstring>

// Translates small enumeration codes into keywords and back, through global arrays of key symbols
// indexed by code. Constant arrays of key names give those symbols when fill_keyword_tables()
// runs; until then the slots hold their start-up values, so the keyword look-ups need that call
// first. From code to text, a range check or a mask picks a slot and keyword_catalogue supplies
// the word. From text to code, the slots are tried in a fixed order against the catalogue, and
// that order decides which code wins. Fixed names are compared as plain strings instead, and
// xml_fiab_param_code() accepts either form.
uint32_t domain_keys[6];
uint32_t edition_keys[2][16];
uint32_t role_keys[15];
uint32_t characteristic_keys[6];
uint32_t transition_kind_keys[5];
uint32_t linear_keys[2];
uint32_t boolean_keys[2];
uint32_t model_kind_keys[9];
uint32_t law_parameter_keys[16];
uint32_t law_keys[40];
uint32_t law_alias_keys[5];
uint32_t graphic_rule_keys[9];

// Indexed by the same codes as model_kind_key_texts, so a new model kind needs its entry at the
// same index in both arrays.
const char* const model_kind_xml_names[9] = {"UNKNOWN", "FIGE", "GLM", "GLTM", "G", "F", "TA", "TPE", "WB"};
// Runs parallel to law_parameter_key_texts: index 4 is "TM" here and INST_p_tm_keyword there.
// xml_fiab_param_code() tests both arrays at one index, so an entry out of step would make two
// different names give the same code.
const char* const law_parameter_xml_names[16] = {"UNKNOWN",
                                                 "GAMMA",
                                                 "LAMBDA",
                                                 "MU",
                                                 "TM",
                                                 "FREQUENCE",
                                                 "GAMMA_TEST",
                                                 "GAMMA_NON_DETECTION",
                                                 "GAMMA_RECONFIG",
                                                 "LAMBDA_TEST",
                                                 "T_INIT_TEST",
                                                 "T_INTER_TEST",
                                                 "T_TEST",
                                                 "ALPHA",
                                                 "BETA",
                                                 "T0"};
const char* const config_kind_names[6] = {"UNKNOWN", "PROFIL", "BASE", "SURCHARGE", "VARIANTE", "DRAPEAU"};

namespace {

// The keys of each slot table, by code; null: no key.
const MESSAGE_NAME domain_key_texts[6] = {msg::ALL_unknown_keyword,    msg::INST_d_boolean_keyword,
                                          msg::INST_d_integer_keyword, msg::INST_d_real_keyword,
                                          msg::INST_d_object_keyword,  msg::INST_d_symbol_keyword};

// The highest bit set in the code decides the keyword: 1 alone, then 2-3, 4-7 and 8-15 each share
// one. The two columns differ at code 1 only. Equal keys must stay next to each other, because
// edition_code() recognises a group by comparing neighbours.
const MESSAGE_NAME edition_key_texts[2][16] = {
    {msg::ALL_unknown_keyword, msg::INST_ed_not_visible_keyword, msg::INST_ed_visible_keyword,
     msg::INST_ed_visible_keyword, msg::INST_ed_changeable_keyword, msg::INST_ed_changeable_keyword,
     msg::INST_ed_changeable_keyword, msg::INST_ed_changeable_keyword, msg::INST_ed_forced_keyword,
     msg::INST_ed_forced_keyword, msg::INST_ed_forced_keyword, msg::INST_ed_forced_keyword,
     msg::INST_ed_forced_keyword, msg::INST_ed_forced_keyword, msg::INST_ed_forced_keyword,
     msg::INST_ed_forced_keyword},
    {msg::ALL_unknown_keyword, msg::INST_ed_invisible_keyword, msg::INST_ed_visible_keyword,
     msg::INST_ed_visible_keyword, msg::INST_ed_changeable_keyword, msg::INST_ed_changeable_keyword,
     msg::INST_ed_changeable_keyword, msg::INST_ed_changeable_keyword, msg::INST_ed_forced_keyword,
     msg::INST_ed_forced_keyword, msg::INST_ed_forced_keyword, msg::INST_ed_forced_keyword,
     msg::INST_ed_forced_keyword, msg::INST_ed_forced_keyword, msg::INST_ed_forced_keyword,
     msg::INST_ed_forced_keyword},
};

// Keys stand at the single-bit codes 1, 2, 4 and 8 only. The combinations between them are null,
// and so are slots 9 to 14, which the initialiser leaves out; fill() turns them all into 0.
const MESSAGE_NAME role_key_texts[15] = {msg::ALL_unknown_keyword,
                                         msg::INST_ro_simple_keyword,
                                         msg::INST_ro_conception_keyword,
                                         nullptr,
                                         msg::INST_ro_reference_keyword,
                                         nullptr,
                                         nullptr,
                                         nullptr,
                                         msg::INST_ro_temporary_keyword};

// Code 2 has no keyword: its null entry becomes symbol 0.
const MESSAGE_NAME characteristic_key_texts[6] = {
    msg::ALL_unknown_keyword, msg::INST_constant_keyword,  nullptr,
    msg::INST_effect_keyword, msg::INST_attribute_keyword, msg::INST_failure_keyword};

const MESSAGE_NAME transition_kind_key_texts[5] = {
    msg::ALL_unknown_keyword, msg::INST_transition_transition_keyword, msg::INST_failure_transition_keyword,
    msg::INST_reparation_keyword, msg::INST_indisp_transition_keyword};

const MESSAGE_NAME linear_key_texts[2] = {msg::ALL_unknown_keyword, msg::INST_linear_keyword};

// Slot 0 is a real value here, not the unknown keyword, so boolean_keyword() has no "unknown"
// answer to give.
const MESSAGE_NAME boolean_key_texts[2] = {msg::INST_op_false_keyword, msg::INST_op_true_keyword};

const MESSAGE_NAME model_kind_key_texts[9] = {
    msg::ALL_unknown_keyword,  msg::INST_fm_fige_keyword, msg::INST_fm_glm_keyword,
    msg::INST_fm_gltm_keyword, msg::INST_fm_g_keyword,    msg::INST_fm_f_keyword,
    msg::INST_fm_ta_keyword,   msg::INST_fm_tpe_keyword,  msg::INST_fm_wb_keyword};

const MESSAGE_NAME law_parameter_key_texts[16] = {msg::ALL_unknown_keyword,
                                                  msg::INST_p_gamma_keyword,
                                                  msg::INST_p_lambda_keyword,
                                                  msg::INST_p_mu_keyword,
                                                  msg::INST_p_tm_keyword,
                                                  msg::INST_p_frequence_keyword,
                                                  msg::INST_p_gamma_test_keyword,
                                                  msg::INST_p_gamma_non_detection_keyword,
                                                  msg::INST_p_gamma_reconfig_keyword,
                                                  msg::INST_p_lambda_test_keyword,
                                                  msg::INST_p_t_init_test_keyword,
                                                  msg::INST_p_t_inter_test_keyword,
                                                  msg::INST_p_t_test_keyword,
                                                  msg::INST_p_alpha_keyword,
                                                  msg::INST_p_beta_keyword,
                                                  msg::INST_p_t0_keyword};

const MESSAGE_NAME law_key_texts[40] = {
    msg::ALL_unknown_keyword,     msg::INST_inst_keyword,       msg::INST_exp_keyword,
    msg::INST_ctm_keyword,        msg::INST_wei_keyword,        msg::INST_cycle_keyword,
    msg::INST_point_keyword,      msg::INST_uniform_keyword,    msg::INST_triangle_keyword,
    msg::INST_gumbel_keyword,     msg::INST_frechet_keyword,    msg::INST_pareto_keyword,
    msg::INST_normal_keyword,     msg::INST_erlang_keyword,     msg::INST_lgn_keyword,
    msg::INST_gamma_keyword,      msg::INST_beta_keyword,       msg::INST_ctm_m_keyword,
    msg::INST_cycle_m_keyword,    msg::INST_point_m_keyword,    msg::INST_uniform_m_keyword,
    msg::INST_triangle_m_keyword, msg::INST_weibull_m_keyword,  msg::INST_gumbel_m_keyword,
    msg::INST_frechet_m_keyword,  msg::INST_pareto_m_keyword,   msg::INST_normal_m_keyword,
    msg::INST_erlang_m_keyword,   msg::INST_lgn_m_keyword,      msg::INST_gamma_m_keyword,
    msg::INST_beta_m_keyword,     msg::INST_triangle_c_keyword, msg::INST_weibull_c_keyword,
    msg::INST_gumbel_c_keyword,   msg::INST_frechet_c_keyword,  msg::INST_pareto_c_keyword,
    msg::INST_normal_c_keyword,   msg::INST_lgn_c_keyword,      msg::INST_gamma_c_keyword,
    msg::INST_beta_c_keyword};

// Second spellings of the first laws. The index must be the code of the law in law_key_texts,
// since law_code() returns it directly: slot 3, INST_constant_time_keyword, stands for the same
// law as INST_ctm_keyword at code 3.
const MESSAGE_NAME law_alias_key_texts[5] = {msg::ALL_unknown_keyword, msg::INST_instantaneous_keyword,
                                             msg::INST_exponentiel_keyword, msg::INST_constant_time_keyword,
                                             msg::INST_weibull_keyword};

uint32_t key_of(MESSAGE_NAME name) { return name != nullptr ? MESSAGE_KEY(name).symbol : 0; }

// The key of the empty text (no name of the tables), held by slot 0 of the
// tables at start-up.
uint32_t empty_key()
{
    const char* const empty = "";
    return MESSAGE_KEY(empty).symbol;
}

// Both arrays share the parameter N, so a text array whose declared size differs from its slot
// table does not compile. Every slot is written, null texts as 0, and nothing of the former
// contents remains.
template <size_t N> void fill(uint32_t (&slots)[N], const MESSAGE_NAME (&texts)[N])
{
    for (size_t i = 0; i < N; ++i)
        slots[i] = key_of(texts[i]);
}

template <size_t N> void clear_with_empty_key(uint32_t (&slots)[N])
{
    for (size_t i = 0; i < N; ++i)
        slots[i] = 0;
    // Has to follow the loop, which also zeroes slot 0.
    slots[0] = empty_key();
}

// The keyword of a key symbol: explicit language l gives record[l - 1], 0 the
// language of keyword_catalogue.
const char* keyword(uint32_t symbol, uint32_t language)
{
    return keyword_catalogue.text(MESSAGE_KEY::from_symbol(symbol), language);
}

// The last argument, false, makes the catalogue compare with both languages whatever the current
// one is. A null text matches nothing.
bool matches(uint32_t symbol, const char* text)
{
    return text != nullptr && keyword_catalogue.match(MESSAGE_KEY::from_symbol(symbol), text, false) != 0;
}

// The unknown keyword of a table whose slot 0 holds it.
template <size_t N>
const char* in_range(const uint32_t (&slots)[N], int32_t code, int32_t low, int32_t high, uint32_t language)
{
    // The slot is read only once the code is known to lie in low..high, so a negative or too large
    // code never indexes the array. law_keyword(40) reads slot 0, as the last slot of law_keys is
    // 39.
    return keyword(code >= low && code <= high ? slots[code] : slots[0], language);
}

// The highest code from last down to 1 whose fixed name is exactly the text; 0
// when none is (or the text is null).
int32_t named_code(const char* const* names, int32_t last, const char* text)
{
    if (text == nullptr)
        return 0;
    // Stops before index 0: the text "UNKNOWN" gives 0 through the final return, like a name that
    // is not in the table. The comparison is case-sensitive.
    for (int32_t code = last; code >= 1; --code)
        if (std::strcmp(names[code], text) == 0)
            return code;
    return 0;
}

struct KEYWORD_TABLES_SETUP {
    KEYWORD_TABLES_SETUP() { clear_keyword_tables(); }
};
// Constructing this object runs clear_keyword_tables() during static initialisation, with no call
// from the program. That work creates keys only and does not touch keyword_catalogue.
KEYWORD_TABLES_SETUP keyword_tables_setup TLM_STARTUP(STARTUP_KEYWORD_SLOT_TABLES);

} // namespace

// Undoes fill_keyword_tables(): after a later call the tables must be filled again before keywords
// can be looked up.
void clear_keyword_tables()
{
    for (uint32_t& s : domain_keys)
        s = 0;
    for (auto& column : edition_keys)
        for (uint32_t& s : column)
            s = 0;
    clear_with_empty_key(role_keys);
    clear_with_empty_key(characteristic_keys);
    clear_with_empty_key(model_kind_keys);
    clear_with_empty_key(law_parameter_keys);
    clear_with_empty_key(linear_keys);
    clear_with_empty_key(transition_kind_keys);
    clear_with_empty_key(law_keys);
    clear_with_empty_key(law_alias_keys);
    clear_with_empty_key(boolean_keys);
    // Slots 1 to 8 are dropped too. fill_keyword_tables() does not restore them, so whoever
    // entered them has to do it again.
    for (uint32_t& s : graphic_rule_keys)
        s = 0;
    graphic_rule_keys[0] = key_of(msg::ALL_unknown_keyword);
}

// Overwrites every slot of the tables it names, slot 0 included, so the start-up values need not
// be cleared first and the order of the calls does not matter.
void fill_keyword_tables()
{
    fill(domain_keys, domain_key_texts);
    fill(edition_keys[0], edition_key_texts[0]);
    fill(edition_keys[1], edition_key_texts[1]);
    fill(role_keys, role_key_texts);
    fill(characteristic_keys, characteristic_key_texts);
    fill(transition_kind_keys, transition_kind_key_texts);
    fill(linear_keys, linear_key_texts);
    fill(boolean_keys, boolean_key_texts);
    fill(model_kind_keys, model_kind_key_texts);
    fill(law_parameter_keys, law_parameter_key_texts);
    fill(law_keys, law_key_texts);
    fill(law_alias_keys, law_alias_key_texts);
}

const char* domain_keyword(int32_t code, uint32_t language)
{
    if (code < 0)
        return keyword(domain_keys[0], language);
    // Codes above the last one take the keyword of code 5, not the unknown keyword: 9 gives
    // INST_d_symbol_keyword, while a negative code has already returned slot 0.
    return keyword(domain_keys[code > 5 ? 5 : code], language);
}

const char* edition_keyword(int32_t code, uint32_t language)
{
    // The column depends on whether a language was named, not on which one. For code 1, language 0
    // gives INST_ed_not_visible_keyword even when the catalogue is in English, and languages 1 and
    // 2 both give INST_ed_invisible_keyword, each in its own words.
    const uint32_t* column = edition_keys[language == 0 ? 0 : 1];
    return keyword(code >= 1 && code <= 15 ? column[code] : column[0], language);
}

const char* role_keyword(int32_t code, uint32_t language)
{
    // Only the low four bits name the role; higher bits are ignored. Code 0x12 gives slot 2,
    // INST_ro_conception_keyword. The mask can still give 15, one past the end of role_keys, hence
    // the upper bound of 14 in the test. A combination such as 3 has symbol 0 and falls back to
    // slot 0.
    int32_t slot = code & 0xF;
    if (slot >= 1 && slot <= 14 && role_keys[slot] != 0)
        return keyword(role_keys[slot], language);
    return keyword(role_keys[0], language);
}

const char* boolean_keyword(int32_t value, uint32_t language)
{
    // Any value other than 1 reads as false, so 2 or -1 gives the false keyword.
    return keyword(boolean_keys[value == 1 ? 1 : 0], language);
}

// These six pass language 0 and so follow the language of keyword_catalogue. The upper bound is
// the last index of each table and must change with its size.
const char* characteristic_keyword(int32_t kind) { return in_range(characteristic_keys, kind, 1, 5, 0); }
const char* linear_keyword(int32_t value) { return in_range(linear_keys, value, 1, 1, 0); }
const char* transition_kind_keyword(int32_t kind) { return in_range(transition_kind_keys, kind, 1, 4, 0); }
const char* law_keyword(int32_t code) { return in_range(law_keys, code, 1, 39, 0); }
const char* fiab_param_keyword(int32_t code) { return in_range(law_parameter_keys, code, 1, 15, 0); }
const char* fiab_model_keyword(int32_t code) { return in_range(model_kind_keys, code, 1, 8, 0); }

// Needs no filled slot table and does not change with the language, so the name can be written to
// a file and read back by xml_fiab_param_code().
const char* xml_fiab_param_name(int32_t code)
{
    return law_parameter_xml_names[code >= 1 && code <= 15 ? code : 0];
}

const char* xml_fiab_model_name(int32_t code)
{
    return model_kind_xml_names[code >= 1 && code <= 8 ? code : 0];
}

const char* config_kind_name(int32_t code) { return config_kind_names[code >= 1 && code <= 5 ? code : 0]; }

int32_t role_code(const char* text)
{
    // Slots without a key are skipped, so only 8, 4, 2 and 1 can be returned once the tables are
    // filled. The result is a single role, never a combination of bits.
    for (int32_t slot = 14; slot >= 1; --slot)
        if (role_keys[slot] != 0 && matches(role_keys[slot], text))
            return slot;
    return 0;
}

int32_t edition_code(const char* text)
{
    for (int32_t code = 1; code <= 15; ++code) {
        // A slot equal to its predecessor is skipped, so each group answers with its lowest code:
        // 1, 2, 4 or 8. Code 6 turned into its keyword therefore comes back as 4. Before the
        // tables are filled all slots are equal and the result is 0.
        if (edition_keys[0][code] == edition_keys[0][code - 1])
            continue;
        // Both columns are tried, so either keyword of code 1 is recognised.
        if (matches(edition_keys[0][code], text) || matches(edition_keys[1][code], text))
            return code;
    }
    return 0;
}

int32_t characteristic_code(const char* text)
{
    for (int32_t kind = 5; kind >= 1; --kind)
        if (matches(characteristic_keys[kind], text))
            return kind;
    return 0;
}

int32_t boolean_code(const char* text)
{
    if (matches(boolean_keys[0], text))
        return 0;
    if (matches(boolean_keys[1], text))
        return 1;
    // 0 already means false, so failure needs a value of its own, unlike the other look-ups, where
    // 0 means not found.
    return -1;
}

int32_t law_code(const char* text)
{
    for (int32_t code = 1; code <= 39; ++code)
        if (matches(law_keys[code], text))
            return code;
    // Aliases come after all the main keywords, so a text that is both a law's own keyword and an
    // alias is taken as the former. The alias index is returned as the law code.
    for (int32_t code = 1; code <= 4; ++code)
        if (matches(law_alias_keys[code], text))
            return code;
    return 0;
}

int32_t xml_fiab_param_code(const char* text)
{
    if (text == nullptr)
        return 0;
    // Accepts the fixed XML name or the translated keyword at each code. Codes are tried from the
    // highest down, so a text fitting two entries gives the larger code.
    for (int32_t code = 15; code >= 1; --code)
        if (std::strcmp(law_parameter_xml_names[code], text) == 0 || matches(law_parameter_keys[code], text))
            return code;
    return 0;
}

// Fixed names only: unlike the parameters, a translated model keyword is not recognised and gives
// 0.
int32_t xml_fiab_model_code(const char* text) { return named_code(model_kind_xml_names, 8, text); }

int32_t config_kind_code(const char* text) { return named_code(config_kind_names, 5, text); }
