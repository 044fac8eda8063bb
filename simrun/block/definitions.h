// The signal and parameter definitions of the block: the two masters that
// check every definition the model makes (from blockB with IOPT 3) against
// the counts it declared (SIG, DIM), count them per category and, in
// registry mode -1, hand each element to the variable registry; the
// parameter vectors DP, IP and LP; and the block description.
//
// Signal categories: 1 X states, 2 U inputs, 3 Y outputs, 4 Z indicator
// signals, 5 W auxiliaries, 6 D state derivatives, 7 A aliases.  Parameter
// kinds: 3 double, 1 integer, -1 logical.  A rejected definition prints its
// message (user catalogue) and sets the master's failure flag; every later
// definition is then ignored.  Names and descriptions are blank-padded with
// their lengths (0 or less: NUL-terminated).
#pragma once

#include <cstdint>

#include "simrun/model_interface.h"

enum SignalCategory : int32_t {
    scState = 1,
    scInput = 2,
    scOutput = 3,
    scIndicator = 4,
    scAuxiliary = 5,
    scDerivative = 6,
    scAlias = 7
};

// 0: the required signals and maximum elements of the seven categories; the
// defined counts and the failure flag cleared; in registry mode -1 the
// registry is opened (a failure gives IERR = 1).
void signalDefinitionsInit(const int32_t signals[7], const int32_t elements[7], int32_t mode, int32_t* ierr);
// 1: closes the registry.
void signalDefinitionsRelease();
// A signal of categories 1..6: scalar when ndim is 0, else an array.
void defineSignal(int32_t category, const char* name, const char* description, int32_t ndim,
                  const int32_t* dim, int32_t nameLength, int32_t descriptionLength);
// Aliases: of an element, by reference name, and an alias vector.
void defineAlias(const char* name, const char* description, int32_t category, int32_t element, int32_t sign,
                 int32_t nameLength, int32_t descriptionLength);
void defineAliasByName(const char* name, const char* description, const char* reference, int32_t sign,
                       int32_t nameLength, int32_t descriptionLength, int32_t referenceLength);
void defineAliasVector(const char* name, const char* description, int32_t ndim, const int32_t* dim,
                       int32_t category, int32_t first, int32_t sign, int32_t nameLength,
                       int32_t descriptionLength);
// 19: X, U, Y, Z, W have all their signals and elements (IERR 0), else 1.
void signalDefinitionsCheck(int32_t* ierr);
// 20, 21: the list of the definitions on an output channel (0 the message
// output).  The masters keep no definitions of their own (in registry mode
// -1 they are the registry's), so there is nothing to list in any mode.
void listSignalDefinitions(int32_t channel);

// 0: counts of the parameters; DP, IP, LP allocated (an empty one gets the
// index 10000 and no storage); the registry told the counts.
void parameterDefinitionsInit(const char* blockName, int32_t id, int32_t parameters, int32_t doubles,
                              int32_t integers, int32_t logicals, int32_t strings, int32_t mode,
                              int32_t* ierr);
// 1: frees DP, IP and LP.
void parameterDefinitionsRelease();
// A parameter of a kind: scalar when ndim is 0, else an array.
void defineParameter(int32_t kind, const char* name, const char* description, int32_t ndim,
                     const int32_t* dim, int32_t nameLength, int32_t descriptionLength);
// 11: all parameters and elements defined (IERR 0), else 1.
void parameterDefinitionsCheck(int32_t* ierr);
// 12: integer and logical values mirrored into DP.
void mirrorParameters();
// 2 (BLO3MD, kind 3) and 3 (BLO3MI, kind 1): without effect in registry mode
// -1; in another mode a call before the first parameter or after one of
// another kind is ignored with warning 1036 or 1037.
void parameterMarkLast(int32_t kind);
// 13: the list of the parameter definitions; nothing to list (see above).
void listParameterDefinitions(int32_t channel);

// The block description: stored by QXUSE, printed in 80 columns.
void storeBlockDescription(const char* blockName, int32_t instantiationType, int32_t modelType,
                           int32_t stepEvents, int32_t analyticJacobian, const int32_t* sig,
                           const int32_t* dim);
void printBlockDescription();
