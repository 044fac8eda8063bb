/* The level-0 grammar: a study as a sequence of paragraphs (stage order,
   system names, group names, types, the GLOBAL object and the objects with
   their descriptions, interfaces, attributes, effects, constants, law
   parameters, equations, occurrence rules and interaction rules), or a single
   level-0 expression.

   The actions record what they read in the tables bound by the driver
   (tlm0_context and its expression table) through the operations of parse_actions.h, and build
   expressions with the node builders of the parse-time expression table.  The
   parser stops at the first syntax error; there is no error recovery.  Its
   messages are "parse error", one for a text that does not parse, and
   "parser stack overflow" when the stacks would grow beyond
   TLM0_MAX_STACK_DEPTH entries (or their memory cannot be had). */

%code top {
#include "level0/scan/scanner.h"

// The scanner's entry, reached before the parser's own names are substituted.
static int scanner_next_token(TOKEN_VALUE* value) { return yylex(value); }
}

%code requires {
#include "level0/parse/tlm0_grammar.h"

// The value record is copied as bytes when the stacks grow.
#define TLM0_YYSTYPE_IS_TRIVIAL 1
}

%code {
#include <algorithm>
#include <cstring>
#include <string>

#include "level0/engine/l0_services.h"
#include "level0/parse/parse_actions.h"
#include "level0/scan/syntax_error.h"
#include "support/messages/message_catalogue.h"
#include "level0/engine/tlm_law.h"
#include "level0/engine/tlm_opcode.h"

// The stacks start 1000 entries deep and double, on the heap, up to
// TLM0_MAX_STACK_DEPTH entries: a parenthesised expression takes about one
// entry per level, an operator chain without parentheses a few in all.
#define YYINITDEPTH 1000
#define YYMAXDEPTH TLM0_MAX_STACK_DEPTH
#define YYSTACK_USE_ALLOCA 0

// Bison's own wording replaced by the parser's messages.
static const char* tlm0_message_text(const char* text)
{
    if (std::strcmp(text, "memory exhausted") == 0)
        return "parser stack overflow";
    if (std::strcmp(text, "syntax error") == 0)
        return "parse error";
    return text;
}
#define YY_(Msgid) tlm0_message_text(Msgid)

static int tlm0_yylex(TLM0_VALUE* value) { return scanner_next_token(value); }

namespace {

const char* symbol_text(uint32_t symbol) { return tlm0_symbols->text(symbol); }

uint32_t global_symbol() { return tlm0_symbols->intern("GLOBAL"); }

// Object and attribute symbols of a name operand; {0, 0} for anything else.
void name_parts(const PARSE_OPERAND& operand, uint32_t& object, uint32_t& attribute)
{
    if (operand.kind == OPERAND_NAMED) {
        object = operand.object_name();
        attribute = operand.attribute_name();
    } else {
        object = 0;
        attribute = 0;
    }
}

void push_item_context(MESSAGE_NAME key, uint32_t name)
{
    level0_catalogue.push_context(symbol_text(scan_file), scan_line, key, symbol_text(name));
}

void pop_item_context() { level0_catalogue.pop_context(); }

}  // namespace

// Builds an operator node.
#define TLM0_OPERATOR(result, opcode, a, b) \
    (result).expr = grammar_make_operator((opcode), (a), (b), scan_line)
}

%define api.prefix {tlm0_yy}
%define api.pure full
%define api.value.type {TLM0_VALUE}
%define parse.error custom
/* REINITIALISATION a = b reads the comparison a = b, not a value a followed
   by a default value b. */
%expect 1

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

/* Operator precedence, from the loosest to the tightest binding. */
%left OU
%left ET
%nonassoc EQ NE LT LE GT GE
%left PLUS MOINS
%left FOIS DIV MODULO
%precedence NON UNARYMINUS
%precedence EXPR_COND
%left PUISSANCE
%precedence PARMI

%start talmek0

%%

talmek0
    : liste                 { parse_result = 0; }
    | expression            { parse_result = grammar_store($1.expr); }
    ;

liste
    : %empty
    | liste paragraphe_etape
    | liste paragraphe_systemes
    | liste paragraphe_groupe
    | liste paragraphe_type
    | liste paragraphe_objet
    | liste paragraphe_global
    ;

libelleorrien
    : %empty                { $$.symbol = 0; }
    | facette_libelle       { $$.symbol = $1.symbol; }
    ;

/* ---------------------------------------------------------------- stages */

paragraphe_etape
    : ORDREETAPES etapes
    ;

etapes
    : %empty
    | etapes etape
    ;

etape
    : etape_id_list libelleorrien FIN
        { tlm0_context->declare_stage(scan_line, *$1.names, $2.symbol, 0, 0); }
    | etape_id_list libelleorrien LITERAL_INTEGER FIN
        { tlm0_context->declare_stage(scan_line, *$1.names, $2.symbol, $3.integer, 0); }
    | etape_id_list libelleorrien CONDITION expression FIN
        { tlm0_context->declare_stage(scan_line, *$1.names, $2.symbol, 0, grammar_store($4.expr)); }
    | etape_id_list libelleorrien LITERAL_INTEGER CONDITION expression FIN
        { tlm0_context->declare_stage(scan_line, *$1.names, $2.symbol, $3.integer, grammar_store($5.expr)); }
    ;

etape_id_list
    : ID                        { name_list.clear(); name_list.add($1.symbol); $$.names = &name_list; }
    | etape_id_list SEP ID      { $1.names->add($3.symbol); $$.names = $1.names; }
    ;

/* --------------------------------------------------------------- systems */

paragraphe_systemes
    : NOMS_DES_SYSTEMES nom_systemes
    ;

nom_systemes
    : %empty
    | nom_systemes ID libelleorrien FIN
        {
            if (!tlm0_context->declare_system($2.symbol, $3.symbol))
                l0_report(msg::SCAN_system_declared_twice, static_cast<int>(scan_line), symbol_text($2.symbol));
        }
    ;

/* ---------------------------------------------------------------- groups */

paragraphe_groupe
    : NOMS_DES_GROUPES groupes
    ;

groupes
    : %empty
    | groupes ID libelleorrien FIN  { tlm0_context->declare_group($2.symbol, $3.symbol, scan_line); }
    ;

/* ----------------------------------------------------------------- types */

paragraphe_type
    : TYPE ID FIN description_type
        {
            current_type = PARSE_TYPE();
            current_type.name = $2.symbol;
            current_type.description = $4.symbol;
            tlm0_context->declare_type(current_type);
        }
    | TYPE ID SORTE_DE sur_types FIN description_type
        {
            current_type.name = $2.symbol;
            current_type.description = $6.symbol;
            tlm0_context->declare_type(current_type);
        }
    ;

sur_types
    : %empty                { current_type = PARSE_TYPE(); }
    | sur_types ID
        {
            if (current_type.super_types.index_of($2.symbol) == 0)
                current_type.super_types.add($2.symbol);
        }
    ;

description_type
    : %empty                        { $$.symbol = 0; }
    | DESCRIPTION LITERAL_STRING    { $$.symbol = $2.symbol; }
    ;

/* --------------------------------------------------------------- objects */

paragraphe_global
    : GLOBAL
        {
            current_object = PARSE_OBJECT();
            current_object.line = scan_line;
            current_object.name = current_object.type = global_symbol();
            push_item_context(msg::SCAN_in_scanning_object, current_object.name);
        }
      champs
        {
            tlm0_context->add_object(current_object);
            grammar_set_global_object(current_object.name);
            pop_item_context();
        }
    ;

paragraphe_objet
    : OBJET ID
        {
            current_object = PARSE_OBJECT();
            current_object.line = scan_line;
            push_item_context(msg::SCAN_in_scanning_object, $2.symbol);
            current_object.name = $2.symbol;
        }
      estun FIN champs
        {
            tlm0_context->add_object(current_object);
            pop_item_context();
        }
    ;

estun
    : %empty
    | ESTUN ID              { current_object.type = $2.symbol; }
    ;

champs
    : %empty
    | champs paragraphe_description
    | champs paragraphe_interface
    | champs paragraphe_attribut
    | champs paragraphe_effet
    | champs paragraphe_parametre
    | champs paragraphe_constante
    | champs paragraphe_occurrence
    | champs paragraphe_interaction
    | champs paragraphe_equation
    | champs FIN
    ;

paragraphe_description
    : DESCRIPTION LITERAL_STRING FIN    { set_object_description($2.symbol, scan_line); }
    ;

paragraphe_interface
    : INTERFACE interfaces
    ;

interfaces
    : %empty
    | interfaces ID
        {
            current_interface = PARSE_INTERFACE();
            current_interface.name = $2.symbol;
            current_interface.line = scan_line;
        }
      EQ itf_id_list FIN
        { add_interface(current_interface); }
    ;

itf_id_list
    : ID                    { current_interface.objects.add($1.symbol); }
    | itf_id_list ID        { current_interface.objects.add($2.symbol); }
    ;

id_list
    : ID                    { name_list.clear(); name_list.add($1.symbol); $$.names = &name_list; }
    | id_list ID            { $1.names->add($2.symbol); $$.names = $1.names; }
    ;

/* ----------------------------------------------------------------- items */

paragraphe_attribut
    : ATTRIBUT attributs
    ;

attributs
    : %empty
    | attributs ID
        {
            start_item($2.symbol, ATTRIBUTE_VARIABLE);
        }
      facette_attribut_list FIN
        { add_item(current_item); }
    ;

facette_attribut_list
    : %empty
    | facette_attribut_list facette_init_attribut
    | facette_attribut_list facette_reinit_attribut
    | facette_attribut_list facette_libelle     { set_label(current_item, $2.symbol); }
    | facette_attribut_list facette_domaine
    ;

facette_init_attribut
    : EQ expression
        { set_value(current_item, grammar_store($2.expr), 0, "par defaut"); }
    ;

facette_reinit_attribut
    : REINITIALISATION expression
        { set_value(current_item, grammar_store($2.expr), 1, "de reinitialisation"); }
    ;

facette_domaine
    : DOMAINE quotid_list   { current_item.domain = DOMAIN_ENUMERATED; }
    | DOMAINE REEL          { current_item.domain = DOMAIN_REAL; }
    | DOMAINE ENTIER        { current_item.domain = DOMAIN_INTEGER; }
    | DOMAINE BOOLEEN       { current_item.domain = DOMAIN_BOOLEAN; }
    ;

quotid_list
    : QUOTID                { add_symbolic_value(current_item, $1.symbol); }
    | quotid_list QUOTID    { add_symbolic_value(current_item, $2.symbol); }
    ;

paragraphe_effet
    : EFFET effets
    ;

effets
    : %empty
    | effets ID
        {
            start_item($2.symbol, ATTRIBUTE_VARIABLE);
            current_item.domain = DOMAIN_BOOLEAN;
        }
      facette_effet_list FIN
        {
            current_item.domain = DOMAIN_BOOLEAN;
            set_value(current_item, grammar_store(grammar_boolean(false, current_item.line)), 1,
                      "de reinitialisation");
            add_item(current_item);
        }
    ;

facette_effet_list
    : %empty
    | facette_libelle       { set_label(current_item, $1.symbol); }
    ;

paragraphe_constante
    : CONSTANTE constantes
    ;

constantes
    : %empty
    | constantes ID
        { start_item($2.symbol, ATTRIBUTE_CONSTANT); }
      facette_constante_list FIN
        { add_item(current_item); }
    ;

facette_constante_list
    : %empty
    | facette_constante_list facette_init_attribut
    | facette_constante_list facette_libelle    { set_label(current_item, $2.symbol); }
    | facette_constante_list facette_domaine
    ;

paragraphe_parametre
    : PARAMETRE parametres
    ;

parametres
    : %empty
    | parametres ID
        {
            start_item($2.symbol, ATTRIBUTE_LAW_PARAMETER);
            current_item.domain = DOMAIN_REAL;
        }
      facette_parametre_list FIN
        { add_item(current_item); }
    ;

facette_parametre_list
    : %empty
    | facette_parametre_list facette_init_attribut
    | facette_parametre_list facette_libelle    { set_label(current_item, $2.symbol); }
    ;

/* ------------------------------------------------------------- equations */

paragraphe_equation
    : EQUATION equations
    ;

equations
    : %empty
    | equations ID
        {
            current_equation = PARSE_EQUATION();
            current_equation.line = scan_line;
            current_equation.object = current_object.name;
            current_equation.name = $2.symbol;
            equation_unknowns.clear();
            push_item_context(msg::SCAN_in_scanning_equation, $2.symbol);
        }
      facette_equations FIN
        {
            if (current_equation.terms.nb() >= 1)
                tlm0_context->add_equation(current_equation);
            pop_item_context();
        }
    ;

facette_equations
    : %empty
    | facette_equations facette_equation
    ;

facette_equation
    : GENRE LINEAIRE            { current_equation.kind = EQUATION_LINEAR; }
    | SI expression             { current_equation.condition = grammar_store($2.expr); }
    | SYSTEME_EQUATIONS id_list { current_equation.systems = *$2.names; }
    | FORMULE equa_exp          { set_formula($2.terms, current_equation); }
    | facette_libelle           { current_equation.label = $1.symbol; }
    ;

equa_exp
    : equa_comp EQ equa_comp
        { $$.terms = $1.terms; negate_terms($3.terms); add_terms($$.terms, $3.terms); }
    | equa_comp EQ expression
        { $$.terms = $1.terms; add_constant_term($$.terms, +static_cast<int32_t>(grammar_store($3.expr))); }
    | expression EQ equa_comp
        { $$.terms = $3.terms; add_constant_term($$.terms, +static_cast<int32_t>(grammar_store($1.expr))); }
    | expression EQ expression
        {
            l0_report(msg::SCAN_skiped_equation, static_cast<int>(scan_line));
            $$.terms = PARSE_LINEAR_FORM();
        }
    ;

equa_comp
    : inconnue_coef
        { $$.terms = PARSE_LINEAR_FORM(); $$.terms.first_term = $1.unknown; }
    | LPAR equa_comp RPAR
        { $$.terms = $2.terms; }
    | MOINS equa_comp %prec UNARYMINUS
        { $$.terms = $2.terms; negate_terms($$.terms); }
    | equa_comp PLUS equa_comp
        { $$.terms = $1.terms; add_terms($$.terms, $3.terms); }
    | equa_comp MOINS equa_comp
        { $$.terms = $1.terms; negate_terms($3.terms); add_terms($$.terms, $3.terms); }
    | expression PLUS equa_comp
        { $$.terms = $3.terms; add_constant_term($$.terms, -static_cast<int32_t>(grammar_store($1.expr))); }
    | equa_comp PLUS expression
        { $$.terms = $1.terms; add_constant_term($$.terms, -static_cast<int32_t>(grammar_store($3.expr))); }
    | expression MOINS equa_comp
        {
            $$.terms = $3.terms;
            negate_terms($$.terms);
            add_constant_term($$.terms, -static_cast<int32_t>(grammar_store($1.expr)));
            
        }
    | equa_comp MOINS expression
        { $$.terms = $1.terms; add_constant_term($$.terms, +static_cast<int32_t>(grammar_store($3.expr))); }
    ;

inconnue_coef
    : inconnue
        {
            equation_unknowns.item($1.unknown).coefficient = grammar_store(grammar_real(1.0));
            $$.unknown = $1.unknown;
        }
    | inconnue FOIS expression
        {
            equation_unknowns.item($1.unknown).coefficient = grammar_store($3.expr);
            $$.unknown = $1.unknown;
        }
    | expression FOIS inconnue
        {
            equation_unknowns.item($3.unknown).coefficient = grammar_store($1.expr);
            $$.unknown = $3.unknown;
        }
    | inconnue DIV expression
        {
            equation_unknowns.item($1.unknown).coefficient = grammar_store(
                grammar_make_operator(OPC_GEN_DIV, grammar_real(1.0), $3.expr, scan_line));
            $$.unknown = $1.unknown;
            
        }
    ;

inconnue
    : POINTINT ident
        {
            uint32_t object, attribute;
            name_parts($2.expr, object, attribute);
            $$.unknown = declare_unknown(scan_line, object, attribute);
        }
    ;

/* ------------------------------------------------------ occurrence rules */

paragraphe_occurrence
    : OCCURRENCE occurrences
    ;

occurrences
    : %empty
    | occurrences ID
        {
            current_occurrence_rule = PARSE_OCC_RULE();
            current_occurrence_rule.line = scan_line;
            current_occurrence_rule.object = current_object.name;
            current_occurrence_rule.name = $2.symbol;
            push_item_context(msg::SCAN_in_scanning_occurrence_rule, $2.symbol);
        }
      facette_occurrence_list facette_action
        {
            if (current_occurrence_rule.group_set == 0)
                set_rule_groups(current_occurrence_rule, scan_line, 0);
            tlm0_context->add_occurrence_rule(current_occurrence_rule);
            current_occurrence_rule = PARSE_OCC_RULE();
            pop_item_context();
        }
      FIN
    ;

facette_occurrence_list
    : %empty
    | facette_occurrence_list facette_occurrence
    ;

facette_occurrence
    : SI expression
        {
            if (current_occurrence_rule.condition != 0)
                l0_report(msg::SCAN_condition_declared_twice, static_cast<int>(scan_line));
            else
                current_occurrence_rule.condition = grammar_store($2.expr);
        }
    | facette_groupe        { set_rule_groups(current_occurrence_rule, scan_line, $1.groups); }
    | facette_libelle       { current_occurrence_rule.label = $1.symbol; }
    ;

facette_groupe
    : GROUPE
        {
            group_list = PARSE_GROUP_SET();
            add_group_to_list(scan_line, tlm0_context->group_all_key, group_list);
        }
      group_id_list
        { $$.groups = close_group_list(group_list); }
    ;

group_id
    : ID                    { add_group_to_list(scan_line, $1.symbol, group_list); }
    ;

group_id_list
    : group_id
    | group_id_list group_id
    ;

facette_action
    : POSSIBLE
        {
            if (current_occurrence_rule.transitions.nb_cur() != 0)
                l0_report(msg::SCAN_possible_declared_twice, static_cast<int>(scan_line));
        }
      evenement_list
    ;

evenement_list
    : evenement
    | evenement_list OUBIEN evenement
    ;

evenement
    : en_tete_evenement ID
        {
            current_transition.name = $2.symbol;
            current_transition.line = scan_line;
        }
      opt_facette_evenement_list
        { add_transition(current_transition); }
    ;

en_tete_evenement
    : TRANSITION            { start_transition(TRANSITION_PLAIN); }
    | DEFAILLANCE           { start_transition(TRANSITION_FAILURE); }
    | REPARATION            { start_transition(TRANSITION_REPAIR); }
    ;

opt_facette_evenement_list
    : %empty
    | facette_evenement_list
    ;

facette_evenement_list
    : facette_evenement
    | facette_evenement_list facette_evenement
    ;

facette_evenement
    : facette_libelle       { current_transition.label = $1.symbol; }
    | LOI ID LPAR facette_arguments RPAR
        {
            current_transition.law = static_cast<int32_t>(tlm_law_by_name(symbol_text($2.symbol)));
            if (current_transition.law == 0)
                l0_report(msg::SCAN_model_unknown_law, static_cast<int>(scan_line), symbol_text($2.symbol));
        }
    | PROVOQUE consequent_list
    ;

facette_arguments
    : expression            { current_transition.parameters.add(grammar_store($1.expr)); }
    | facette_arguments SEP expression
        { current_transition.parameters.add(grammar_store($3.expr)); }
    ;

consequent_list
    : consequent                        { add_action(current_action); }
    | consequent_list SEP consequent    { add_action(current_action); }
    ;

consequent
    : ident ASSIGN expression
        {
            current_action = PARSE_CONSEQUENT();
            current_action.line = scan_line;
            name_parts($1.expr, current_action.object, current_action.attribute);
            current_action.value = grammar_store($3.expr);
        }
    | ident
        {
            current_action = PARSE_CONSEQUENT();
            current_action.line = scan_line;
            name_parts($1.expr, current_action.object, current_action.attribute);
            current_action.value = grammar_store(grammar_boolean(true, scan_line));
        }
    | RESOUDRE_SYSTEME LPAR ID RPAR
        {
            current_action = PARSE_CONSEQUENT();
            current_action.line = scan_line;
            current_action.object = $3.symbol;
        }
    ;

facette_libelle
    : LIBELLE LITERAL_STRING    { $$.symbol = $2.symbol; }
    ;

/* ----------------------------------------------------------- expressions */

liste_sep_expression
    : expression
    | liste_sep_expressions
    ;

liste_sep_expressions
    : expression SEP liste_sep_expression
        { TLM0_OPERATOR($$, OPC_GEN_SEPARATION, $1.expr, $3.expr); }
    ;

expression
    : LITERAL_INTEGER       { $$.expr = grammar_integer($1.integer); }
    | LITERAL_REAL          { $$.expr = grammar_real($1.real); }
    | QUOTID                { $$.expr = grammar_symbol($1.symbol); }
    | VRAI                  { $$.expr = grammar_boolean(true, 0); }
    | FAUX                  { $$.expr = grammar_boolean(false, 0); }
    | ident
    | LPAR expression RPAR  { $$.expr = $2.expr; }
    | expression OU expression
        { TLM0_OPERATOR($$, OPC_GEN_OR, $1.expr, $3.expr); }
    | expression ET expression
        { TLM0_OPERATOR($$, OPC_GEN_AND, $1.expr, $3.expr); }
    | expression EQ expression
        { TLM0_OPERATOR($$, OPC_GEN_EQUAL, $1.expr, $3.expr); }
    | expression NE expression
        { TLM0_OPERATOR($$, OPC_GEN_NOT_EQUAL, $1.expr, $3.expr); }
    | expression GT expression
        { TLM0_OPERATOR($$, OPC_GEN_GREATER, $1.expr, $3.expr); }
    | expression GE expression
        { TLM0_OPERATOR($$, OPC_GEN_GREATER_OR_EQ, $1.expr, $3.expr); }
    | expression LT expression
        { TLM0_OPERATOR($$, OPC_GEN_LESS, $1.expr, $3.expr); }
    | expression LE expression
        { TLM0_OPERATOR($$, OPC_GEN_LESS_OR_EQ, $1.expr, $3.expr); }
    | expression PLUS expression
        { TLM0_OPERATOR($$, OPC_GEN_PLUS, $1.expr, $3.expr); }
    | expression MOINS expression
        { TLM0_OPERATOR($$, OPC_GEN_MINUS, $1.expr, $3.expr); }
    | expression FOIS expression
        { TLM0_OPERATOR($$, OPC_GEN_MUL, $1.expr, $3.expr); }
    | expression DIV expression
        { TLM0_OPERATOR($$, OPC_GEN_DIV, $1.expr, $3.expr); }
    | expression MODULO expression
        { TLM0_OPERATOR($$, OPC_GEN_MODULO, $1.expr, $3.expr); }
    | expression PUISSANCE expression
        { TLM0_OPERATOR($$, OPC_GEN_POWER, $1.expr, $3.expr); }
    | expression EXPR_COND LPAR liste_sep_expression RPAR
        { TLM0_OPERATOR($$, OPC_GEN_SELECT, $1.expr, $4.expr); }
    | AUMOINS expression PARMI LPAR liste_sep_expressions RPAR
        { TLM0_OPERATOR($$, OPC_GEN_AT_LEAST, $2.expr, $5.expr); }
    | AUMOINS expression PARMI expression
        { TLM0_OPERATOR($$, OPC_GEN_AT_LEAST, $2.expr, $4.expr); }
    | MOINS expression %prec UNARYMINUS
        { TLM0_OPERATOR($$, OPC_GEN_UNARY_MINUS, $2.expr, PARSE_OPERAND()); }
    | NON expression
        { TLM0_OPERATOR($$, OPC_GEN_NOT, $2.expr, PARSE_OPERAND()); }
    | RAND
        { TLM0_OPERATOR($$, OPC_GEN_RAND, PARSE_OPERAND(), PARSE_OPERAND()); }
    | DATE_COURANTE
        { TLM0_OPERATOR($$, OPC_GEN_CURRENT_DATE, PARSE_OPERAND(), PARSE_OPERAND()); }
    | INTEGRALE LPAR expression RPAR
        { TLM0_OPERATOR($$, OPC_GEN_INTEGRAL, $3.expr, PARSE_OPERAND()); }
    | DEJA_REALISE LPAR expression RPAR
        { TLM0_OPERATOR($$, OPC_GEN_ALREADY_REALIZED, $3.expr, PARSE_OPERAND()); }
    | TEMPS_DE_SEJOUR LPAR expression RPAR
        { TLM0_OPERATOR($$, OPC_GEN_SOJOURN_TIME, $3.expr, PARSE_OPERAND()); }
    ;

ident
    : ID LPAR liste_sep_expression RPAR
        {
            const int opcode = tlm_generic_opcode_by_prefix(symbol_text($1.symbol));
            if (opcode >= 0) {
                TLM0_OPERATOR($$, static_cast<uint16_t>(opcode), $3.expr, PARSE_OPERAND());
            } else if ($3.expr.kind == OPERAND_NAMED && $3.expr.object_name() == 0) {
                $$.expr = grammar_name($3.expr.attribute_name(), $1.symbol, scan_line);
            } else {
                l0_report(msg::SCAN_unknown_operator, static_cast<int>(scan_line), symbol_text($1.symbol));
                $$.expr = grammar_name(0, $1.symbol, 0);
            }
        }
    | ID DE ID              { $$.expr = grammar_name($3.symbol, $1.symbol, scan_line); }
    | ID DE GLOBAL          { $$.expr = grammar_name(global_symbol(), $1.symbol, scan_line); }
    | ID LPAR GLOBAL RPAR   { $$.expr = grammar_name(global_symbol(), $1.symbol, scan_line); }
    | ID
        {
            const int opcode = tlm_generic_opcode_by_prefix(symbol_text($1.symbol));
            if (opcode >= 0) {
                TLM0_OPERATOR($$, static_cast<uint16_t>(opcode), PARSE_OPERAND(), PARSE_OPERAND());
            } else {
                // The name's own line, for the messages of its verification.
                $$.expr = grammar_name(0, $1.symbol, $1.line);
            }
        }
    ;

/* ----------------------------------------------------- interaction rules */

paragraphe_interaction
    : INTERACTION interactions
    ;

interactions
    : %empty
    | interactions ID
        {
            current_interaction_rule = PARSE_INTER_RULE();
            current_interaction_rule.name = $2.symbol;
            current_interaction_rule.object = current_object.name;
            current_interaction_rule.line = scan_line;
            push_item_context(msg::SCAN_in_scanning_interaction_rule, $2.symbol);
        }
      facette_interaction_list FIN
        {
            if (current_interaction_rule.stages.nb() == 0) {
                l0_report(msg::SCAN_rule_without_step, static_cast<int>(scan_line));
                current_interaction_rule.stages.add(1);
            }
            if (current_interaction_rule.group_set == 0)
                set_rule_groups(current_interaction_rule, scan_line, 0);
            tlm0_context->add_interaction_rule(current_interaction_rule);
            pop_item_context();
        }
    ;

facette_interaction_list
    : facette_interaction
    | facette_interaction_list facette_interaction
    ;

facette_interaction
    : ETAPE id_list
        {
            const PARSE_LIST& names = *$2.names;
            for (uint32_t i = 1; i <= names.nb(); ++i) {
                const uint32_t stage = tlm0_context->find_stage(names.item(i));
                if (stage == 0)
                    l0_report(msg::SCAN_step_unknown, static_cast<int>(scan_line), symbol_text(names.item(i)));
                else
                    current_interaction_rule.stages.add(stage);
            }
        }
    | ETAPE LITERAL_INTEGER
    | facette_libelle       { current_interaction_rule.label = $1.symbol; }
    | facette_groupe        { set_rule_groups(current_interaction_rule, scan_line, $1.groups); }
    | facette_condition_interaction
    | facette_alors
    | facette_sinon
    ;

facette_condition_interaction
    : SI expression
        {
            if (current_interaction_rule.condition != 0)
                l0_report(msg::SCAN_condition_declared_twice, static_cast<int>(scan_line));
            else
                current_interaction_rule.condition = grammar_store($2.expr);
        }
    ;

facette_alors
    : ALORS
        {
            action_target = &current_interaction_rule.then_actions;
            if (action_target->nb() != 0)
                l0_report(msg::SCAN_then_declared_twice, static_cast<int>(scan_line));
        }
      consequent_list
    ;

facette_sinon
    : SINON
        {
            action_target = &current_interaction_rule.else_actions;
            if (action_target->nb() != 0)
                l0_report(msg::SCAN_else_declared_twice, static_cast<int>(scan_line));
        }
      consequent_list
    ;

%%

PARSE_PARAM* tlm0_context = nullptr;
PARSE_EXPR_TAB* tlm0_expressions = nullptr;
SYMBOL_TAB* tlm0_symbols = nullptr;

PARSE_OBJECT current_object;
TLM0_PARSE_ITEM current_item;
PARSE_INTERFACE current_interface;
PARSE_TYPE current_type;
PARSE_EQUATION current_equation;
DYNTAB<PARSE_WORK_TERM> equation_unknowns;
PARSE_OCC_RULE current_occurrence_rule;
PARSE_TRANSITION current_transition;
PARSE_INTER_RULE current_interaction_rule;
PARSE_CONSEQUENT current_action;
DYNTAB<PARSE_CONSEQUENT>* action_target = nullptr;
PARSE_LIST name_list;
PARSE_GROUP_SET group_list;
uint32_t parse_result = 0;

void tlm0_yyerror(const char* message)
{
    const char* token = scan_token_text() != nullptr ? scan_token_text() : "";
    bool error;
    if (scan_file != 0)
        error = level0_catalogue.report_plain(msg::SCAN_parse_error, symbol_text(scan_file),
                                              static_cast<int>(scan_line), token, message);
    else
        error = level0_catalogue.report_plain(msg::SCAN_parse_error_expr, token, message);
    if (error)
        scan_error = 1;
}

// A level-0 text that does not parse is reported with the plain "parse error":
// the symbols that could follow are handed to the message builder, which
// lists them only for a grammar that asks for them.
constexpr bool TLM0_LISTS_EXPECTED = false;

static int yyreport_syntax_error(const yypcontext_t* context)
{
    yysymbol_kind_t expected[SYNTAX_ERROR_LISTED + 1];
    const int n = yypcontext_expected_tokens(context, expected, SYNTAX_ERROR_LISTED + 1);
    const char* names[SYNTAX_ERROR_LISTED];
    for (int i = 0; i < n && i < SYNTAX_ERROR_LISTED; ++i)
        names[i] = yysymbol_name(expected[i]);
    tlm0_yyerror(syntax_error_text(TLM0_LISTS_EXPECTED, n, names).c_str());
    return 0;
}

void tlm0_release_work_records()
{
    current_interface = PARSE_INTERFACE();
    current_object = PARSE_OBJECT();
    current_item = TLM0_PARSE_ITEM();
    current_equation = PARSE_EQUATION();
    equation_unknowns.clear();
    name_list.clear();
    current_occurrence_rule = PARSE_OCC_RULE();
    current_transition = PARSE_TRANSITION();
    current_interaction_rule = PARSE_INTER_RULE();
    current_action = PARSE_CONSEQUENT();
    action_target = nullptr;
    group_list = PARSE_GROUP_SET();
    current_type = PARSE_TYPE();
}
