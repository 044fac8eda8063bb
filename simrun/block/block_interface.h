// The QXblock interface: the by-reference routines through which the runtime
// reaches the model, and the name service of the blocks.
//
// Every request routine takes the block identifier first and IERR last; the
// only block is block 1.  A wrong identifier is reported (user message 1010),
// gives IERR = 999 and reaches no model.  Otherwise the call layer works out
// the addresses of the block's storage areas and hands the request to
// block 1, which calls modelEntry with its request code.
//
// Request-state record (INFO of the requests, three words of the caller):
// (1) computed level at the current point (the model leaves 4 after a
// complete evaluation, 0 when a new point begins), (2) a flag the caller
// keeps, (3) non-zero asks blockDerivatives for the step-event state only.
#pragma once

#include <cstdint>

#include "simrun/model_interface.h"

// Number of blocks and the name of the only one (blank-padded, 8 characters).
enum { kBlockCount = 1, kBlockNameLength = 8, kRoutineNameCount = 11 };
extern const char kBlockName[kBlockNameLength + 1];
// The eleven routine names of block 1, eight characters each.
extern const char kBlockRoutineNames[kRoutineNameCount * 8 + 1];

extern "C" {

// Block definition (IOPT 1..4): the model's modelDefineBlock with the block's
// areas; with IOPT 2 and a step-event source blockInfoStepEvents is set
// to 1 first.
int32_t blockB(const int32_t* id, const int32_t* iopt, int32_t* info, int32_t* sig, int32_t* dim,
               double* startTime, double* x0, double* xd0, int32_t* ierr);
// Close: the host's endCallback (settings version 2 or more) or the reset of
// the model's memories.  The code is not used (callers pass 3).
int32_t blockClose(const int32_t* id, const int32_t* code, int32_t* ierr);
// Requests 1 (outputs), 2 (derivatives), 4 (indicator functions) and 3
// (auxiliaries and the output-point services).
int32_t blockOutputs(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                     double* result, int32_t* ierr);
int32_t blockDerivatives(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                         double* result, int32_t* ierr);
int32_t blockIndicators(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                        double* result, int32_t* ierr);
int32_t blockAuxiliaries(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                         double* result, int32_t* ierr);
// Accepted step (no identifier, no IERR): the model's step-accepted routine
// when the block has states.
int32_t blockStepAccepted(const double* t, double* x, double* xd, double* u, void* ignored);
// True when the block has states (the first partition of its work vector is
// not empty), that is when blockStepAccepted calls the model.  Looks up no
// vector beyond the dimension record.
bool blockHasStates();
// Jacobian of the model, first form (one matrix) and second form (three:
// the sparse form lists the values, row and column indexes of its elements).
// The second form's dimension is the room of the three going in and what the
// model left in the request words (the number of elements listed) coming out.
int32_t blockJacobian(const int32_t* id, int32_t* state, const double* t, double* x, double* xd, double* u,
                      void* ignored, double* matrix, const int32_t* dimension, int32_t* ierr);
int32_t blockJacobianSecond(const int32_t* id, int32_t* state, const double* t, double* x, double* xd,
                            double* u, void* ignored, double* m1, double* m2, double* m3, int32_t* dimension,
                            int32_t* ierr);
// Serves a pending interrupt report only.
int32_t blockReserved(const int32_t* id, void* a1, void* a2, void* a3, void* a4, void* a5, void* a6, void* a7,
                      int32_t* ierr);
// Start (request 0): next time event into tnext(1), crossing directions of
// the indicator pairs into direction.
int32_t blockS(const int32_t* id, const double* t, double* x, double* xd, double* u, double* tnext,
               int32_t* direction, void* ignored, int32_t* ierr);
// Terminal (request 7) when flag is 1: final outputs into result.
int32_t blockTerminal(const int32_t* id, const int32_t* flag, const double* t, double* x, double* xd,
                      double* u, double* result, int32_t* ierr);
// Event (request 5).  answer: 1 restart the integration, 2 failure,
// 3 terminate requested, 999 wrong block.  The new numbers of states and
// indicator functions and the priority are left as the caller set them: the
// block of a generated program keeps its dimensions.
int32_t blockV(const int32_t* id, int32_t* state, void* ignored1, const double* t, double* x, double* xd,
               double* u, void* auxiliaries, void* ignored2, double* tnext, int32_t* newStates,
               int32_t* newIndicators, int32_t* priority, int32_t* answer);

// Name service (blank-padded texts with their lengths).
int32_t blockNameToId(const char* name, int32_t* id, int32_t* ierr, int32_t nameLength);
int32_t blockIdToName(const int32_t* id, char* name, int32_t* ierr, int32_t nameLength);
int32_t blockRoutineNames(const int32_t* id, char* names, const int32_t* count, int32_t* ierr,
                          int32_t elementLength);
int32_t blockClearName(char* name, int32_t* first, int32_t* second, int32_t nameLength);
// type 1 blockClearName, 2 blockIdToName, 3 blockRoutineNames, else
// blockNameToId.
int32_t blockUtility(const int32_t* type, char* name, int32_t* id, char* names, const int32_t* count,
                     int32_t* ierr, int32_t nameLength, int32_t elementLength);

} // extern "C"

// The time-event record of the block: the doubles of DUSER behind its four
// partitions (at least four of them).
double* blockTimeEventRecord();
// The partitions of the block work vector by the dimension record: state
// derivatives, outputs, auxiliaries, indicator functions, and the rest (its
// first three doubles the time-event record); sizes bounded by the vector.
struct BlockPartitions {
    int32_t nx, ny, nw, ng;
    double *f, *y, *w, *z, *rest;
};
BlockPartitions blockPartitions();

// Host hooks of block 1 (process-wide, null when not installed).
using BlockEventCallback = int (*)(const double* t, const double* x, const double* xd, const double* u,
                                   const double* dp);
using BlockOutputCallback = void (*)(const double* t, const double* x, const double* xd, const double* u,
                                     const double* dp, const double* y, const double* w, const double* z,
                                     int32_t* ierr);
using BlockStepEventCallback = int (*)();
void setEventCallback(BlockEventCallback callback);
void setOutputCallback(BlockOutputCallback callback);
// The process-wide external step-event source.
void setStepEventCallback(BlockStepEventCallback callback);
BlockStepEventCallback stepEventCallback();
