// The set-up of the block: QXUSE asks the model for its characteristics,
// counts, start values and final set-up through blockB, checks them,
// allocates the block storage, lets the model define its signals and
// parameters into the variable registry and hands back the experiment
// defaults of the block; blockSetup runs it for the driver and lays out the
// runtime's vectors and default experiment values.
//
// Normalisation of the model's answer to IOPT 2: DIM(4) is multiplied by
// SIG(4); DIM(14) takes DIM(16); DIM(7), DIM(8), DIM(11), DIM(15) and DIM(16)
// become 0 and DIM(10) 15.  So only double parameters occur, DIM(14) is both
// the length of LUSER and the number of string-valued parameters, and the
// HDAE partition sizes F_4 and F_5 are dropped.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

extern "C" {
// IERR 0 on success; 1 (or the model's own code from blockB) on failure,
// after the message of the failing check.
int32_t QXUSE(const int32_t* id, const int32_t* mode, int32_t* info, int32_t* dim, double* startTime,
              int64_t* x0Index, int64_t* xd0Index, int64_t* scaleIndex, double* experimentDoubles,
              int32_t* experimentIntegers, int32_t* gxd, int32_t* kxd, int32_t* ierr);
// The host's short set-up: the options' reset and the model's IOPT 1 answer.
int32_t QXUSE0(const int32_t* id, int32_t* info, int32_t* ierr);
}

// Block set-up of the driver: block number, node name (blank-padded to 8),
// QXUSE, the runtime's vectors and the default experiment, method and
// settings values.  status 0 ok, 1 failure (the block closed again).
void blockSetup(int32_t blockNumber, const char* nodeName, int32_t* status, int32_t nameLength);
// After QXUSE: dimensions into the context, the result-row and left-limit
// vectors, the defaults.  status 0 or 1.
void setupBlockVectors(const int32_t* info, const int32_t* dim, const double* blockDoubles,
                       const int32_t* blockIntegers, int32_t* status);
// The result-row and left-limit vectors, and the context's offsets into them.
void freeResultVectors();
// The result vectors, the start vectors, the registry, the parameter vectors
// and the block's work areas; the records that point into them (the model's
// information records, the block options' scale vector) let go of them.
// Idempotent.
void freeBlockVectors();
