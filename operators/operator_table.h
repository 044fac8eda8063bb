// The table of the level-1 operator instances: one row per instance, in
// catalogue order, read by the instance definitions, the registry of ids, the
// keyword, domain, opcode and access-kind answers and the tests.
//
// X(instance, class, keyword key, second keyword key, domain, operand domain,
//   operand count, level-0 opcode, access kind, flags)
//  - the instance is constant data; its id (instance##_id) is its row number
//    from 1 and is the operator word of its nodes;
//  - the second keyword is what a prefixed operator prints between its prefix
//    part and its body (null outside QOP_PREFIXED);
//  - domain: the constant result domain, or DOMAIN_COMPUTED for the classes that
//    answer from the node (their own domain operation);
//  - operand domain: what a unary computation asks of its operand (DOMAIN_NONE elsewhere);
//  - flags: OPF_SEPARATION (a list), OPF_BOOL_SEPARATION (the boolean list),
//    OPF_CONSTANT (an access whose value never changes during a simulation).
// The words of the keyword keys are display records of keyword_catalogue.
#pragma once

#include "level0/engine/tlm_opcode.h"
#include "support/messages/message_names.h"

// clang-format off
#define TLM1_OPERATOR_ROWS(X) \
    /* One operand */ \
    X(qop_bool_into_integer,     QOP_BOOL_INTO_INTEGER,     msg::INST_op_no_name,             nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       1, OPC_BOOL_INTO_INTEGER,   ACCESS_NONE, 0) \
    X(qop_bool_into_real,        QOP_BOOL_INTO_REAL,        msg::INST_op_no_name,             nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, OPC_BOOL_INTO_REAL,      ACCESS_NONE, 0) \
    X(qop_integer_into_real,     QOP_INTEGER_INTO_REAL,     msg::INST_op_no_name,             nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, OPC_INTEGER_INTO_REAL,   ACCESS_NONE, 0) \
    X(qop_write,                 QOP_WRITE,                 msg::INST_op_write_keyword,       nullptr, DOMAIN_NONE,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_stop,                  QOP_STOP,                  msg::INST_op_stop_keyword,        nullptr, DOMAIN_NONE,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_transfert_to,          QOP_TRANSFERT_TO,          msg::INST_op_transfert_to_keyword, nullptr, DOMAIN_NONE,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_destroy,               QOP_DESTROY,               msg::INST_op_destroy_keyword,     nullptr, DOMAIN_NONE,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_unknown_access,        QOP_UNKNOWN_ACCESS,        msg::INST_op_unknown_access_keyword, nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_UNKNOWN, 0) \
    X(qop_failure,               QOP_FAILURE,               msg::INST_op_failure_keyword,     nullptr, DOMAIN_BOOLEAN,    DOMAIN_OBJECT,     1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_working,               QOP_WORKING,               msg::INST_op_working_keyword,     nullptr, DOMAIN_BOOLEAN,    DOMAIN_OBJECT,     1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_boolean_not,           QOP_BOOLEAN_NOT,           msg::INST_op_not_keyword,         nullptr, DOMAIN_BOOLEAN,    DOMAIN_BOOLEAN,    1, OPC_BOOLEAN_NOT,         ACCESS_NONE, 0) \
    X(qop_real_integral,         QOP_REAL_INTEGRAL,         msg::INST_op_integral_keyword,    nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_INTEGRAL,            ACCESS_NONE, 0) \
    X(qop_boolean_st_time,       QOP_BOOLEAN_ST_TIME,       msg::INST_op_st_time_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_BOOLEAN,    1, OPC_SOJOURN_TIME,        ACCESS_NONE, 0) \
    X(qop_boolean_realized,      QOP_BOOLEAN_REALIZED,      msg::INST_op_realized_keyword,    nullptr, DOMAIN_BOOLEAN,    DOMAIN_BOOLEAN,    1, OPC_ALREADY_REALIZED,    ACCESS_NONE, 0) \
    X(qop_integer_fact,          QOP_INTEGER_FACT,          msg::INST_op_fact_keyword,        nullptr, DOMAIN_INTEGER,    DOMAIN_INTEGER,    1, OPC_INTEGER_FACT,        ACCESS_NONE, 0) \
    X(qop_integer_lfact,         QOP_INTEGER_LFACT,         msg::INST_op_lfact_keyword,       nullptr, DOMAIN_REAL,       DOMAIN_INTEGER,    1, OPC_INTEGER_LNFACT,      ACCESS_NONE, 0) \
    X(qop_cardinal,              QOP_CARDINAL,              msg::INST_op_cardinal_keyword,    nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_rand,                  QOP_RAND,                  msg::INST_op_rand_keyword,        nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, OPC_RAND,                ACCESS_NONE, 0) \
    X(qop_date,                  QOP_DATE,                  msg::INST_op_date_keyword,        nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, OPC_CURRENT_DATE,        ACCESS_NONE, 0) \
    X(qop_real_ceil,             QOP_REAL_CEIL,             msg::INST_op_ceil_keyword,        nullptr, DOMAIN_INTEGER,    DOMAIN_REAL,       1, OPC_REAL_CEIL,           ACCESS_NONE, 0) \
    X(qop_real_floor,            QOP_REAL_FLOOR,            msg::INST_op_floor_keyword,       nullptr, DOMAIN_INTEGER,    DOMAIN_REAL,       1, OPC_REAL_FLOOR,          ACCESS_NONE, 0) \
    X(qop_real_nint,             QOP_REAL_NINT,             msg::INST_op_nint_keyword,        nullptr, DOMAIN_INTEGER,    DOMAIN_REAL,       1, OPC_REAL_NINT,           ACCESS_NONE, 0) \
    X(qop_rnd_exp,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_exp_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_EXP,            ACCESS_NONE, 0) \
    X(qop_rnd_wei,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_wei_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_WEI,            ACCESS_NONE, 0) \
    X(qop_rnd_cyc,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_cyc_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_CYCLE,          ACCESS_NONE, 0) \
    X(qop_rnd_ppp,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_ppp_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_POINT,          ACCESS_NONE, 0) \
    X(qop_rnd_uni,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_uni_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_UNI,            ACCESS_NONE, 0) \
    X(qop_rnd_tri,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_tri_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_TRIANGLE,       ACCESS_NONE, 0) \
    X(qop_rnd_gum,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_gum_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_GUMBEL,         ACCESS_NONE, 0) \
    X(qop_rnd_fre,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_fre_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_FRECHET,        ACCESS_NONE, 0) \
    X(qop_rnd_par,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_par_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_PARETO,         ACCESS_NONE, 0) \
    X(qop_rnd_nor,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_nor_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_NORMAL,         ACCESS_NONE, 0) \
    X(qop_rnd_erl,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_erl_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_ERLANG,         ACCESS_NONE, 0) \
    X(qop_rnd_lgn,               QOP_REAL_RND_FCT,          msg::INST_op_rnd_lgn_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_LGN,            ACCESS_NONE, 0) \
    X(qop_rnd_gamma,             QOP_REAL_RND_FCT,          msg::INST_op_rnd_gamma_keyword,   nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_GAMMA,          ACCESS_NONE, 0) \
    X(qop_rnd_beta,              QOP_REAL_RND_FCT,          msg::INST_op_rnd_beta_keyword,    nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_RAND_BETA,           ACCESS_NONE, 0) \
    X(qop_real_sinus,            QOP_REAL_SINUS,            msg::INST_op_sinus_keyword,       nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_REAL_SIN,            ACCESS_NONE, 0) \
    X(qop_real_cosinus,          QOP_REAL_COSINUS,          msg::INST_op_cosinus_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_REAL_COS,            ACCESS_NONE, 0) \
    X(qop_real_tangent,          QOP_REAL_TANGENT,          msg::INST_op_tangent_keyword,     nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_REAL_TAN,            ACCESS_NONE, 0) \
    X(qop_real_sqrt,             QOP_REAL_SQRT,             msg::INST_op_sqrt_keyword,        nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_REAL_SQRT,           ACCESS_NONE, 0) \
    X(qop_real_ln,               QOP_REAL_LN,               msg::INST_op_ln_keyword,          nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_REAL_LN,             ACCESS_NONE, 0) \
    X(qop_real_log,              QOP_REAL_LOG,              msg::INST_op_log_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_REAL_LOG,            ACCESS_NONE, 0) \
    X(qop_real_exp,              QOP_REAL_EXP,              msg::INST_op_exp_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_REAL,       1, OPC_REAL_EXP,            ACCESS_NONE, 0) \
    X(qop_gen_unary_minus,       QOP_GEN_UNARY_MINUS,       msg::INST_op_minus_keyword,       nullptr, DOMAIN_NONE,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_unary_minus,   QOP_INTEGER_UNARY_MINUS,   msg::INST_op_minus_keyword,       nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       1, OPC_INTEGER_UNARY_MINUS, ACCESS_NONE, 0) \
    X(qop_real_unary_minus,      QOP_REAL_UNARY_MINUS,      msg::INST_op_minus_keyword,       nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, OPC_REAL_UNARY_MINUS,    ACCESS_NONE, 0) \
    X(qop_gen_abs,               QOP_GEN_ABS,               msg::INST_op_abs_keyword,         nullptr, DOMAIN_NONE,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_abs,           QOP_INTEGER_ABS,           msg::INST_op_abs_keyword,         nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       1, OPC_INTEGER_ABS,         ACCESS_NONE, 0) \
    X(qop_real_abs,              QOP_REAL_ABS,              msg::INST_op_abs_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, OPC_REAL_ABS,            ACCESS_NONE, 0) \
    X(qop_gen_min,               QOP_GEN_MIN,               msg::INST_op_min_keyword,         nullptr, DOMAIN_NONE,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_min,           QOP_INTEGER_MIN,           msg::INST_op_min_keyword,         nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       1, OPC_INTEGER_MIN,         ACCESS_NONE, 0) \
    X(qop_real_min,              QOP_REAL_MIN,              msg::INST_op_min_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, OPC_REAL_MIN,            ACCESS_NONE, 0) \
    X(qop_gen_max,               QOP_GEN_MAX,               msg::INST_op_max_keyword,         nullptr, DOMAIN_NONE,       DOMAIN_NONE,       1, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_max,           QOP_INTEGER_MAX,           msg::INST_op_max_keyword,         nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       1, OPC_INTEGER_MAX,         ACCESS_NONE, 0) \
    X(qop_real_max,              QOP_REAL_MAX,              msg::INST_op_max_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_NONE,       1, OPC_REAL_MAX,            ACCESS_NONE, 0) \
    /* Two operands, other than computations */ \
    X(qop_integer_product,       QOP_INTEGER_PRODUCT,       msg::INST_op_product_keyword,     msg::INST_op_product_last_keyword, DOMAIN_INTEGER,    DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_real_product,          QOP_REAL_PRODUCT,          msg::INST_op_product_keyword,     msg::INST_op_product_last_keyword, DOMAIN_REAL,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_gen_product,           QOP_GEN_PRODUCT,           msg::INST_op_product_keyword,     msg::INST_op_product_last_keyword, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_integer_sum,           QOP_INTEGER_SUM,           msg::INST_op_sum_keyword,         msg::INST_op_sum_last_keyword,     DOMAIN_INTEGER,    DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_real_sum,              QOP_REAL_SUM,              msg::INST_op_sum_keyword,         msg::INST_op_sum_last_keyword,     DOMAIN_REAL,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_gen_sum,               QOP_GEN_SUM,               msg::INST_op_sum_keyword,         msg::INST_op_sum_last_keyword,     DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_integer_maximum,       QOP_INTEGER_MAXIMUM,       msg::INST_op_maximum_keyword,     msg::INST_op_maximum_last_keyword, DOMAIN_INTEGER,    DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_real_maximum,          QOP_REAL_MAXIMUM,          msg::INST_op_maximum_keyword,     msg::INST_op_maximum_last_keyword, DOMAIN_REAL,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_gen_maximum,           QOP_GEN_MAXIMUM,           msg::INST_op_maximum_keyword,     msg::INST_op_maximum_last_keyword, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_integer_minimum,       QOP_INTEGER_MINIMUM,       msg::INST_op_minimum_keyword,     msg::INST_op_minimum_last_keyword, DOMAIN_INTEGER,    DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_real_minimum,          QOP_REAL_MINIMUM,          msg::INST_op_minimum_keyword,     msg::INST_op_minimum_last_keyword, DOMAIN_REAL,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_gen_minimum,           QOP_GEN_MINIMUM,           msg::INST_op_minimum_keyword,     msg::INST_op_minimum_last_keyword, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_it_exists,             QOP_IT_EXISTS,             msg::INST_op_it_exists_keyword,   msg::INST_op_it_exists_last_keyword, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_for_any,               QOP_FOR_ANY,               msg::INST_op_for_any_keyword,     msg::INST_op_for_any_last_keyword, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_for_all,               QOP_FOR_ALL,               msg::INST_op_for_all_keyword,     msg::INST_op_for_all_last_keyword, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_create,                QOP_CREATE,                msg::INST_op_create_keyword,      msg::INST_op_for_all_last_keyword, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_within,                QOP_WITHIN,                msg::INST_op_at_least_keyword,    msg::INST_op_within_keyword,       DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_AT_LEAST, ACCESS_NONE, 0) \
    X(qop_k_out_of_n,            QOP_K_OUT_OF_N,            msg::INST_op_at_least_keyword,    msg::INST_op_no_name,              DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_name,                  QOP_NAME,                  msg::INST_op_name_keyword,        msg::INST_op_no_name,              DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_interface_del,         QOP_INTERFACE_DEL,         msg::INST_op_del_keyword,         msg::INST_op_in_keyword,           DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_interface_add,         QOP_INTERFACE_ADD,         msg::INST_op_add_keyword,         msg::INST_op_in_keyword,           DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_gen_cartesian_product, QOP_GEN_CARTESIAN_PRODUCT, msg::INST_op_cartesian_product_keyword, nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE, ACCESS_NONE, 0) \
    X(qop_included_in,           QOP_INCLUDED_IN,           msg::INST_op_included_in_keyword, nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_of_type,               QOP_OF_TYPE,               msg::INST_op_of_type_keyword,     nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_context,               QOP_CONTEXT,               msg::INST_op_context_keyword,     nullptr, DOMAIN_COMPUTED,   DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_verifying,             QOP_VERIFYING,             msg::INST_op_verifying_keyword,   nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_assignation,           QOP_ASSIGNATION,           msg::INST_op_assignation_keyword, nullptr, DOMAIN_COMPUTED,   DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_gen_if,                QOP_GEN_IF,                msg::INST_op_if_keyword,          nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_boolean_if,            QOP_BOOLEAN_IF,            msg::INST_op_if_keyword,          nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_BOOLEAN_SELECT,      ACCESS_NONE, 0) \
    X(qop_integer_if,            QOP_INTEGER_IF,            msg::INST_op_if_keyword,          nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       2, OPC_INTEGER_SELECT,      ACCESS_NONE, 0) \
    X(qop_real_if,               QOP_REAL_IF,               msg::INST_op_if_keyword,          nullptr, DOMAIN_REAL,       DOMAIN_NONE,       2, OPC_REAL_SELECT,         ACCESS_NONE, 0) \
    X(qop_symbol_if,             QOP_SYMBOL_IF,             msg::INST_op_if_keyword,          nullptr, DOMAIN_ENUMERATED, DOMAIN_NONE,       2, OPC_SYMBOL_SELECT,       ACCESS_NONE, 0) \
    /* Two-operand computations */ \
    X(qop_separation,            QOP_SEPARATION,            msg::INST_op_separation_keyword,  nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, OPF_SEPARATION) \
    X(qop_free_separation,       QOP_FREE_SEPARATION,       msg::INST_op_separation_keyword,  nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, OPF_SEPARATION) \
    X(qop_bool_separation,       QOP_BOOL_SEPARATION,       msg::INST_op_separation_keyword,  nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, OPF_SEPARATION | OPF_BOOL_SEPARATION) \
    X(qop_action_separation,     QOP_ACTION_SEPARATION,     msg::INST_op_separation_keyword,  nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, OPF_SEPARATION) \
    X(qop_real_power,            QOP_REAL_POWER,            msg::INST_op_pow_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_NONE,       2, OPC_REAL_POWER,          ACCESS_NONE, 0) \
    X(qop_integer_modulo,        QOP_INTEGER_MODULO,        msg::INST_op_mod_keyword,         nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       2, OPC_INTEGER_MODULO,      ACCESS_NONE, 0) \
    X(qop_gen_plus,              QOP_GEN_PLUS,              msg::INST_op_plus_keyword,        nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_plus,          QOP_INTEGER_PLUS,          msg::INST_op_plus_keyword,        nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       2, OPC_INTEGER_PLUS,        ACCESS_NONE, 0) \
    X(qop_real_plus,             QOP_REAL_PLUS,             msg::INST_op_plus_keyword,        nullptr, DOMAIN_REAL,       DOMAIN_NONE,       2, OPC_REAL_PLUS,           ACCESS_NONE, 0) \
    X(qop_gen_minus,             QOP_GEN_MINUS,             msg::INST_op_minus_keyword,       nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_minus,         QOP_INTEGER_MINUS,         msg::INST_op_minus_keyword,       nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       2, OPC_INTEGER_MINUS,       ACCESS_NONE, 0) \
    X(qop_real_minus,            QOP_REAL_MINUS,            msg::INST_op_minus_keyword,       nullptr, DOMAIN_REAL,       DOMAIN_NONE,       2, OPC_REAL_MINUS,          ACCESS_NONE, 0) \
    X(qop_gen_mul,               QOP_GEN_MUL,               msg::INST_op_mul_keyword,         nullptr, DOMAIN_NONE,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_mul,           QOP_INTEGER_MUL,           msg::INST_op_mul_keyword,         nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       2, OPC_INTEGER_MUL,         ACCESS_NONE, 0) \
    X(qop_real_mul,              QOP_REAL_MUL,              msg::INST_op_mul_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_NONE,       2, OPC_REAL_MUL,            ACCESS_NONE, 0) \
    X(qop_gen_div,               QOP_GEN_DIV,               msg::INST_op_div_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_real_div,              QOP_REAL_DIV,              msg::INST_op_div_keyword,         nullptr, DOMAIN_REAL,       DOMAIN_NONE,       2, OPC_REAL_DIV,            ACCESS_NONE, 0) \
    X(qop_boolean_or,            QOP_BOOLEAN_OR,            msg::INST_op_or_keyword,          nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_BOOLEAN_OR,          ACCESS_NONE, 0) \
    X(qop_boolean_and,           QOP_BOOLEAN_AND,           msg::INST_op_and_keyword,         nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_BOOLEAN_AND,         ACCESS_NONE, 0) \
    X(qop_gen_equal,             QOP_GEN_EQUAL,             msg::INST_op_equal_keyword,       nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_boolean_equal,         QOP_BOOLEAN_EQUAL,         msg::INST_op_equal_keyword,       nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_BOOLEAN_EQUAL,       ACCESS_NONE, 0) \
    X(qop_integer_equal,         QOP_INTEGER_EQUAL,         msg::INST_op_equal_keyword,       nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_INTEGER_EQUAL,       ACCESS_NONE, 0) \
    X(qop_real_equal,            QOP_REAL_EQUAL,            msg::INST_op_equal_keyword,       nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_REAL_EQUAL,          ACCESS_NONE, 0) \
    X(qop_object_equal,          QOP_OBJECT_EQUAL,          msg::INST_op_equal_keyword,       nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_symbol_equal,          QOP_SYMBOL_EQUAL,          msg::INST_op_equal_keyword,       nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_SYMBOL_EQUAL,        ACCESS_NONE, 0) \
    X(qop_gen_not_equal,         QOP_GEN_NOT_EQUAL,         msg::INST_op_not_equal_keyword,   nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_boolean_not_equal,     QOP_BOOLEAN_NOT_EQUAL,     msg::INST_op_not_equal_keyword,   nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_BOOLEAN_NOT_EQUAL,   ACCESS_NONE, 0) \
    X(qop_integer_not_equal,     QOP_INTEGER_NOT_EQUAL,     msg::INST_op_not_equal_keyword,   nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_INTEGER_NOT_EQUAL,   ACCESS_NONE, 0) \
    X(qop_real_not_equal,        QOP_REAL_NOT_EQUAL,        msg::INST_op_not_equal_keyword,   nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_REAL_NOT_EQUAL,      ACCESS_NONE, 0) \
    X(qop_object_not_equal,      QOP_OBJECT_NOT_EQUAL,      msg::INST_op_not_equal_keyword,   nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_symbol_not_equal,      QOP_SYMBOL_NOT_EQUAL,      msg::INST_op_not_equal_keyword,   nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_SYMBOL_NOT_EQUAL,    ACCESS_NONE, 0) \
    X(qop_gen_greater,           QOP_GEN_GREATER,           msg::INST_op_greater_keyword,     nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_greater,       QOP_INTEGER_GREATER,       msg::INST_op_greater_keyword,     nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_INTEGER_GREATER,     ACCESS_NONE, 0) \
    X(qop_real_greater,          QOP_REAL_GREATER,          msg::INST_op_greater_keyword,     nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_REAL_GREATER,        ACCESS_NONE, 0) \
    X(qop_gen_greater_or_eq,     QOP_GEN_GREATER_OR_EQ,     msg::INST_op_greater_or_eq_keyword, nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_greater_or_eq, QOP_INTEGER_GREATER_OR_EQ, msg::INST_op_greater_or_eq_keyword, nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_INTEGER_GREATER_OR_EQ, ACCESS_NONE, 0) \
    X(qop_real_greater_or_eq,    QOP_REAL_GREATER_OR_EQ,    msg::INST_op_greater_or_eq_keyword, nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_REAL_GREATER_OR_EQ,  ACCESS_NONE, 0) \
    X(qop_gen_less,              QOP_GEN_LESS,              msg::INST_op_less_keyword,        nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_less,          QOP_INTEGER_LESS,          msg::INST_op_less_keyword,        nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_INTEGER_LESS,        ACCESS_NONE, 0) \
    X(qop_real_less,             QOP_REAL_LESS,             msg::INST_op_less_keyword,        nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_REAL_LESS,           ACCESS_NONE, 0) \
    X(qop_gen_less_or_eq,        QOP_GEN_LESS_OR_EQ,        msg::INST_op_less_or_equal_keyword, nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_integer_less_or_eq,    QOP_INTEGER_LESS_OR_EQ,    msg::INST_op_less_or_equal_keyword, nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_INTEGER_LESS_OR_EQ,  ACCESS_NONE, 0) \
    X(qop_real_less_or_eq,       QOP_REAL_LESS_OR_EQ,       msg::INST_op_less_or_equal_keyword, nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       2, OPC_REAL_LESS_OR_EQ,     ACCESS_NONE, 0) \
    /* Accesses and symbol-and-expression operators */ \
    X(qop_boolean_access,        QOP_BOOLEAN_ACCESS,        msg::INST_op_no_name,             nullptr, DOMAIN_BOOLEAN,    DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_BOOLEAN, OPF_CONSTANT) \
    X(qop_integer_access,        QOP_INTEGER_ACCESS,        msg::INST_op_no_name,             nullptr, DOMAIN_INTEGER,    DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_INTEGER, OPF_CONSTANT) \
    X(qop_real_access,           QOP_REAL_ACCESS,           msg::INST_op_no_name,             nullptr, DOMAIN_REAL,       DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_REAL, OPF_CONSTANT) \
    X(qop_param_access,          QOP_PARAM_ACCESS,          msg::INST_op_no_name,             nullptr, DOMAIN_NONE,       DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_VARIABLE, OPF_CONSTANT) \
    X(qop_resolve_system,        QOP_RESOLVE_SYSTEM,        msg::INST_op_resolve_system_keyword, nullptr, DOMAIN_NONE,       DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_RESOLVE_SYSTEM, 0) \
    X(qop_symbol_access,         QOP_SYMBOL_ACCESS,         msg::INST_op_no_name,             nullptr, DOMAIN_COMPUTED,   DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_SYMBOL, OPF_CONSTANT) \
    X(qop_object_access,         QOP_OBJECT_ACCESS,         msg::INST_op_no_name,             nullptr, DOMAIN_COMPUTED,   DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_OBJECT, 0) \
    X(qop_alias_access,          QOP_ALIAS_ACCESS,          msg::INST_op_no_name,             nullptr, DOMAIN_OBJECT,     DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_ALIAS, 0) \
    X(qop_type_access,           QOP_TYPE_ACCESS,           msg::INST_op_no_name,             nullptr, DOMAIN_COMPUTED,   DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_TYPE, 0) \
    X(qop_format,                QOP_FORMAT,                msg::INST_op_no_name,             nullptr, DOMAIN_ENUMERATED, DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_alias_creation,        QOP_ALIAS_CREATION,        msg::INST_op_a_keyword,           nullptr, DOMAIN_NONE,       DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_NONE, 0) \
    X(qop_k_out_of_n_alias_creation, QOP_K_OUT_OF_N_ALIAS_CREATION, msg::INST_op_included_in_keyword, nullptr, DOMAIN_NONE,       DOMAIN_NONE,       0, NO_OPCODE,             ACCESS_NONE, 0) \
    X(qop_variable_access,       QOP_VARIABLE_ACCESS,       msg::INST_op_no_name,             nullptr, DOMAIN_COMPUTED,   DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_VARIABLE, 0) \
    X(qop_interface_access,      QOP_INTERFACE_ACCESS,      msg::INST_op_no_name,             nullptr, DOMAIN_NONE,       DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_INTERFACE, 0) \
    X(unresolved_name_access,    QOP_UNRESOLVED_ACCESS,     msg::INST_op_no_name,             nullptr, DOMAIN_NONE,       DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_UNRESOLVED, 0) \
    X(unresolved_object_access,  QOP_UNRESOLVED_ACCESS,     msg::INST_op_no_name,             nullptr, DOMAIN_NONE,       DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_UNRESOLVED, 0) \
    X(unresolved_constant_access, QOP_UNRESOLVED_ACCESS,    msg::INST_op_no_name,             nullptr, DOMAIN_NONE,       DOMAIN_NONE,       0, NO_OPCODE,               ACCESS_UNRESOLVED, 0)
// clang-format on

// The ids of the instances: row numbers from 1; 0 is no operator.
enum OPERATOR_ID : uint32_t {
    // The explicit 0 anchors the numbering, since the enumerators after it carry no values and
    // simply count up: qop_bool_into_integer_id is 1, qop_bool_into_real_id is 2 and qop_write_id,
    // from the fourth row, is 4. This entry has to stay first, because operator_rows and
    // operator_registry both put their handwritten no_operator entry at index 0 ahead of the
    // expanded rows.
    no_operator_id = 0,
// Only the instance name is used, pasted to _id, but all ten parameters must be listed because
// each row passes ten arguments. A new column therefore has to be added here, to every row, and to
// TLM1_OPERATOR_ROW and TLM1_OPERATOR_ADDRESS in operator_table.cpp. The instance names must also
// be unique, as two equal ones would declare the same enumerator twice; the class may repeat, as
// QOP_UNRESOLVED_ACCESS does for three instances with three separate ids.
#define TLM1_OPERATOR_ID(instance, cls, key, key2, domain, operand_domain, operands, opcode, access, flags)  \
    instance##_id,
    // The order of the rows alone decides the ids, so inserting a row renumbers all those after
    // it: a new row placed before qop_write would move qop_write_id from 4 to 5. The row table and
    // the registry expand the same list and move along with it, but a number written down
    // elsewhere would not. The expansion ends in a comma, which lets OPERATOR_ID_COUNT follow as
    // one past the last id: unresolved_constant_access_id is 147, so the count is 148, the size
    // that arrays indexed by id need to hold slot 0 as well.
    TLM1_OPERATOR_ROWS(TLM1_OPERATOR_ID)
#undef TLM1_OPERATOR_ID
        OPERATOR_ID_COUNT
};
// Adding or removing a row stops the build until this number is changed too, so the size of the
// catalogue cannot shift unnoticed; with one more row both the count and the figure in the text go
// up by one, to 149 and 148. The check sees only the total: swapping two rows, or replacing one
// with another, leaves it satisfied although ids have changed. Whether each instance carries the
// id of its place is checked separately, by registry_matches_ids in operator_table.cpp.
static_assert(OPERATOR_ID_COUNT == 148, "147 operator instances and id 0");
