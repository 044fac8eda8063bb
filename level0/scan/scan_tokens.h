// The token codes that the scanner returns and that both grammars share.
//
// One row per token, {name, code}, in code order from 258 to 402: the names
// are the grammars' token names.  Code 256 is the grammars' `error` token and
// UNARYMINUS (392) is a precedence marker that the scanner never returns.
// The names live in namespace `scan_token` so that a generated grammar, which
// declares the same names with the same codes, can sit beside them.
// Each grammar declares these tokens again; tlm_check_grammar_tokens
// (cmake/TlmHelpers.cmake, level0/scan/scan_token_check.h) fails the build
// when a grammar's tokens and these rows differ in a name or a code.
#pragma once

// clang-format off
#define SCAN_TOKEN_ROWS(X) \
    X(LITERAL_INTEGER, 258) \
    X(LITERAL_REAL, 259) \
    X(ID, 260) \
    X(FIN, 261) \
    X(ORDREETAPES, 262) \
    X(NOMS_DES_GROUPES, 263) \
    X(NOMS_DES_SYSTEMES, 264) \
    X(CONFIGURATION, 265) \
    X(VALEURS, 266) \
    X(INFINI, 267) \
    X(TYPE, 268) \
    X(GLOBAL, 269) \
    X(SORTE_DE, 270) \
    X(LIEN, 271) \
    X(NOEUD, 272) \
    X(OBJET, 273) \
    X(OBJET_SYSTEM, 274) \
    X(ESTUN, 275) \
    X(MOI_MEME, 276) \
    X(CONTEXT, 277) \
    X(DESCRIPTION, 278) \
    X(DESCRIPTION_BDC, 279) \
    X(INTERACTION, 280) \
    X(ETAPE, 281) \
    X(GROUPE, 282) \
    X(SOIT, 283) \
    X(SI, 284) \
    X(PROVOQUE, 285) \
    X(SINON, 286) \
    X(ALORS, 287) \
    X(CONDITION, 288) \
    X(ATTRIBUT, 289) \
    X(DOMAINE, 290) \
    X(DEFAUT, 291) \
    X(REINITIALISATION, 292) \
    X(EDITION, 293) \
    X(VISIBLE, 294) \
    X(MODIFIABLE, 295) \
    X(OBLIGATOIRE, 296) \
    X(ROLE, 297) \
    X(CONCEPTION, 298) \
    X(REFERENCE, 299) \
    X(STANDARD, 300) \
    X(PROVISOIRE, 301) \
    X(MMODELE_FIABILISTE, 302) \
    X(DONNEES_FIABILISTES, 303) \
    X(MODELE_PAR_DEFAUT, 304) \
    X(MODELE_GLM, 305) \
    X(MODELE_G, 306) \
    X(MODELE_GLTM, 307) \
    X(MODELE_F, 308) \
    X(MODELE_TA, 309) \
    X(MODELE_TPE, 310) \
    X(MODELE_WB, 311) \
    X(MODELE_REMPLACE, 312) \
    X(MODELE_FIGE, 313) \
    X(REMPLACE, 314) \
    X(CONSTANTE, 315) \
    X(INTERFACE, 316) \
    X(GENRE, 317) \
    X(CARDINAL, 318) \
    X(JUSQUA, 319) \
    X(OCCURRENCE, 320) \
    X(POSSIBLE, 321) \
    X(OUBIEN, 322) \
    X(TRANSITION, 323) \
    X(LIBELLE, 324) \
    X(LOI, 325) \
    X(DEFAILLANCE, 326) \
    X(INDISPONIBILITE, 327) \
    X(EFFET, 328) \
    X(PANNE, 329) \
    X(REPARATION, 330) \
    X(REPARE, 331) \
    X(AUMOINS, 332) \
    X(PARMI, 333) \
    X(MARCHE, 334) \
    X(PARAMETRE, 335) \
    X(LPAR, 336) \
    X(RPAR, 337) \
    X(LITERAL_STRING, 338) \
    X(VRAI, 339) \
    X(FAUX, 340) \
    X(ENTIER, 341) \
    X(REEL, 342) \
    X(BOOLEEN, 343) \
    X(LINEAIRE, 344) \
    X(QUOTID, 345) \
    X(RAND, 346) \
    X(DATE_COURANTE, 347) \
    X(INTEGRALE, 348) \
    X(DEJA_REALISE, 349) \
    X(TEMPS_DE_SEJOUR, 350) \
    X(SEP, 351) \
    X(CONSTRUIRE, 352) \
    X(DETRUIRE, 353) \
    X(AJOUTER, 354) \
    X(SUPPRIMER, 355) \
    X(DANS, 356) \
    X(NOMMER, 357) \
    X(ECRIRE, 358) \
    X(TRANSFERT_VERS, 359) \
    X(ARRET, 360) \
    X(ARRET_ALGO, 361) \
    X(ARRET_ALGOS, 362) \
    X(ARRET_ERREUR, 363) \
    X(POURTOUT, 364) \
    X(FAIRE, 365) \
    X(ASSIGN, 366) \
    X(EQUATION, 367) \
    X(SYSTEME_EQUATIONS, 368) \
    X(FORMULE, 369) \
    X(RESOUDRE_SYSTEME, 370) \
    X(QQSOIT, 371) \
    X(UN, 372) \
    X(ONA, 373) \
    X(EXISTE, 374) \
    X(TQ, 375) \
    X(VERIFIANT, 376) \
    X(DETYPE, 377) \
    X(INCLUSDANS, 378) \
    X(OU, 379) \
    X(ET, 380) \
    X(GT, 381) \
    X(GE, 382) \
    X(LT, 383) \
    X(LE, 384) \
    X(EQ, 385) \
    X(NE, 386) \
    X(PLUS, 387) \
    X(MOINS, 388) \
    X(FOIS, 389) \
    X(DIV, 390) \
    X(MODULO, 391) \
    X(UNARYMINUS, 392) \
    X(NON, 393) \
    X(PUISSANCE, 394) \
    X(EXPR_COND, 395) \
    X(SOMME, 396) \
    X(PRODUIT, 397) \
    X(MAXIMUM, 398) \
    X(MINIMUM, 399) \
    X(DES_TERMES, 400) \
    X(POINTINT, 401) \
    X(DE, 402)
// clang-format on

namespace scan_token {
enum : int {
#define SCAN_TOKEN_ENUM(name, code) name = code,
    SCAN_TOKEN_ROWS(SCAN_TOKEN_ENUM)
#undef SCAN_TOKEN_ENUM
};
constexpr int FIRST = 258;
constexpr int LAST = 402;
} // namespace scan_token

// Name of a token code ("END" for 0, null for a code outside 258..402).
const char* scan_token_name(int code);
