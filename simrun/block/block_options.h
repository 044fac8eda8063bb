// The block options: what the block sets for the simulator (read back by
// QXUSE), what the simulator sets for the block (read by the model through
// BLO3SID and BLO3SII, simrun/model_interface.h), the model increment, the x-scaling
// registration and the description texts of the block and the model.
//
// Texts are blank-padded with their lengths; a length of 0 or less means a
// NUL-terminated text.  Warnings go through the user catalogue (qxerru_).
// The setters a model calls (BLO3DD, BLO3DE, BLO3DI, BLO3UX, blosst) are
// declared in simrun/model_interface.h.
#pragma once

#include <cstdint>

#include "simrun/model_interface.h"

// 0: every option to its default, texts blank; IERR = 0.
void blockOptionsInit(int32_t* ierr);
// 1: the expected length of the x-scaling vector := DIM(1), and its index.
void blockOptionsRegisterStates(const int32_t* dim, int64_t xscaleIndex);
// Forgets the x-scaling vector (it is being freed): BLO3DE is refused again.
void blockOptionsForgetStates();
// 2: the options set by the block (8 doubles, 6 integers, GXD, KXD).
void getBlockOptions(double* doubles, int32_t* integers, int32_t* gxd, int32_t* kxd);
// 3: GU and the further integer.
void getBlockGU(int32_t* gu, int32_t* further);
// 4: the options of the simulator for the block (5 doubles, 4 integers).
void setSimulatorOptions(const double* doubles, const int32_t* integers);
// 5 to 8: description (132) and version (8), help texts (255, marked stored).
void setBlockDescription(const char* text, const char* version, int32_t length, int32_t versionLength);
void setBlockHelp(const char* text, int32_t length);
void setModelDescription(const char* text, const char* version, int32_t length, int32_t versionLength);
void setModelHelp(const char* text, int32_t length);
// 12 and 13: the model increment (grid 4).
void setModelIncrement(double value);
void getModelIncrement(int32_t* flag, double* value);
// 17 to 21: copies of the texts into the caller's fields.
void getBlockDescription(char* text, char* version, int32_t length, int32_t versionLength);
void getModelDescription(char* text, char* version, int32_t length, int32_t versionLength);
void getBlockHelp(char* text, int32_t length);
void getModelHelp(char* text, int32_t length);
// The stored model name (source 1, length without trailing blanks, at least
// 1), or blank with length 1 and source 0.
void getModelName(char* text, int32_t* nameLength, int32_t* source, int32_t length);
