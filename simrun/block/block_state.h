// The block's own part of the run-time context: where its six storage areas
// lie in the typed storage, what the model answered when the block was set
// up, the block options in both directions and the description texts.
//
// The record lives in RuntimeContext::blockState and is created on first use;
// initRuntimeState releases it with the rest of the context.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

// The six block storage areas, in their order.
enum BlockArea : int32_t { baDP = 0, baIP, baLP, baDUSER, baIUSER, baLUSER, baCount };

// Index an area gets when it is empty (nothing allocated).  Such an area is
// never addressed: blockAreaAddress gives the zeroed dummy area instead.
enum { kEmptyBlockArea = 10000 };

// Length of IUSER: four partition sizes, then the model information record.
enum { kIuserLength = 4 + miWordCount };

// Options that the block sets for the simulator, and its texts.
struct BlockOptions {
    // StopTime, Increment, h0, hmin, hmax, Tolerance, delaym, MaxFixedStep.
    double doubles[8] = {0, 0, 0, 0, 0, 0.0001, 0, 0};
    // fmax, ordmax, stiffness option, dense, precision, nInterval.
    int32_t integers[6] = {0, 0, 0, 3, 2, 0};
    int32_t gu = 1, gxd = 0, kxd = 0, further = 0;
    int32_t incrementSet = 0;
    double increment = 0;
    int32_t xscaleLength = -1; // -1 until the states are registered
    int64_t xscaleIndex = 0;
    char blockDescription[132], blockVersion[8], blockHelp[255];
    char modelDescription[132], modelVersion[8], modelHelp[255], modelName[255];
    int32_t blockHelpStored = 0, modelHelpStored = 0;
    BlockOptions();
};

// What QXUSE keeps of the block for the listing of its description.
struct BlockDescription {
    char blockName[8];
    int32_t instantiationType = 0, modelType = 0, stepEvents = 0, analyticJacobian = 0;
    int32_t sig[6] = {};
    int32_t dim[16] = {};
};

// The addresses the model entry takes, resolved from the area indexes and
// lengths, the IUSER partition sizes and the work origin they were computed
// from (the key): resolved once, and again whenever the key changed, so
// that an evaluation costs a comparison instead of a lookup per area.
struct BlockAddresses {
    struct Key {
        int64_t area[baCount];
        int32_t areaLength[baCount];
        int32_t sizes[4]; // IUSER(1..4) as read
        const char* origin;
    } key = {};
    bool resolved = false;
    void* area[baCount] = {};
    int32_t nx = 0, ny = 0, nw = 0, ng = 0;
    double *f = nullptr, *y = nullptr, *w = nullptr, *z = nullptr, *rest = nullptr;
};

struct BlockState {
    int64_t area[baCount] = {};
    int32_t areaLength[baCount] = {}; // elements allocated (0: empty)
    BlockAddresses addresses;         // kept by the call layer
    BlockOptions options;
    BlockDescription description;
    int32_t inStartOrEvent = 0; // set during the start and event requests
    double startTime = 0;       // set by blockS
    // The runtime's vectors laid out by the block set-up.
    int64_t resultRow = 0, leftLimit = 0;
    int32_t resultRowLength = 0, leftLimitLength = 0;
    int32_t startVectorLength = 0; // of the start states, derivatives, scales
};

// The block record of the current context.
inline BlockState& blockState() { return contextArea<BlockState>(getRuntimeContext()->blockState); }
// The block's resolved addresses, resolved again when their key changed.  An
// empty area is the zeroed dummy area (zeroed when resolved: it has no
// element that the model may touch).
const BlockAddresses& blockAddresses();

// Address of a block area (the zeroed dummy area when it is empty).
void* blockAreaAddress(int32_t area);
inline double* blockDoubles(int32_t area) { return static_cast<double*>(blockAreaAddress(area)); }
inline int32_t* blockIntegers(int32_t area) { return static_cast<int32_t*>(blockAreaAddress(area)); }

// Copies a text into a blank-padded field of `width` characters; a source
// length of 0 or less means a NUL-terminated source.
void storeBlankPadded(char* field, int32_t width, const char* text, int32_t length);
