// Every operator instance against the catalogue: keyword key and its French
// and English words, domain, operand count, level-0 opcode, access kind,
// separation flags and the distinct ids; then the family answers that do not
// need a knowledge base.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>

#include "level1/check/tlm1_environment.h"
#include "operators/operator_classes.h"
#include "support/messages/message_catalogue.h"

namespace {

struct EXPECTED {
    const TLM1_OPERATOR* instance;
    const char* key;
    const char* second_key; // prefixed operators
    const char* french;
    const char* english;
    uint32_t domain; // DOM_COMPUTED: answered from the node
    uint32_t operands;
    int32_t opcode;
    int32_t access_kind;
    uint32_t separation; // OPF_SEPARATION, OPF_BOOL_SEPARATION
};

// In catalogue order.
const EXPECTED catalogue[] = {
    {&qop_bool_into_integer, msg::INST_op_no_name, nullptr, "", "", DOM_INTEGER, 1, 1, -1, 0},
    {&qop_bool_into_real, msg::INST_op_no_name, nullptr, "", "", DOM_REAL, 1, 2, -1, 0},
    {&qop_integer_into_real, msg::INST_op_no_name, nullptr, "", "", DOM_REAL, 1, 12, -1, 0},
    {&qop_write, msg::INST_op_write_keyword, nullptr, "ECRIRE", "WRITE", DOM_NONE, 1, -1, -1, 0},
    {&qop_stop, msg::INST_op_stop_keyword, nullptr, "ARRET", "STOP", DOM_NONE, 1, -1, -1, 0},
    {&qop_transfert_to, msg::INST_op_transfert_to_keyword, nullptr, "TRANSFERT_VERS", "TRANSFER_TO", DOM_NONE,
     1, -1, -1, 0},
    {&qop_destroy, msg::INST_op_destroy_keyword, nullptr, "DETRUIRE", "DESTROY", DOM_NONE, 1, -1, -1, 0},
    {&qop_unknown_access, msg::INST_op_unknown_access_keyword, nullptr, "?", "?", DOM_REAL, 1, -1, 0, 0},
    {&qop_failure, msg::INST_op_failure_keyword, nullptr, "PANNE", "FAILURE", DOM_BOOLEAN, 1, -1, -1, 0},
    {&qop_working, msg::INST_op_working_keyword, nullptr, "MARCHE", "WORKING", DOM_BOOLEAN, 1, -1, -1, 0},
    {&qop_boolean_not, msg::INST_op_not_keyword, nullptr, "NON", "NOT", DOM_BOOLEAN, 1, 7, -1, 0},
    {&qop_real_integral, msg::INST_op_integral_keyword, nullptr, "INTEGRALE", "INTEGRAL", DOM_REAL, 1, 67, -1,
     0},
    {&qop_boolean_st_time, msg::INST_op_st_time_keyword, nullptr, "TEMPS_DE_SEJOUR", "STATE_TIME", DOM_REAL,
     1, 69, -1, 0},
    {&qop_boolean_realized, msg::INST_op_realized_keyword, nullptr, "DEJA_REALISE", "ALREADY_REALIZED",
     DOM_BOOLEAN, 1, 68, -1, 0},
    {&qop_integer_fact, msg::INST_op_fact_keyword, nullptr, "FACT", "FACT", DOM_INTEGER, 1, 29, -1, 0},
    {&qop_integer_lfact, msg::INST_op_lfact_keyword, nullptr, "LFACT", "LFACT", DOM_REAL, 1, 30, -1, 0},
    {&qop_cardinal, msg::INST_op_cardinal_keyword, nullptr, "CARDINAL", "CARDINAL", DOM_INTEGER, 1, -1, -1,
     0},
    {&qop_rand, msg::INST_op_rand_keyword, nullptr, "RAND", "RAND", DOM_REAL, 1, 65, -1, 0},
    {&qop_date, msg::INST_op_date_keyword, nullptr, "DATE_COURANTE", "CURRENT_DATE", DOM_REAL, 1, 66, -1, 0},
    {&qop_real_ceil, msg::INST_op_ceil_keyword, nullptr, "CEIL", "CEIL", DOM_INTEGER, 1, 32, -1, 0},
    {&qop_real_floor, msg::INST_op_floor_keyword, nullptr, "FLOOR", "FLOOR", DOM_INTEGER, 1, 33, -1, 0},
    {&qop_real_nint, msg::INST_op_nint_keyword, nullptr, "NINT", "NINT", DOM_INTEGER, 1, 34, -1, 0},
    {&qop_rnd_exp, msg::INST_op_rnd_exp_keyword, nullptr, "RAND_EXP", "RAND_EXP", DOM_REAL, 1, 70, -1, 0},
    {&qop_rnd_wei, msg::INST_op_rnd_wei_keyword, nullptr, "RAND_WEI", "RAND_WEI", DOM_REAL, 1, 71, -1, 0},
    {&qop_rnd_cyc, msg::INST_op_rnd_cyc_keyword, nullptr, "RAND_CYCLE", "RAND_CYCLE", DOM_REAL, 1, 72, -1, 0},
    {&qop_rnd_ppp, msg::INST_op_rnd_ppp_keyword, nullptr, "RAND_POINT", "RAND_POINT", DOM_REAL, 1, 73, -1, 0},
    {&qop_rnd_uni, msg::INST_op_rnd_uni_keyword, nullptr, "RAND_UNI", "RAND_UNI", DOM_REAL, 1, 74, -1, 0},
    {&qop_rnd_tri, msg::INST_op_rnd_tri_keyword, nullptr, "RAND_TRIANG", "RAND_TRIANG", DOM_REAL, 1, 75, -1,
     0},
    {&qop_rnd_gum, msg::INST_op_rnd_gum_keyword, nullptr, "RAND_GUMBEL", "RAND_GUMBEL", DOM_REAL, 1, 76, -1,
     0},
    {&qop_rnd_fre, msg::INST_op_rnd_fre_keyword, nullptr, "RAND_FRECHET", "RAND_FRECHET", DOM_REAL, 1, 77, -1,
     0},
    {&qop_rnd_par, msg::INST_op_rnd_par_keyword, nullptr, "RAND_PARETO", "RAND_PARETO", DOM_REAL, 1, 78, -1,
     0},
    {&qop_rnd_nor, msg::INST_op_rnd_nor_keyword, nullptr, "RAND_NORMAL", "RAND_NORMAL", DOM_REAL, 1, 79, -1,
     0},
    {&qop_rnd_erl, msg::INST_op_rnd_erl_keyword, nullptr, "RAND_ERL", "RAND_ERL", DOM_REAL, 1, 80, -1, 0},
    {&qop_rnd_lgn, msg::INST_op_rnd_lgn_keyword, nullptr, "RAND_LGN", "RAND_LGN", DOM_REAL, 1, 81, -1, 0},
    {&qop_rnd_gamma, msg::INST_op_rnd_gamma_keyword, nullptr, "RAND_GAMMA", "RAND_GAMMA", DOM_REAL, 1, 82, -1,
     0},
    {&qop_rnd_beta, msg::INST_op_rnd_beta_keyword, nullptr, "RAND_BETA", "RAND_BETA", DOM_REAL, 1, 83, -1, 0},
    {&qop_real_sinus, msg::INST_op_sinus_keyword, nullptr, "SIN", "SIN", DOM_REAL, 1, 52, -1, 0},
    {&qop_real_cosinus, msg::INST_op_cosinus_keyword, nullptr, "COS", "COS", DOM_REAL, 1, 53, -1, 0},
    {&qop_real_tangent, msg::INST_op_tangent_keyword, nullptr, "TAN", "TAN", DOM_REAL, 1, 54, -1, 0},
    {&qop_real_sqrt, msg::INST_op_sqrt_keyword, nullptr, "SQRT", "SQRT", DOM_REAL, 1, 59, -1, 0},
    {&qop_real_ln, msg::INST_op_ln_keyword, nullptr, "LN", "LN", DOM_REAL, 1, 57, -1, 0},
    {&qop_real_log, msg::INST_op_log_keyword, nullptr, "LOG", "LOG", DOM_REAL, 1, 58, -1, 0},
    {&qop_real_exp, msg::INST_op_exp_keyword, nullptr, "EXP", "EXP", DOM_REAL, 1, 56, -1, 0},
    {&qop_gen_unary_minus, msg::INST_op_minus_keyword, nullptr, "-", "-", DOM_NONE, 1, -1, -1, 0},
    {&qop_integer_unary_minus, msg::INST_op_minus_keyword, nullptr, "-", "-", DOM_INTEGER, 1, 17, -1, 0},
    {&qop_real_unary_minus, msg::INST_op_minus_keyword, nullptr, "-", "-", DOM_REAL, 1, 40, -1, 0},
    {&qop_gen_abs, msg::INST_op_abs_keyword, nullptr, "ABS", "ABS", DOM_NONE, 1, -1, -1, 0},
    {&qop_integer_abs, msg::INST_op_abs_keyword, nullptr, "ABS", "ABS", DOM_INTEGER, 1, 28, -1, 0},
    {&qop_real_abs, msg::INST_op_abs_keyword, nullptr, "ABS", "ABS", DOM_REAL, 1, 51, -1, 0},
    {&qop_gen_min, msg::INST_op_min_keyword, nullptr, "MIN", "MIN", DOM_NONE, 1, -1, -1, 0},
    {&qop_integer_min, msg::INST_op_min_keyword, nullptr, "MIN", "MIN", DOM_INTEGER, 1, 26, -1, 0},
    {&qop_real_min, msg::INST_op_min_keyword, nullptr, "MIN", "MIN", DOM_REAL, 1, 49, -1, 0},
    {&qop_gen_max, msg::INST_op_max_keyword, nullptr, "MAX", "MAX", DOM_NONE, 1, -1, -1, 0},
    {&qop_integer_max, msg::INST_op_max_keyword, nullptr, "MAX", "MAX", DOM_INTEGER, 1, 27, -1, 0},
    {&qop_real_max, msg::INST_op_max_keyword, nullptr, "MAX", "MAX", DOM_REAL, 1, 50, -1, 0},
    {&qop_integer_product, msg::INST_op_product_keyword, msg::INST_op_product_last_keyword,
     "PRODUIT POUR_TOUT", "PRODUCT FOR_ALL", DOM_INTEGER, 2, -1, -1, 0},
    {&qop_real_product, msg::INST_op_product_keyword, msg::INST_op_product_last_keyword, "PRODUIT POUR_TOUT",
     "PRODUCT FOR_ALL", DOM_REAL, 2, -1, -1, 0},
    {&qop_gen_product, msg::INST_op_product_keyword, msg::INST_op_product_last_keyword, "PRODUIT POUR_TOUT",
     "PRODUCT FOR_ALL", DOM_NONE, 2, -1, -1, 0},
    {&qop_integer_sum, msg::INST_op_sum_keyword, msg::INST_op_sum_last_keyword, "SOMME POUR_TOUT",
     "SUM FOR_ALL", DOM_INTEGER, 2, -1, -1, 0},
    {&qop_real_sum, msg::INST_op_sum_keyword, msg::INST_op_sum_last_keyword, "SOMME POUR_TOUT", "SUM FOR_ALL",
     DOM_REAL, 2, -1, -1, 0},
    {&qop_gen_sum, msg::INST_op_sum_keyword, msg::INST_op_sum_last_keyword, "SOMME POUR_TOUT", "SUM FOR_ALL",
     DOM_NONE, 2, -1, -1, 0},
    {&qop_integer_maximum, msg::INST_op_maximum_keyword, msg::INST_op_maximum_last_keyword,
     "MAXIMUM POUR_TOUT", "MAXIMUM FOR_ALL", DOM_INTEGER, 2, -1, -1, 0},
    {&qop_real_maximum, msg::INST_op_maximum_keyword, msg::INST_op_maximum_last_keyword, "MAXIMUM POUR_TOUT",
     "MAXIMUM FOR_ALL", DOM_REAL, 2, -1, -1, 0},
    {&qop_gen_maximum, msg::INST_op_maximum_keyword, msg::INST_op_maximum_last_keyword, "MAXIMUM POUR_TOUT",
     "MAXIMUM FOR_ALL", DOM_NONE, 2, -1, -1, 0},
    {&qop_integer_minimum, msg::INST_op_minimum_keyword, msg::INST_op_minimum_last_keyword,
     "MINIMUM POUR_TOUT", "MINIMUM FOR_ALL", DOM_INTEGER, 2, -1, -1, 0},
    {&qop_real_minimum, msg::INST_op_minimum_keyword, msg::INST_op_minimum_last_keyword, "MINIMUM POUR_TOUT",
     "MINIMUM FOR_ALL", DOM_REAL, 2, -1, -1, 0},
    {&qop_gen_minimum, msg::INST_op_minimum_keyword, msg::INST_op_minimum_last_keyword, "MINIMUM POUR_TOUT",
     "MINIMUM FOR_ALL", DOM_NONE, 2, -1, -1, 0},
    {&qop_it_exists, msg::INST_op_it_exists_keyword, msg::INST_op_it_exists_last_keyword, "IL_EXISTE",
     "IT_EXISTS", DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_for_any, msg::INST_op_for_any_keyword, msg::INST_op_for_any_last_keyword, "QQSOIT", "FOR_ANY",
     DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_for_all, msg::INST_op_for_all_keyword, msg::INST_op_for_all_last_keyword, "POUR_TOUT", "FOR_ALL",
     DOM_NONE, 2, -1, -1, 0},
    {&qop_create, msg::INST_op_create_keyword, msg::INST_op_for_all_last_keyword, "CONSTRUIRE", "BUILD",
     DOM_NONE, 2, -1, -1, 0},
    {&qop_within, msg::INST_op_at_least_keyword, msg::INST_op_within_keyword, "AU_MOINS", "AT_LEAST",
     DOM_BOOLEAN, 2, 8, -1, 0},
    {&qop_k_out_of_n, msg::INST_op_at_least_keyword, msg::INST_op_no_name, "AU_MOINS", "AT_LEAST", DOM_NONE,
     2, -1, -1, 0},
    {&qop_name, msg::INST_op_name_keyword, msg::INST_op_no_name, "NOMMER", "NAME", DOM_NONE, 2, -1, -1, 0},
    {&qop_interface_del, msg::INST_op_del_keyword, msg::INST_op_in_keyword, "SUPPRIMER", "SUPPRESS", DOM_NONE,
     2, -1, -1, 0},
    {&qop_interface_add, msg::INST_op_add_keyword, msg::INST_op_in_keyword, "AJOUTER", "ADD", DOM_NONE, 2, -1,
     -1, 0},
    {&qop_gen_cartesian_product, msg::INST_op_cartesian_product_keyword, nullptr, "ET", "AND", DOM_NONE, 2,
     -1, -1, 0},
    {&qop_included_in, msg::INST_op_included_in_keyword, nullptr, "INCLUS_DANS", "INCLUDED_IN", DOM_BOOLEAN,
     2, -1, -1, 0},
    {&qop_of_type, msg::INST_op_of_type_keyword, nullptr, "DE_TYPE", "OF_CLASS", DOM_NONE, 2, -1, -1, 0},
    {&qop_context, msg::INST_op_context_keyword, nullptr, "::", "::", DOM_COMPUTED, 2, -1, -1, 0},
    {&qop_verifying, msg::INST_op_verifying_keyword, nullptr, "VERIFIANT", "VERIFYING", DOM_NONE, 2, -1, -1,
     0},
    {&qop_assignation, msg::INST_op_assignation_keyword, nullptr, "<--", "<--", DOM_COMPUTED, 2, -1, -1, 0},
    {&qop_gen_if, msg::INST_op_if_keyword, nullptr, "?=", "?=", DOM_NONE, 2, -1, -1, 0},
    {&qop_boolean_if, msg::INST_op_if_keyword, nullptr, "?=", "?=", DOM_BOOLEAN, 2, 9, -1, 0},
    {&qop_integer_if, msg::INST_op_if_keyword, nullptr, "?=", "?=", DOM_INTEGER, 2, 24, -1, 0},
    {&qop_real_if, msg::INST_op_if_keyword, nullptr, "?=", "?=", DOM_REAL, 2, 47, -1, 0},
    {&qop_symbol_if, msg::INST_op_if_keyword, nullptr, "?=", "?=", DOM_SYMBOL, 2, 63, -1, 0},
    {&qop_separation, msg::INST_op_separation_keyword, nullptr, ",", ",", DOM_NONE, 2, -1, -1,
     OPF_SEPARATION},
    {&qop_free_separation, msg::INST_op_separation_keyword, nullptr, ",", ",", DOM_NONE, 2, -1, -1,
     OPF_SEPARATION},
    {&qop_bool_separation, msg::INST_op_separation_keyword, nullptr, ",", ",", DOM_BOOLEAN, 2, -1, -1,
     OPF_SEPARATION | OPF_BOOL_SEPARATION},
    {&qop_action_separation, msg::INST_op_separation_keyword, nullptr, ",", ",", DOM_NONE, 2, -1, -1,
     OPF_SEPARATION},
    {&qop_real_power, msg::INST_op_pow_keyword, nullptr, "**", "**", DOM_REAL, 2, 39, -1, 0},
    {&qop_integer_modulo, msg::INST_op_mod_keyword, nullptr, "%", "%", DOM_INTEGER, 2, 16, -1, 0},
    {&qop_gen_plus, msg::INST_op_plus_keyword, nullptr, "+", "+", DOM_NONE, 2, -1, -1, 0},
    {&qop_integer_plus, msg::INST_op_plus_keyword, nullptr, "+", "+", DOM_INTEGER, 2, 14, -1, 0},
    {&qop_real_plus, msg::INST_op_plus_keyword, nullptr, "+", "+", DOM_REAL, 2, 37, -1, 0},
    {&qop_gen_minus, msg::INST_op_minus_keyword, nullptr, "-", "-", DOM_NONE, 2, -1, -1, 0},
    {&qop_integer_minus, msg::INST_op_minus_keyword, nullptr, "-", "-", DOM_INTEGER, 2, 15, -1, 0},
    {&qop_real_minus, msg::INST_op_minus_keyword, nullptr, "-", "-", DOM_REAL, 2, 38, -1, 0},
    {&qop_gen_mul, msg::INST_op_mul_keyword, nullptr, "*", "*", DOM_NONE, 2, -1, -1, 0},
    {&qop_integer_mul, msg::INST_op_mul_keyword, nullptr, "*", "*", DOM_INTEGER, 2, 13, -1, 0},
    {&qop_real_mul, msg::INST_op_mul_keyword, nullptr, "*", "*", DOM_REAL, 2, 35, -1, 0},
    {&qop_gen_div, msg::INST_op_div_keyword, nullptr, "/", "/", DOM_REAL, 2, -1, -1, 0},
    {&qop_real_div, msg::INST_op_div_keyword, nullptr, "/", "/", DOM_REAL, 2, 36, -1, 0},
    {&qop_boolean_or, msg::INST_op_or_keyword, nullptr, "OU", "OR", DOM_BOOLEAN, 2, 6, -1, 0},
    {&qop_boolean_and, msg::INST_op_and_keyword, nullptr, "ET", "AND", DOM_BOOLEAN, 2, 5, -1, 0},
    {&qop_gen_equal, msg::INST_op_equal_keyword, nullptr, "=", "=", DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_boolean_equal, msg::INST_op_equal_keyword, nullptr, "=", "=", DOM_BOOLEAN, 2, 3, -1, 0},
    {&qop_integer_equal, msg::INST_op_equal_keyword, nullptr, "=", "=", DOM_BOOLEAN, 2, 18, -1, 0},
    {&qop_real_equal, msg::INST_op_equal_keyword, nullptr, "=", "=", DOM_BOOLEAN, 2, 41, -1, 0},
    {&qop_object_equal, msg::INST_op_equal_keyword, nullptr, "=", "=", DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_symbol_equal, msg::INST_op_equal_keyword, nullptr, "=", "=", DOM_BOOLEAN, 2, 61, -1, 0},
    {&qop_gen_not_equal, msg::INST_op_not_equal_keyword, nullptr, "<>", "<>", DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_boolean_not_equal, msg::INST_op_not_equal_keyword, nullptr, "<>", "<>", DOM_BOOLEAN, 2, 4, -1, 0},
    {&qop_integer_not_equal, msg::INST_op_not_equal_keyword, nullptr, "<>", "<>", DOM_BOOLEAN, 2, 19, -1, 0},
    {&qop_real_not_equal, msg::INST_op_not_equal_keyword, nullptr, "<>", "<>", DOM_BOOLEAN, 2, 42, -1, 0},
    {&qop_object_not_equal, msg::INST_op_not_equal_keyword, nullptr, "<>", "<>", DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_symbol_not_equal, msg::INST_op_not_equal_keyword, nullptr, "<>", "<>", DOM_BOOLEAN, 2, 62, -1, 0},
    {&qop_gen_greater, msg::INST_op_greater_keyword, nullptr, ">", ">", DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_integer_greater, msg::INST_op_greater_keyword, nullptr, ">", ">", DOM_BOOLEAN, 2, 22, -1, 0},
    {&qop_real_greater, msg::INST_op_greater_keyword, nullptr, ">", ">", DOM_BOOLEAN, 2, 45, -1, 0},
    {&qop_gen_greater_or_eq, msg::INST_op_greater_or_eq_keyword, nullptr, ">=", ">=", DOM_BOOLEAN, 2, -1, -1,
     0},
    {&qop_integer_greater_or_eq, msg::INST_op_greater_or_eq_keyword, nullptr, ">=", ">=", DOM_BOOLEAN, 2, 23,
     -1, 0},
    {&qop_real_greater_or_eq, msg::INST_op_greater_or_eq_keyword, nullptr, ">=", ">=", DOM_BOOLEAN, 2, 46, -1,
     0},
    {&qop_gen_less, msg::INST_op_less_keyword, nullptr, "<", "<", DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_integer_less, msg::INST_op_less_keyword, nullptr, "<", "<", DOM_BOOLEAN, 2, 20, -1, 0},
    {&qop_real_less, msg::INST_op_less_keyword, nullptr, "<", "<", DOM_BOOLEAN, 2, 43, -1, 0},
    {&qop_gen_less_or_eq, msg::INST_op_less_or_equal_keyword, nullptr, "<=", "<=", DOM_BOOLEAN, 2, -1, -1, 0},
    {&qop_integer_less_or_eq, msg::INST_op_less_or_equal_keyword, nullptr, "<=", "<=", DOM_BOOLEAN, 2, 21, -1,
     0},
    {&qop_real_less_or_eq, msg::INST_op_less_or_equal_keyword, nullptr, "<=", "<=", DOM_BOOLEAN, 2, 44, -1,
     0},
    {&qop_boolean_access, msg::INST_op_no_name, nullptr, "", "", DOM_BOOLEAN, 0, -1, 2, 0},
    {&qop_integer_access, msg::INST_op_no_name, nullptr, "", "", DOM_INTEGER, 0, -1, 3, 0},
    {&qop_real_access, msg::INST_op_no_name, nullptr, "", "", DOM_REAL, 0, -1, 4, 0},
    {&qop_param_access, msg::INST_op_no_name, nullptr, "", "", DOM_NONE, 0, -1, 8, 0},
    {&qop_resolve_system, msg::INST_op_resolve_system_keyword, nullptr, "RESOUDRE_SYSTEME", "SOLVE_SYSTEM",
     DOM_NONE, 0, -1, 6, 0},
    {&qop_symbol_access, msg::INST_op_no_name, nullptr, "", "", DOM_COMPUTED, 0, -1, 1, 0},
    {&qop_object_access, msg::INST_op_no_name, nullptr, "", "", DOM_COMPUTED, 0, -1, 9, 0},
    {&qop_alias_access, msg::INST_op_no_name, nullptr, "", "", DOM_OBJECT, 0, -1, 5, 0},
    {&qop_type_access, msg::INST_op_no_name, nullptr, "", "", DOM_COMPUTED, 0, -1, 10, 0},
    {&qop_format, msg::INST_op_no_name, nullptr, "", "", DOM_SYMBOL, 0, -1, -1, 0},
    {&qop_alias_creation, msg::INST_op_a_keyword, nullptr, "UN", "A", DOM_NONE, 0, -1, -1, 0},
    {&qop_k_out_of_n_alias_creation, msg::INST_op_included_in_keyword, nullptr, "INCLUS_DANS", "INCLUDED_IN",
     DOM_NONE, 0, -1, -1, 0},
    {&qop_variable_access, msg::INST_op_no_name, nullptr, "", "", DOM_COMPUTED, 0, -1, 8, 0},
    {&qop_interface_access, msg::INST_op_no_name, nullptr, "", "", DOM_NONE, 0, -1, 7, 0},
    {&unresolved_name_access, msg::INST_op_no_name, nullptr, "", "", DOM_NONE, 0, -1, 11, 0},
    {&unresolved_object_access, msg::INST_op_no_name, nullptr, "", "", DOM_NONE, 0, -1, 11, 0},
    {&unresolved_constant_access, msg::INST_op_no_name, nullptr, "", "", DOM_NONE, 0, -1, 11, 0},
};

const char* word(uint32_t key_symbol, uint32_t language)
{
    return keyword_catalogue.text(MESSAGE_KEY::from_symbol(key_symbol), language);
}

TEST(OperatorClasses, EveryInstanceMatchesTheCatalogue)
{
    ASSERT_EQ(std::size(catalogue), 147u);
    ASSERT_EQ(std::size(catalogue) + 1, size_t{OPERATOR_ID_COUNT});
    TLM1_EXPRESSION_TAB table;
    TLM1_ENVIRONMENT_TABLES tables;
    tables.expressions = &table;
    TLM1_ENVIRONNEMENT env(tables);
    std::set<uint32_t> ids;
    for (size_t i = 0; i < std::size(catalogue); ++i) {
        const EXPECTED& e = catalogue[i];
        const TLM1_OPERATOR& op = *e.instance;
        SCOPED_TRACE(op.row().instance_name);
        EXPECT_EQ(op.id(), i + 1) << "catalogue order";
        EXPECT_EQ(&operator_of(op.id()), &op);
        ids.insert(op.id());
        EXPECT_STREQ(message_key_text(*op.keyword()), e.key);
        EXPECT_EQ(op.keyword(), op.keyword()) << "one word per instance";
        EXPECT_STREQ(word(*op.keyword(), LANGUAGE_FRENCH), registered_text(e.french));
        EXPECT_STREQ(word(*op.keyword(), LANGUAGE_ENGLISH), registered_text(e.english));
        if (e.domain != DOM_COMPUTED) {
            const TLM1_EXPRESSION node = table.make_access(&op, 0, 0);
            EXPECT_EQ(node.domain(env), e.domain);
        }
        EXPECT_EQ(op.operand_count(), e.operands);
        EXPECT_EQ(op.opcode(), e.opcode);
        EXPECT_EQ(op.access_kind(), e.access_kind);
        EXPECT_EQ(op.is_separation(), (e.separation & OPF_SEPARATION) != 0);
        EXPECT_EQ(op.is_boolean_separation(), (e.separation & OPF_BOOL_SEPARATION) != 0);
        EXPECT_EQ(op.as_one_operand() != nullptr, e.operands == 1);
        EXPECT_EQ(op.as_two_operands() != nullptr, e.operands == 2);
        if (op.as_two_operands() != nullptr) {
            const auto* prefixed = dynamic_cast<const QOP_PREFIXED*>(&op);
            EXPECT_EQ(prefixed != nullptr, e.second_key != nullptr);
            if (prefixed != nullptr) {
                EXPECT_STREQ(message_key_text(*prefixed->second_keyword()), e.second_key);
            }
        }
    }
    EXPECT_EQ(ids.size(), 147u);
    EXPECT_EQ(ids.count(0), 0u);
}

TEST(OperatorClasses, RandomDrawsHoldTheirLaw)
{
    const QOP_REAL_RND_FCT* draws[] = {&qop_rnd_exp, &qop_rnd_wei, &qop_rnd_cyc,   &qop_rnd_ppp, &qop_rnd_uni,
                                       &qop_rnd_tri, &qop_rnd_gum, &qop_rnd_fre,   &qop_rnd_par, &qop_rnd_nor,
                                       &qop_rnd_erl, &qop_rnd_lgn, &qop_rnd_gamma, &qop_rnd_beta};
    for (uint32_t law = 0; law < 14; ++law) {
        EXPECT_EQ(draws[law]->law(), law);
        EXPECT_EQ(draws[law]->opcode(), int32_t(70 + law));
    }
    EXPECT_STREQ(message_key_text(*qop_rnd_beta.keyword()), msg::INST_op_rnd_beta_keyword);
    EXPECT_STREQ(tlm_opcode_prefix(uint32_t(qop_rnd_erl.opcode())), "RAND_ERLANG");
}

TEST(OperatorClasses, VariabilityFollowsOperands)
{
    TLM1_EXPRESSION_TAB t;
    const TLM1_EXPRESSION literal = t.make_integer_constant(4);
    const TLM1_EXPRESSION object = t.make_leaf(&qop_object_access, 9);
    struct CASE {
        TLM1_EXPRESSION node;
        bool variable;
    };
    const CASE cases[] = {
        {literal, false},
        {t.real_zero_node(), false},
        {t.true_node(), false},
        {t.make_leaf(&qop_symbol_access, 3), false},
        {t.make_leaf(&qop_param_access, 3), false},
        {object, true},
        {t.make_leaf(&qop_alias_access, 3), true},
        {t.make_leaf(&qop_type_access, 3), true},
        {t.make_access(&qop_variable_access, 3, 0), true},
        {t.make_access(&unresolved_name_access, 3, 0), true},
        {t.make_access(&qop_format, 3, 0), true},
        {t.real_of_integer_one_node(), false},
        {t.make_unary(&qop_integer_into_real, object), true},
        {t.make_binary(&qop_gen_plus, literal, literal), false},
        {t.make_binary(&qop_gen_plus, literal, object), true},
        {t.make_binary(&qop_gen_plus, object, literal), true},
        {t.make_unary(&qop_rand, TLM1_EXPRESSION()), true},
        {t.make_unary(&qop_date, TLM1_EXPRESSION()), true},
        {t.make_unary(&qop_rnd_exp, literal), false},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(c.node.is_variable(), c.variable) << c.node.op().row().instance_name;
}

TEST(OperatorClasses, SeparationCountCountsListItems)
{
    TLM1_EXPRESSION_TAB t;
    const TLM1_EXPRESSION a = t.make_leaf(&qop_object_access, 1);
    const TLM1_EXPRESSION b = t.make_leaf(&qop_object_access, 2);
    const TLM1_EXPRESSION c = t.make_leaf(&qop_object_access, 3);
    const TLM1_EXPRESSION d = t.make_leaf(&qop_object_access, 4);
    EXPECT_EQ(a.separation_count(), 1u);
    const TLM1_EXPRESSION left = t.make_binary(&qop_separation, t.make_binary(&qop_separation, a, b), c);
    const TLM1_EXPRESSION right =
        t.make_binary(&qop_free_separation, a, t.make_binary(&qop_bool_separation, b, c));
    EXPECT_EQ(left.separation_count(), 3u);
    EXPECT_EQ(right.separation_count(), 3u);
    EXPECT_EQ(t.make_binary(&qop_action_separation, left, right).separation_count(), 6u);
    EXPECT_EQ(t.make_binary(&qop_gen_plus, left, d).separation_count(), 1u) << "a sum is one item";

    // Long lists nested on the left and on the right.
    TLM1_EXPRESSION on_left = a, on_right = a;
    for (uint32_t i = 0; i < 100000; ++i) {
        const TLM1_EXPRESSION item = t.make_integer_constant(int32_t(i));
        on_left = t.make_binary(&qop_separation, on_left, item);
        on_right = t.make_binary(&qop_separation, item, on_right);
    }
    EXPECT_EQ(on_left.separation_count(), 100001u);
    EXPECT_EQ(on_right.separation_count(), 100001u);
}

TEST(OperatorClasses, BaseOperationsAnswerThatTheyDoNotApply)
{
    TLM1_EXPRESSION_TAB t;
    TLM1_ENVIRONMENT_TABLES tables;
    tables.expressions = &t;
    TLM1_ENVIRONNEMENT env(tables);
    const TLM1_EXPRESSION node = t.make_leaf(&qop_object_access, 5);

    // A class without a keyword of its own: the empty word.
    EXPECT_STREQ(message_key_text(*qop_integer_into_real.keyword()), msg::INST_op_no_name);
    EXPECT_STREQ(word(*qop_integer_into_real.keyword(), LANGUAGE_FRENCH), "");

    // reduce_list of a node that is no list designates the node itself.
    TLM1_EXPRESSION out;
    EXPECT_FALSE(qop_object_access.reduce_list(env, node, out));
    EXPECT_EQ(out, node);

    // The base linear terms of a node without unknowns: itself for the constant term only.
    BLOCTAB<TLM1_LINEAR_TERM> terms(10);
    terms.add({0, 0, 77});
    terms.add({3, 0, 77});
    EXPECT_EQ(node.linear_terms(env, terms, true), 0u);
    EXPECT_EQ(terms.element(1)->coefficient, node.index());
    EXPECT_EQ(terms.element(2)->coefficient, 0u);

    EXPECT_EQ(node.object_value(env), 5u);
    EXPECT_EQ(node.min_cardinality(env), 1);
    EXPECT_EQ(t.make_access(&qop_interface_access, 5, 0).max_cardinality(env), 0);
    std::ostringstream printed;
    EXPECT_EQ(&qop_stop.print(printed, node, nullptr, true), &printed);
}

TEST(OperatorClasses, FamilyTablesOfExpansionsAndAggregates)
{
    TLM1_EXPRESSION_TAB t;
    TLM1_ENVIRONMENT_TABLES tables;
    tables.expressions = &t;
    TLM1_ENVIRONNEMENT env(tables);
    EXPECT_EQ(qop_failure.combining_operator(), &qop_boolean_or);
    EXPECT_TRUE(qop_failure.negated());
    EXPECT_EQ(qop_working.combining_operator(), &qop_boolean_and);
    EXPECT_FALSE(qop_working.negated());

    struct CASE {
        const QOP_ALIAS_AND_EXPR* op;
        const TLM1_OPERATOR* combining;
        TLM1_EXPRESSION empty;
    };
    const CASE cases[] = {
        {&qop_integer_product, &qop_integer_mul, t.integer_one_node()},
        {&qop_real_product, &qop_real_mul, t.real_one_node()},
        {&qop_integer_sum, &qop_integer_plus, t.integer_zero_node()},
        {&qop_real_sum, &qop_real_plus, t.real_zero_node()},
        {&qop_integer_maximum, &qop_free_separation, t.integer_zero_node()},
        {&qop_real_minimum, &qop_free_separation, t.real_zero_node()},
        {&qop_gen_maximum, &qop_free_separation, {}},
        {&qop_gen_product, nullptr, {}},
        {&qop_gen_sum, nullptr, {}},
        {&qop_it_exists, &qop_boolean_or, t.false_node()},
        {&qop_for_any, &qop_boolean_and, t.true_node()},
        {&qop_for_all, &qop_action_separation, {}},
        {&qop_create, &qop_separation, {}},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(c.op->combining_operator(), c.combining) << c.op->row().instance_name;
        EXPECT_EQ(c.op->empty_value(env), c.empty) << c.op->row().instance_name;
    }
    EXPECT_FALSE(qop_real_power.absorbs_on_both_sides());
    EXPECT_FALSE(qop_integer_modulo.absorbs_on_both_sides());
    EXPECT_FALSE(qop_real_div.absorbs_on_both_sides());
    EXPECT_TRUE(qop_real_mul.absorbs_on_both_sides());
}

// Which classes implement the unknown-flag combination themselves: a product,
// maximum or minimum over a range checks the range's cardinality for
// linearity, a sum keeps the two-operand default.
TEST(OperatorClasses, OnlyNonLinearAggregatesOwnTheUnknownFlagCombination)
{
    using DEFAULT = decltype(&QOP_WITH_TWO_EXPRS::combine_unknown_flags);
    static_assert(std::is_same_v<decltype(&QOP_GEN_SUM::combine_unknown_flags), DEFAULT>);
    static_assert(std::is_same_v<decltype(&QOP_INTEGER_SUM::combine_unknown_flags), DEFAULT>);
    static_assert(!std::is_same_v<decltype(&QOP_GEN_PRODUCT::combine_unknown_flags), DEFAULT>);
    static_assert(!std::is_same_v<decltype(&QOP_GEN_MAXIMUM::combine_unknown_flags), DEFAULT>);
    static_assert(!std::is_same_v<decltype(&QOP_GEN_MINIMUM::combine_unknown_flags), DEFAULT>);
    SUCCEED();
}

} // namespace
