/* The macros that the level-0 text of a study of cooling.tk calls when a
   treatment names this header as its macro file: the text includes it and
   goes through the preprocessor.  The stage order takes the plain keyword, and
   the pumps' reliability model is not simulated, so its call reads as
   nothing. */
#define STEPS_ORDER_MACRO STEPS_ORDER
#define MODEL_GLM(replaced, failure, gamma, lambda, mu, groups)
