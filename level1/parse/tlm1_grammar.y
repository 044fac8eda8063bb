/* The level-1 grammar: a declaration text (knowledge base, configuration,
   study) as a list of top-level declarations, or one expression text (a
   term, a given part, ALORS with an action, FORMULE with a formula).

   The grammar builds nothing but expression nodes, in the expression table
   of level1_parse; every declaration, facet and item boundary is
   handed to the current parser object (TLM_GENERAL_PARSER), when there is
   one.  An erroneous entry of a field list is skipped up to its semicolon
   and dropped, and the parse goes on; the parse fails at its end.  The
   messages are "parse error", with ", expecting `A' or `B'" when fewer than
   five symbols could follow, and "parser stack overflow" when the stacks
   would pass 10000 entries or an expression TLM1_MAX_EXPRESSION_DEPTH
   levels.  Each message context that a production pushes is popped by the
   same production, or by the destructor of its push symbol when error
   recovery discards the construct. */

%code top {
#include "level0/scan/scanner.h"

// The scanner's entry, reached before the parser's own names are substituted.
static int level1_scanner_token(TOKEN_VALUE* value) { return yylex(value); }
}

%code requires {
#include "level1/parse/tlm1_grammar.h"

// The value record is copied as bytes when the stacks grow.
#define TLM1_YYSTYPE_IS_TRIVIAL 1
}

%code {
#include <algorithm>
#include <cstring>

#include "level0/scan/syntax_error.h"
#include "level1/expr/tlm1_expression.h"
#include "level1/kb/fiab_data.h"
#include "level1/kb/tlm1_type.h"
#include "operators/operator_table.h"
#include "operators/tlm1_operator.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// The stacks start 200 entries deep and double up to 10000 entries.
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

// Bison's own wording replaced by the parser's messages.
static const char* tlm1_message_text(const char* text)
{
    if (std::strcmp(text, "memory exhausted") == 0)
        return "parser stack overflow";
    return text;
}
#define YY_(Msgid) tlm1_message_text(Msgid)

static int tlm1_yylex(TLM1_VALUE* value) { return level1_scanner_token(value); }
static void tlm1_yyerror(const char* message) { report_parse_error(message); }

namespace {

MESSAGE_CATALOGUE& catalogue() { return level1_parse.catalogue != nullptr ? *level1_parse.catalogue : main_catalogue; }

// The depth before the push, kept in the push symbol's record.
uint32_t push_context(MESSAGE_NAME key)
{
    const uint32_t depth = catalogue().context_depth();
    catalogue().push_context_unlocated(key);
    return depth;
}

void pop_context(const TLM1_VALUE& push) { catalogue().pop_context_to(push.context_depth); }

// The node index handed to a parser operation.
uint32_t handed(const TLM1_VALUE& value)
{
    return level1_parse.parser != nullptr ? level1_parse.parser->node_index(value.expression) : 0;
}

NAME_LIST* start_list(uint32_t symbol)
{
    level1_parse.name_list.clear();
    level1_parse.name_list.add(symbol);
    return &level1_parse.name_list;
}

NAME_LIST* extend_list(NAME_LIST* list, uint32_t symbol)
{
    list->add(symbol);
    return list;
}

// Sets out to the node {op, word1, word2} whose deepest operand tree has
// `below` levels; false when the tree gets too deep.
bool build_node(TLM1_VALUE& out, uint32_t op, uint32_t word1, uint32_t word2, uint32_t below)
{
    TLM1_EXPRESSION_TAB* table = level1_parse.expressions;
    out.expression = table != nullptr ? table->find_or_insert({op, word1, word2}) : 0;
    out.depth = below + 1;
    return out.depth <= TLM1_MAX_EXPRESSION_DEPTH;
}

// Sets out to the literal node of a key (integer_key, real_key, boolean_key).
void set_literal(TLM1_VALUE& out, const TLM1_EXPRESSION_KEY& key)
{
    TLM1_EXPRESSION_TAB* table = level1_parse.expressions;
    out.expression = table != nullptr ? table->find_or_insert(key) : 0;
    out.depth = 1;
}

// The name and object words of a plain name access; false for any other node.
bool name_access_words(uint32_t node, uint32_t& name, uint32_t& object)
{
    const TLM1_EXPRESSION_TAB* table = level1_parse.expressions;
    if (table == nullptr || node == 0 || node > table->nb_cur())
        return false;
    const TLM1_EXPRESSION_KEY& key = table->key_at(node);
    if (key.op != unresolved_name_access_id)
        return false;
    name = key.w1;
    object = key.w2;
    return true;
}

uint32_t intern(const char* text) { return level1_parse.names != nullptr ? level1_parse.names->intern(text) : 0; }

const char* name_text(uint32_t symbol) { return level1_parse.names != nullptr ? level1_parse.names->text(symbol) : ""; }

// Names in terms: constant accesses in TEXT_CONSTANT_TERM.
uint32_t term_name_access()
{
    return level1_parse.mode == TEXT_CONSTANT_TERM ? unresolved_constant_access_id : unresolved_name_access_id;
}

// The location of a value taken from another's.
void locate(TLM1_VALUE& out, const TLM1_VALUE& at)
{
    out.file = at.file;
    out.line = at.line;
}

// The start rule of an expression text.
void expression_text_read(const TLM1_VALUE& value)
{
    if (level1_parse.mode == TEXT_DECLARATIONS) {
        catalogue().report(msg::VER_not_able_to_scan_expr);
        scan_error = 1;
    }
    level1_parse.result = value.expression;
}

}  // namespace

// A parser operation, skipped without a current parser.
#define CALL(operation)                          \
    do {                                         \
        if (level1_parse.parser != nullptr)      \
            level1_parse.parser->operation;      \
    } while (0)

// The record of an empty production or a push starts zeroed.
#define ZERO(out) ((out) = TLM1_VALUE{})

// Node builders: an operator over two, one or no operand values, and an
// access over a word and an operand value.
#define BUILD2(out, op, a, b)                                                                         \
    do {                                                                                              \
        if (!build_node(out, op##_id, (a).expression, (b).expression, std::max((a).depth, (b).depth))) \
            YYNOMEM;                                                                                  \
    } while (0)
#define BUILD1(out, op, a)                                                    \
    do {                                                                      \
        if (!build_node(out, op##_id, (a).expression, 0, (a).depth))   \
            YYNOMEM;                                                          \
    } while (0)
#define BUILD0(out, op) build_node(out, op##_id, 0, 0, 0)
#define ACCESS_OP(out, op, word, a)                                \
    do {                                                           \
        if (!build_node(out, op, (word), (a).expression, (a).depth)) \
            YYNOMEM;                                               \
    } while (0)
#define ACCESS(out, op, word, a) ACCESS_OP(out, op##_id, word, a)
}

%define api.prefix {tlm1_yy}
%define api.pure full
%define api.value.type {TLM1_VALUE}
%define parse.error custom
/* The symbols listed in a parse error are those that can follow the tokens
   read, not only those of the state that default reductions led to. */
%define parse.lac full
%define parse.trace

/* Six shift/reduce conflicts, each resolved by shifting: a term followed by
   "=" inside a facet reads the comparison (PAR_DEFAUT a = b is the default
   value a = b, not a default value a and a value b; the same after
   REINITIALISATION, in a reliability parameter, a replaced failure and a SI
   part of reliability data), and VERIFIANT a ET b in a given part is the
   condition a ET b.  FORMULE a = b reads the two sides of the formula. */
%expect 6

/* The scanner's tokens with their codes, as in level0/scan/scan_tokens.h: the
   build fails when the two differ (tlm_check_grammar_tokens). */
%token LITERAL_INTEGER 258
%token LITERAL_REAL 259
%token ID 260
%token FIN 261
%token ORDREETAPES 262
%token NOMS_DES_GROUPES 263
%token NOMS_DES_SYSTEMES 264
%token CONFIGURATION 265
%token VALEURS 266
%token INFINI 267
%token TYPE 268
%token GLOBAL 269
%token SORTE_DE 270
%token LIEN 271
%token NOEUD 272
%token OBJET 273
%token OBJET_SYSTEM 274
%token ESTUN 275
%token MOI_MEME 276
%token CONTEXT 277
%token DESCRIPTION 278
%token DESCRIPTION_BDC 279
%token INTERACTION 280
%token ETAPE 281
%token GROUPE 282
%token SOIT 283
%token SI 284
%token PROVOQUE 285
%token SINON 286
%token ALORS 287
%token CONDITION 288
%token ATTRIBUT 289
%token DOMAINE 290
%token DEFAUT 291
%token REINITIALISATION 292
%token EDITION 293
%token VISIBLE 294
%token MODIFIABLE 295
%token OBLIGATOIRE 296
%token ROLE 297
%token CONCEPTION 298
%token REFERENCE 299
%token STANDARD 300
%token PROVISOIRE 301
%token MMODELE_FIABILISTE 302
%token DONNEES_FIABILISTES 303
%token MODELE_PAR_DEFAUT 304
%token MODELE_GLM 305
%token MODELE_G 306
%token MODELE_GLTM 307
%token MODELE_F 308
%token MODELE_TA 309
%token MODELE_TPE 310
%token MODELE_WB 311
%token MODELE_REMPLACE 312
%token MODELE_FIGE 313
%token REMPLACE 314
%token CONSTANTE 315
%token INTERFACE 316
%token GENRE 317
%token CARDINAL 318
%token JUSQUA 319
%token OCCURRENCE 320
%token POSSIBLE 321
%token OUBIEN 322
%token TRANSITION 323
%token LIBELLE 324
%token LOI 325
%token DEFAILLANCE 326
%token INDISPONIBILITE 327
%token EFFET 328
%token PANNE 329
%token REPARATION 330
%token REPARE 331
%token AUMOINS 332
%token PARMI 333
%token MARCHE 334
%token PARAMETRE 335
%token LPAR 336
%token RPAR 337
%token LITERAL_STRING 338
%token VRAI 339
%token FAUX 340
%token ENTIER 341
%token REEL 342
%token BOOLEEN 343
%token LINEAIRE 344
%token QUOTID 345
%token RAND 346
%token DATE_COURANTE 347
%token INTEGRALE 348
%token DEJA_REALISE 349
%token TEMPS_DE_SEJOUR 350
%token SEP 351
%token CONSTRUIRE 352
%token DETRUIRE 353
%token AJOUTER 354
%token SUPPRIMER 355
%token DANS 356
%token NOMMER 357
%token ECRIRE 358
%token TRANSFERT_VERS 359
%token ARRET 360
%token ARRET_ALGO 361
%token ARRET_ALGOS 362
%token ARRET_ERREUR 363
%token POURTOUT 364
%token FAIRE 365
%token ASSIGN 366
%token EQUATION 367
%token SYSTEME_EQUATIONS 368
%token FORMULE 369
%token RESOUDRE_SYSTEME 370
%token QQSOIT 371
%token UN 372
%token ONA 373
%token EXISTE 374
%token TQ 375
%token VERIFIANT 376
%token DETYPE 377
%token INCLUSDANS 378
%token OU 379
%token ET 380
%token GT 381
%token GE 382
%token LT 383
%token LE 384
%token EQ 385
%token NE 386
%token PLUS 387
%token MOINS 388
%token FOIS 389
%token DIV 390
%token MODULO 391
%token UNARYMINUS 392
%token NON 393
%token PUISSANCE 394
%token EXPR_COND 395
%token SOMME 396
%token PRODUIT 397
%token MAXIMUM 398
%token MINIMUM 399
%token DES_TERMES 400
%token POINTINT 401
%token DE 402

/* Precedence, from the loosest to the tightest binding. */
%right CONTEXT
%precedence ONA TQ
%left OU
%left ET
%nonassoc GT GE EQ LT LE NE
%left PLUS MOINS
%left FOIS DIV MODULO
%precedence NON UNARYMINUS
%left PUISSANCE
%precedence EXPR_COND
%precedence DES_TERMES
/* Actions: the body of POUR_TOUT ... FAIRE and CONSTRUIRE ... FAIRE ends at
   the next ",". */
%left SEP
%precedence FAIRE

/* A push symbol discarded by error recovery takes its context with it. */
%destructor { pop_context($$); } push_if push_given push_then push_else push_stages push_groups push_systems push_sort_of

%start debut

%%

debut
    : liste
        {
            if (level1_parse.mode != TEXT_DECLARATIONS) {
                catalogue().report(msg::VER_must_scan_expr);
                scan_error = 1;
            }
        }
    | term                  { expression_text_read($1); }
    | soit                  { expression_text_read($1); }
    | ALORS action          { expression_text_read($2); }
    | FORMULE term EQ term  { BUILD2($$, qop_gen_equal, $2, $4); expression_text_read($$); }
    ;

/* Formula of an equation. */
formule_eq
    : FORMULE { level1_parse.equation_unknowns = true; } term EQ term
        {
            BUILD2($$, qop_gen_equal, $3, $5);
            CALL(set_formula(handed($$)));
            level1_parse.equation_unknowns = false;
        }
    ;

liste
    : %empty                { ZERO($$); }
    | liste etapes
    | liste groupes
    | liste systemes
    | liste configuration
    | liste type
    | liste modele_fiab
    | liste objet
    | liste global
    | liste DESCRIPTION_BDC libelle_string FIN  { CALL(set_description($3.symbol)); }
    ;

libelle_string
    : LITERAL_STRING
    ;

/* ------------------------------------------------------------ contexts */

push_if      : %empty { ZERO($$); $$.context_depth = push_context(msg::ALL_in_if); } ;
push_given   : %empty { ZERO($$); $$.context_depth = push_context(msg::ALL_in_given); } ;
push_then    : %empty { ZERO($$); $$.context_depth = push_context(msg::ALL_in_then); } ;
push_else    : %empty { ZERO($$); $$.context_depth = push_context(msg::ALL_in_else); } ;
push_stages  : %empty { ZERO($$); $$.context_depth = push_context(msg::ALL_def_stages); } ;
push_groups  : %empty { ZERO($$); $$.context_depth = push_context(msg::ALL_def_groups); } ;
push_systems : %empty { ZERO($$); $$.context_depth = push_context(msg::ALL_def_systems); } ;
push_sort_of : %empty { ZERO($$); $$.context_depth = push_context(msg::ALL_in_SORT_OF); } ;

/* --------------------------------------------------------------- stages */

etapes
    : ORDREETAPES push_stages listeetapes   { pop_context($2); }
    ;

listeetapes
    : %empty    { ZERO($$); }
    | listeetapes liste_ids FIN
        { CALL(add_stage_level(&$3, $2.names, 0, 0)); }
    | listeetapes liste_ids LIBELLE libelle_string CONDITION term FIN
        { CALL(add_stage_level(&$7, $2.names, handed($6), $4.symbol)); }
    | listeetapes liste_ids LIBELLE libelle_string FIN
        { CALL(add_stage_level(&$5, $2.names, 0, $4.symbol)); }
    | listeetapes liste_ids CONDITION term libelleorrien FIN
        { CALL(add_stage_level(&$6, $2.names, handed($4), $5.symbol)); }
    | listeetapes ETAPE LITERAL_INTEGER liste_ids FIN
        { CALL(add_numbered_stage(&$5, $4.names, $3.integer)); }
    ;

libelleorrien
    : %empty                    { ZERO($$); }
    | LIBELLE libelle_string    { $$.symbol = $2.symbol; }
    ;

liste_ids
    : ID                { $$.names = start_list($1.symbol); }
    | liste_ids SEP ID  { $$.names = extend_list($1.names, $3.symbol); }
    ;

/* ------------------------------------------------------ groups, systems */

groupes
    : NOMS_DES_GROUPES push_groups liste_groupes FIN    { pop_context($2); }
    ;

liste_groupes
    : groupe_def
    | liste_groupes FIN groupe_def
    ;

groupe_def
    : ID libelleorrien  { CALL(define_group($1.symbol, $2.symbol)); }
    ;

systemes
    : NOMS_DES_SYSTEMES push_systems liste_systemes FIN { pop_context($2); }
    ;

liste_systemes
    : systeme_def
    | liste_systemes FIN systeme_def
    ;

systeme_def
    : ID libelleorrien  { CALL(define_system($1.symbol, $2.symbol)); }
    ;

/* ------------------------------------------------------- configurations */

configuration
    : CONFIGURATION idorrien { CALL(begin_configuration(&$1, $2.symbol)); } champsconfig
        { CALL(end_configuration()); }
    ;

champsconfig
    : %empty    { ZERO($$); }
    | champsconfig description
    | champsconfig VALEURS { CALL(begin_values(&$2)); } valeurs
        { CALL(end_values()); }
    ;

valeurs
    : %empty            { ZERO($$); }
    | valeurs assigneq FIN
    | error FIN         { CALL(recover_values()); }
    ;

/* The variable, then its object: v DE o and v ( o ) configure v of o. */
assigneq
    : ID DE ID EQ term          { CALL(set_configured_value(&$1, $3.symbol, $1.symbol, handed($5))); }
    | ID LPAR ID RPAR EQ term   { CALL(set_configured_value(&$1, $3.symbol, $1.symbol, handed($6))); }
    | ID EQ term                { CALL(set_configured_value(&$1, 0, $1.symbol, handed($3))); }
    ;

/* ---------------------------------------------------- types and models */

modele_fiab
    : MMODELE_FIABILISTE type_modele FIN { CALL(begin_reliability_model(&$1, $2.model_kind)); } champs
        { CALL(end_reliability_model()); }
    ;

type
    : TYPE ID { CALL(begin_type(&$1, $2.symbol)); } forme_gr sortede FIN champs
        { CALL(end_type()); }
    ;

forme_gr
    : %empty    { ZERO($$); }
    | LIEN      { CALL(set_graphic_kind(1)); }
    | NOEUD     { CALL(set_graphic_kind(2)); }
    ;

sortede
    : %empty    { ZERO($$); }
    | SORTE_DE push_sort_of enum_ids    { CALL(set_kind_of($3.names)); pop_context($2); }
    ;

champs
    : %empty    { ZERO($$); }
    | champs const
    | champs attribut
    | champs effet
    | champs panne
    | champs param_loi
    | champs interface
    | champs occurrence
    | champs interaction
    | champs equation
    | champs description
    ;

global
    : GLOBAL { CALL(begin_type(&$1, 0)); } champs    { CALL(end_type()); }
    ;

description
    : DESCRIPTION libelle_string FIN    { CALL(set_description($2.symbol)); }
    ;

/* ----------------------------------------------------------- variables */

attribut
    : ATTRIBUT attributs
    ;

attributs
    : %empty    { ZERO($$); }
    | attributs ID { CALL(begin_attribute(&$2, $2.symbol)); } fattribut FIN   { CALL(end_attribute()); }
    | attributs error FIN   { CALL(drop_attribute()); }
    ;

fattribut
    : %empty    { ZERO($$); }
    | fattribut edition
    | fattribut role
    | fattribut domaine
    | fattribut defaut_term
    | fattribut reinit_term
    | fattribut affecte_term
    | fattribut libelle
    ;

affecte_term
    : EQ term   { CALL(set_value(&$1, handed($2))); }
    ;

domaine
    : DOMAINE ENTIER            { CALL(set_domain(2)); }
    | DOMAINE REEL              { CALL(set_domain(3)); }
    | DOMAINE BOOLEEN           { CALL(set_domain(1)); }
    | DOMAINE enum_quote_ids    { CALL(set_enumerated_domain($2.names)); }
    ;

enum_quote_ids
    : QUOTID                    { $$.names = start_list($1.symbol); }
    | enum_quote_ids QUOTID     { $$.names = extend_list($1.names, $2.symbol); }
    ;

enum_ids
    : ID                { $$.names = start_list($1.symbol); }
    | enum_ids ID       { $$.names = extend_list($1.names, $2.symbol); }
    ;

edition
    : EDITION { CALL(reset_edition_flags()); } termes_edition
    ;

termes_edition
    : terme_ed                              { CALL(set_edition_flag($1.edition_flag)); }
    | NON terme_ed                          { CALL(clear_edition_flag($2.edition_flag)); }
    | termes_edition SEP terme_ed           { CALL(set_edition_flag($3.edition_flag)); }
    | termes_edition SEP NON terme_ed       { CALL(clear_edition_flag($4.edition_flag)); }
    ;

terme_ed
    : VISIBLE       { $$.edition_flag = 2; }
    | MODIFIABLE    { $$.edition_flag = 4; }
    | OBLIGATOIRE   { $$.edition_flag = 8; }
    ;

fiabilite
    : DONNEES_FIABILISTES { CALL(begin_reliability_data(&$1)); } fiab_elements
        { CALL(end_reliability_data()); }
    ;

fiab_elements
    : %empty    { ZERO($$); }
    | fiab_elements condition
    | fiab_elements groupe
    | fiab_elements modele_remplace
    | fiab_elements fiab_modele
    | fiab_elements error
    | fiab_elements MODELE_PAR_DEFAUT type_modele   { CALL(set_default_model($3.model_kind)); }
    ;

modele_remplace
    : MODELE_REMPLACE REMPLACE term     { CALL(set_replaced_failure(handed($3))); }
    ;

fiab_modele
    : type_modele { CALL(begin_model_use(&$1, $1.model_kind)); } fiab_parametres
        { CALL(end_model_use()); }
    ;

fiab_parametres
    : %empty    { ZERO($$); }
    | fiab_parametres fiab_parametre
    ;

fiab_parametre
    : ID term   { CALL(set_model_parameter($1.symbol, handed($2))); }
    ;

type_modele
    : MODELE_GLM    { $$.model_kind = FIAB_MODEL_GLM; }
    | MODELE_FIGE   { $$.model_kind = FIAB_MODEL_FIGE; }
    | MODELE_GLTM   { $$.model_kind = FIAB_MODEL_GLTM; }
    | MODELE_G      { $$.model_kind = FIAB_MODEL_G; }
    | MODELE_F      { $$.model_kind = FIAB_MODEL_F; }
    | MODELE_TA     { $$.model_kind = FIAB_MODEL_TA; }
    | MODELE_TPE    { $$.model_kind = FIAB_MODEL_TPE; }
    | MODELE_WB     { $$.model_kind = FIAB_MODEL_WB; }
    ;

role
    : ROLE type_role    { CALL(set_role($2.role)); }
    ;

type_role
    : STANDARD      { $$.role = 1; }
    | CONCEPTION    { $$.role = 2; }
    | REFERENCE     { $$.role = 4; }
    | PROVISOIRE    { $$.role = 8; }
    ;

defaut_term
    : DEFAUT term   { CALL(set_default_value(&$1, handed($2))); }
    ;

reinit_term
    : REINITIALISATION term     { CALL(set_reinitialisation(&$1, handed($2))); }
    ;

const
    : CONSTANTE constantes
    ;

constantes
    : %empty    { ZERO($$); }
    | constantes ID { CALL(begin_constant(&$2, $2.symbol)); } fconstante FIN  { CALL(end_constant()); }
    | constantes error FIN  { CALL(drop_constant()); }
    ;

fconstante
    : %empty    { ZERO($$); }
    | fconstante domaine
    | fconstante edition
    | fconstante role
    | fconstante defaut_term
    | fconstante affecte_term
    | fconstante libelle
    ;

panne
    : PANNE pannes
    ;

pannes
    : %empty    { ZERO($$); }
    | pannes ID { CALL(begin_failure(&$2, $2.symbol)); } fpanne FIN   { CALL(end_failure()); }
    | pannes error FIN  { CALL(drop_failure()); }
    ;

fpanne
    : %empty    { ZERO($$); }
    | fpanne edition
    | fpanne role
    | fpanne fiabilite
    | fpanne defaut_term
    | fpanne affecte_term
    | fpanne libelle
    ;

effet
    : EFFET effets
    ;

effets
    : %empty    { ZERO($$); }
    | effets ID { CALL(begin_effect(&$2, $2.symbol)); } feffet FIN    { CALL(end_effect()); }
    | effets error FIN  { CALL(drop_effect()); }
    ;

feffet
    : %empty    { ZERO($$); }
    | feffet edition
    | feffet role
    | feffet affecte_term
    | feffet libelle
    ;

param_loi
    : PARAMETRE params_lois
    ;

params_lois
    : %empty    { ZERO($$); }
    | params_lois ID { CALL(begin_law_parameter(&$2, $2.symbol)); } fparam_loi FIN
        { CALL(end_law_parameter()); }
    | params_lois error FIN     { CALL(drop_law_parameter()); }
    ;

fparam_loi
    : %empty    { ZERO($$); }
    | fparam_loi edition
    | fparam_loi role
    | fparam_loi affecte_term
    | fparam_loi defaut_term
    | fparam_loi libelle
    ;

/* ----------------------------------------------------------- interfaces */

interface
    : INTERFACE interfaces
    ;

interfaces
    : %empty    { ZERO($$); }
    | interfaces ID { CALL(begin_interface(&$2, $2.symbol)); } finterface FIN     { CALL(end_interface()); }
    | interfaces error FIN  { CALL(drop_interface()); }
    ;

finterface
    : %empty    { ZERO($$); }
    | finterface edition
    | finterface genre
    | finterface cardinal
    | finterface affecte_ids
    | finterface libelle
    | finterface role
    ;

affecte_ids
    : EQ enum_ids   { CALL(set_interface_objects($2.names)); }
    ;

genre
    : GENRE ID  { CALL(set_interface_kind($2.symbol)); }
    ;

cardinal
    : CARDINAL LITERAL_INTEGER                          { CALL(set_cardinality($2.integer, $2.integer)); }
    | CARDINAL LITERAL_INTEGER JUSQUA LITERAL_INTEGER   { CALL(set_cardinality($2.integer, $4.integer)); }
    | CARDINAL LITERAL_INTEGER JUSQUA INFINI            { CALL(set_cardinality($2.integer, -1)); }
    ;

/* ---------------------------------------------------------------- rules */

occurrence
    : OCCURRENCE occurrences
    ;

occurrences
    : %empty    { ZERO($$); }
    | occurrences idorrien { CALL(begin_occurrence_rule(&$2, $2.symbol)); } foccurrence alternatives_possibles FIN
        { CALL(end_occurrence_rule()); }
    | occurrences error FIN     { CALL(drop_occurrence_rule()); }
    ;

foccurrence
    : %empty    { ZERO($$); }
    | foccurrence groupe
    | foccurrence condition
    | foccurrence libelle
    ;

idorrien
    : %empty    { ZERO($$); $$.file = scan_file; $$.line = scan_line; }
    | ID
    ;

condition
    : SI push_if term   { pop_context($2); CALL(set_condition(handed($3))); }
    ;

alternatives_possibles
    : %empty    { ZERO($$); }
    | POSSIBLE alternatives
    ;

alternatives
    : alternative
    | alternatives OUBIEN alternative
    ;

alternative
    : TRANSITION ID { CALL(begin_transition(&$2, $2.symbol)); } ftransition     { CALL(end_transition()); }
    | DEFAILLANCE ID { CALL(begin_failure_transition(&$2, $2.symbol)); } fdefaillance   { CALL(end_transition()); }
    | REPARATION ID { CALL(begin_repair_transition(&$2, $2.symbol)); } freparation  { CALL(end_transition()); }
    | INDISPONIBILITE ID { CALL(begin_unavailability_transition(&$2, $2.symbol)); } findisp
        { CALL(end_transition()); }
    ;

ftransition
    : %empty    { ZERO($$); }
    | ftransition libelle
    | ftransition loi
    | ftransition provoque
    ;

libelle
    : LIBELLE libelle_string    { CALL(set_label($2.symbol)); }
    ;

loi
    : LOI ID LPAR liste_free_term RPAR  { CALL(set_law($2.symbol, handed($4))); }
    ;

provoque
    : PROVOQUE action   { CALL(set_action(handed($2))); }
    ;

fdefaillance
    : %empty    { ZERO($$); }
    | fdefaillance libelle
    | fdefaillance loi
    | fdefaillance provoque
    ;

findisp
    : %empty    { ZERO($$); }
    | findisp libelle
    | findisp loi
    | findisp provoque
    ;

freparation
    : %empty    { ZERO($$); }
    | freparation libelle
    | freparation loi
    | freparation repare
    | freparation provoque
    ;

repare
    : REPARE enum_ids   { CALL(set_repaired($2.names)); }
    ;

interaction
    : INTERACTION interactions
    ;

interactions
    : %empty    { ZERO($$); }
    | interactions idorrien { CALL(begin_interaction_rule(&$2, $2.symbol)); } finteraction FIN
        { CALL(end_interaction_rule()); }
    | interactions error FIN    { CALL(drop_interaction_rule()); }
    ;

finteraction
    : %empty    { ZERO($$); }
    | finteraction etape
    | finteraction groupe
    | finteraction condition
    | finteraction libelle
    | finteraction soit     { CALL(set_given(handed($2))); }
    | finteraction alors    { CALL(set_then(handed($2))); }
    | finteraction sinon    { CALL(set_else(handed($2))); }
    ;

etape
    : ETAPE enum_ids
        {
            const NAME_LIST& names = *$2.names;
            for (uint32_t i = 1; i <= names.nb_cur(); ++i)
                CALL(set_stage(*names.element(i)));
        }
    ;

groupe
    : GROUPE enum_ids   { CALL(set_groups($2.names)); }
    ;

/* ------------------------------------------------------------ equations */

equation
    : EQUATION equations    { level1_parse.equation_unknowns = false; }
    ;

equations
    : %empty    { ZERO($$); }
    | equations ID { CALL(begin_equation(&$2, $2.symbol)); } fequation FIN    { CALL(end_equation()); }
    | equations error FIN   { CALL(drop_equation()); }
    ;

fequation
    : %empty    { ZERO($$); }
    | fequation genre_eq
    | fequation systeme_eq
    | fequation libelle
    | fequation condition
    | fequation formule_eq
    ;

genre_eq
    : GENRE LINEAIRE    { CALL(set_equation_kind(EQUATION_LINEAR)); }
    ;

systeme_eq
    : SYSTEME_EQUATIONS ID  { CALL(set_equation_system($2.symbol)); }
    ;

/* -------------------------------------------------------------- objects */

objet
    : OBJET ID ESTUN ID FIN { CALL(begin_object(&$1, $2.symbol, $4.symbol, OBJECT_ORDINARY)); } champsobj
        { CALL(end_object()); }
    | OBJET_SYSTEM ID ESTUN ID FIN { CALL(begin_object(&$1, $2.symbol, $4.symbol, OBJECT_SYSTEM)); } champsobj
        { CALL(end_object()); }
    ;

champsobj
    : %empty    { ZERO($$); }
    | champsobj description
    | champsobj const
    | champsobj attribut
    | champsobj effet
    | champsobj panne
    | champsobj param_loi
    | champsobj interface
    | champsobj occurrence
    | champsobj interaction
    | champsobj equation
    ;

/* ---------------------------------------------------------- expressions */

soit
    : SOIT push_given unobjet               { pop_context($2); $$.expression = $3.expression; $$.depth = $3.depth; }
    | soit ET push_given unobjet            { pop_context($3); BUILD2($$, qop_gen_cartesian_product, $1, $4); }
    | soit SEP SOIT push_given unobjet      { pop_context($4); BUILD2($$, qop_gen_cartesian_product, $1, $5); }
    ;

alors
    : ALORS push_then action    { pop_context($2); $$.expression = $3.expression; $$.depth = $3.depth; }
    ;

sinon
    : SINON push_else action    { pop_context($2); $$.expression = $3.expression; $$.depth = $3.depth; }
    ;

unobjet
    : ID UN obj detype verifiant
        {
            TLM1_VALUE typed = $3;
            BUILD2(typed, qop_of_type, $3, $4);
            if ($5.expression != 0)
                BUILD2(typed, qop_verifying, typed, $5);
            ACCESS($$, qop_alias_creation, $1.symbol, typed);
        }
    | ID UN OBJET DETYPE ID verifiant
        {
            TLM1_VALUE type = $5;
            ACCESS(type, qop_type_access, $5.symbol, TLM1_VALUE{});
            TLM1_VALUE typed = type;
            BUILD2(typed, qop_of_type, TLM1_VALUE{}, type);
            if ($6.expression != 0)
                BUILD2(typed, qop_verifying, typed, $6);
            ACCESS($$, qop_alias_creation, $1.symbol, typed);
        }
    ;

detype
    : %empty        { ZERO($$); }
    | DETYPE ID     { ACCESS($$, qop_type_access, $2.symbol, TLM1_VALUE{}); }
    ;

verifiant
    : %empty            { ZERO($$); }
    | VERIFIANT term    { $$ = $2; }
    ;

term
    : constante
    | var_obj_operator
    | term GT term      { BUILD2($$, qop_gen_greater, $1, $3); }
    | term GE term      { BUILD2($$, qop_gen_greater_or_eq, $1, $3); }
    | term EQ term      { BUILD2($$, qop_gen_equal, $1, $3); }
    | term LT term      { BUILD2($$, qop_gen_less, $1, $3); }
    | term LE term      { BUILD2($$, qop_gen_less_or_eq, $1, $3); }
    | term NE term      { BUILD2($$, qop_gen_not_equal, $1, $3); }
    | enmarche
    | enpanne
    | term ET term      { BUILD2($$, qop_boolean_and, $1, $3); }
    | term OU term      { BUILD2($$, qop_boolean_or, $1, $3); }
    | NON term          { BUILD1($$, qop_boolean_not, $2); }
    | term CONTEXT term { BUILD2($$, qop_context, $1, $3); }
    | QQSOIT unobjet ONA term   { BUILD2($$, qop_for_any, $2, $4); }
    | EXISTE unobjet TQ term    { BUILD2($$, qop_it_exists, $2, $4); }
    | EXISTE AUMOINS term unobjetdans TQ term
        {
            TLM1_VALUE among = $3;
            BUILD2(among, qop_k_out_of_n, $3, $4);
            BUILD2($$, qop_it_exists, among, $6);
        }
    | AUMOINS term PARMI LPAR liste_sep_terme RPAR  { BUILD2($$, qop_within, $2, $5); }
    | var_obj_operator INCLUSDANS obj   { BUILD2($$, qop_included_in, $1, $3); }
    | CARDINAL DE obj                   { BUILD1($$, qop_cardinal, $3); }
    | CARDINAL LPAR obj RPAR            { BUILD1($$, qop_cardinal, $3); }
    | term PLUS term        { BUILD2($$, qop_gen_plus, $1, $3); }
    | term MOINS term       { BUILD2($$, qop_gen_minus, $1, $3); }
    | term FOIS term        { BUILD2($$, qop_gen_mul, $1, $3); }
    | term DIV term         { BUILD2($$, qop_gen_div, $1, $3); }
    | term PUISSANCE term   { BUILD2($$, qop_real_power, $1, $3); }
    | term MODULO term      { BUILD2($$, qop_integer_modulo, $1, $3); }
    | term EXPR_COND LPAR liste_free_term RPAR  { BUILD2($$, qop_gen_if, $1, $4); }
    | LPAR term RPAR        { $$.expression = $2.expression; $$.depth = $2.depth; }
    | LPAR error RPAR       { ACCESS($$, qop_symbol_access, intern("Erreur"), TLM1_VALUE{}); }
    | MOINS term %prec UNARYMINUS   { BUILD1($$, qop_gen_unary_minus, $2); }
    | inconnue_eq
    | SOMME POURTOUT unobjet DES_TERMES term    { BUILD2($$, qop_gen_sum, $3, $5); }
    | PRODUIT POURTOUT unobjet DES_TERMES term  { BUILD2($$, qop_gen_product, $3, $5); }
    | MAXIMUM POURTOUT unobjet DES_TERMES term  { BUILD2($$, qop_gen_maximum, $3, $5); }
    | MINIMUM POURTOUT unobjet DES_TERMES term  { BUILD2($$, qop_gen_minimum, $3, $5); }
    | RAND                  { BUILD0($$, qop_rand); }
    | DATE_COURANTE         { BUILD0($$, qop_date); }
    | INTEGRALE LPAR term RPAR          { BUILD1($$, qop_real_integral, $3); }
    | DEJA_REALISE LPAR term RPAR       { BUILD1($$, qop_boolean_realized, $3); }
    | TEMPS_DE_SEJOUR LPAR term RPAR    { BUILD1($$, qop_boolean_st_time, $3); }
    ;

unobjetdans
    : ID INCLUSDANS obj detype verifiant
        {
            TLM1_VALUE typed = $3;
            BUILD2(typed, qop_of_type, $3, $4);
            if ($5.expression != 0)
                BUILD2(typed, qop_verifying, typed, $5);
            ACCESS($$, qop_k_out_of_n_alias_creation, $1.symbol, typed);
        }
    ;

/* ? name: an unknown of the equation, only inside a formula. */
inconnue_eq
    : POINTINT
        {
            if (!level1_parse.equation_unknowns) {
                if (!YYRECOVERING())
                    report_parse_error("syntax error");
                YYERROR;
            }
        }
      var
        { BUILD1($$, qop_unknown_access, $3); }
    ;

enmarche
    : MARCHE                    { BUILD0($$, qop_working); }
    | MARCHE LPAR obj RPAR      { BUILD1($$, qop_working, $3); }
    | MARCHE DE obj             { BUILD1($$, qop_working, $3); }
    ;

enpanne
    : PANNE                     { BUILD0($$, qop_failure); }
    | PANNE LPAR obj RPAR       { BUILD1($$, qop_failure, $3); }
    | PANNE DE obj              { BUILD1($$, qop_failure, $3); }
    ;

var
    : ID                    { ACCESS($$, unresolved_name_access, $1.symbol, TLM1_VALUE{}); }
    | ID LPAR obj RPAR      { ACCESS($$, unresolved_name_access, $1.symbol, $3); locate($$, $3); }
    | ID DE obj             { ACCESS($$, unresolved_name_access, $1.symbol, $3); locate($$, $3); }
    ;

var_obj_operator
    : ID LPAR liste_free_term RPAR
        {
            /* A function, a variable of an object written as a call (f ( x )
               is f DE x), or a name over the argument. */
            const TLM1_OPERATOR* function = TLM1_OPERATOR::function_by_name(name_text($1.symbol));
            uint32_t name = 0;
            uint32_t object = 0;
            if (function != nullptr) {
                if (!build_node($$, function->id(), $3.expression, 0, $3.depth))
                    YYNOMEM;
            } else if (name_access_words($3.expression, name, object)) {
                TLM1_VALUE owner = $3;
                if (!build_node(owner, unresolved_object_access_id, name, object, $3.depth - 1))
                    YYNOMEM;
                ACCESS_OP($$, term_name_access(), $1.symbol, owner);
            } else {
                ACCESS_OP($$, term_name_access(), $1.symbol, $3);
            }
            locate($$, $3);
        }
    | ID            { ACCESS_OP($$, term_name_access(), $1.symbol, TLM1_VALUE{}); }
    | ID DE obj     { ACCESS_OP($$, term_name_access(), $1.symbol, $3); locate($$, $3); }
    | MOI_MEME      { ACCESS($$, unresolved_object_access, 0, TLM1_VALUE{}); }
    ;

liste_free_term
    : term
    | liste_free_term SEP term  { BUILD2($$, qop_free_separation, $1, $3); }
    ;

format
    : LITERAL_STRING LPAR liste_free_term RPAR  { ACCESS($$, qop_format, $1.symbol, $3); }
    | LITERAL_STRING LPAR RPAR                  { ACCESS($$, qop_format, $1.symbol, TLM1_VALUE{}); }
    ;

liste_sep_terme
    : term
    | liste_sep_terme SEP term  { BUILD2($$, qop_bool_separation, $1, $3); }
    ;

constante
    : LITERAL_INTEGER   { set_literal($$, integer_key($1.integer)); }
    | LITERAL_REAL      { set_literal($$, real_key($1.real)); }
    | VRAI              { set_literal($$, boolean_key(1)); }
    | FAUX              { set_literal($$, boolean_key(0)); }
    | QUOTID            { ACCESS($$, qop_symbol_access, $1.symbol, TLM1_VALUE{}); }
    ;

obj
    : ID                    { ACCESS($$, unresolved_object_access, $1.symbol, TLM1_VALUE{}); }
    | ID LPAR obj RPAR      { ACCESS($$, unresolved_object_access, $1.symbol, $3); locate($$, $3); }
    | ID DE obj             { ACCESS($$, unresolved_object_access, $1.symbol, $3); locate($$, $3); }
    | MOI_MEME              { ACCESS($$, unresolved_object_access, 0, TLM1_VALUE{}); }
    ;

action
    : action_elem
    | obj CONTEXT action_elem   { BUILD2($$, qop_context, $1, $3); }
    | action SEP action         { BUILD2($$, qop_action_separation, $1, $3); }
    | LPAR action RPAR          { $$.expression = $2.expression; $$.depth = $2.depth; }
    ;

action_elem
    : assign
    | CONSTRUIRE unobjet FAIRE action   { BUILD2($$, qop_create, $2, $4); }
    | DETRUIRE obj                      { BUILD1($$, qop_destroy, $2); }
    | AJOUTER obj DANS obj              { BUILD2($$, qop_interface_add, $2, $4); }
    | SUPPRIMER obj DANS obj            { BUILD2($$, qop_interface_del, $2, $4); }
    | NOMMER obj format                 { BUILD2($$, qop_name, $2, $3); }
    | ECRIRE format                     { BUILD1($$, qop_write, $2); }
    | ARRET                             { BUILD0($$, qop_stop); }
    | ARRET LPAR term RPAR              { BUILD1($$, qop_stop, $3); }
    | ARRET LPAR format RPAR            { BUILD1($$, qop_stop, $3); }
    | ARRET_ALGO
        {
            TLM1_VALUE one = $1;
            set_literal(one, integer_key(1));
            BUILD1($$, qop_stop, one);
        }
    | ARRET_ALGOS
        {
            TLM1_VALUE two = $1;
            set_literal(two, integer_key(2));
            BUILD1($$, qop_stop, two);
        }
    | ARRET_ERREUR format               { BUILD1($$, qop_stop, $2); }
    | TRANSFERT_VERS obj                { BUILD1($$, qop_transfert_to, $2); }
    | POURTOUT unobjet FAIRE action     { BUILD2($$, qop_for_all, $2, $4); }
    | RESOUDRE_SYSTEME LPAR ID RPAR
        {
            CALL(use_system($3.symbol));
            ACCESS($$, qop_resolve_system, $3.symbol, TLM1_VALUE{});
        }
    ;

assign
    : var ASSIGN term
        { BUILD2($$, qop_assignation, $1, $3); }
    | var
        {
            TLM1_VALUE yes = $1;
            set_literal(yes, boolean_key(1));
            BUILD2($$, qop_assignation, $1, yes);
        }
    | NON var
        {
            TLM1_VALUE no = $2;
            set_literal(no, boolean_key(0));
            BUILD2($$, qop_assignation, $2, no);
        }
    ;

%%

int parse_level1() { return tlm1_yyparse(); }

void set_level1_parse_trace(bool on) { tlm1_yydebug = on ? 1 : 0; }

void report_parse_error(const char* text)
{
    const char* token = scan_token_text() != nullptr ? scan_token_text() : "";
    bool error;
    if (scan_file != 0) {
        const char* file = scan_symbols != nullptr ? scan_symbols->text(scan_file) : "";
        error = catalogue().report_plain(msg::SCAN_parse_error, file, static_cast<int>(scan_line), token,
                                         text);
    } else {
        error = catalogue().report_plain(msg::SCAN_parse_error_expr, token, text);
    }
    if (error)
        scan_error = 1;
}

// A level-1 text that does not parse is reported with what could follow,
// when fewer than five symbols could.
static int yyreport_syntax_error(const yypcontext_t* context)
{
    yysymbol_kind_t expected[SYNTAX_ERROR_LISTED + 1];
    const int n = yypcontext_expected_tokens(context, expected, SYNTAX_ERROR_LISTED + 1);
    const char* names[SYNTAX_ERROR_LISTED];
    for (int i = 0; i < n && i < SYNTAX_ERROR_LISTED; ++i)
        names[i] = yysymbol_name(expected[i]);
    report_parse_error(syntax_error_text(true, n, names).c_str());
    return 0;
}
