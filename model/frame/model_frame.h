// The evaluation frame of a translated model: the driver that the model entry
// calls, which arms the error trap, sets the model up at the initial call,
// runs the model's equations once or several times (event iteration to find
// consistent restart conditions, homotopy continuation), post-processes the
// relation indicators after an event, optionally predicts relation crossings
// and scales the derivatives, and reports the evaluation level and the status
// back to the block layer.
//
// The frame is generic: a translated model describes itself by a
// TranslatedModel record (its equations, its sizes, its hooks and stores) and
// its modelEntry calls modelEvaluate with that record.  The state the frame
// keeps between calls (one model per process) is ModelEvaluationState; the
// equations read and set its flags (reiterate, crossing, relation words,
// homotopy).
#pragma once

#include <cstdint>
#include <vector>

#include "simrun/model_interface.h"

// The equations: the seventeen arguments of modelEntry and the integer that
// modelEntry passes (0).  They report through *ierr.
using ModelEquationsFunction = int32_t (*)(int32_t* request, int32_t* callRecord, const double* time,
                                           double* x, double* xd, double* u, double* dp, int32_t* ip,
                                           int32_t* lp, double* f, double* y, double* w, double* z,
                                           double* duser, int32_t* modelInfo, int32_t* luser, int32_t* ierr,
                                           int32_t extra);
using ModelDimensionsFunction = int32_t (*)(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                                            int32_t*, int32_t*, int32_t*, int32_t*, int32_t*);

// An external object of the model and the routine that destroys it.
struct ExternalObjectSlot {
    void* object;
    void (*destructor)(void*);
};

// What a translated model gives the frame.  Hooks may be null.
struct TranslatedModel {
    ModelEquationsFunction equations;
    ModelDimensionsFunction dimensions;
    int32_t (*initialise)();    // at every initial call
    void (*eventPrologue)();    // at the start of every event
    void (*homotopyRestart)();  // after every change of lambda
    void (*clearEventStores)(); // the model's event stores, at every initial call
    double* memoryStore;        // cleared by resetModelFrameMemory
    int32_t memoryStoreSize;
    ExternalObjectSlot* externalObjects;
    int32_t externalObjectCount;
};

// Indexes of the model's eleven size numbers that the frame reads.
enum ModelSizeIndex : int32_t {
    msScaledDerivatives = 0,  // F elements scaled by the crossing prediction (mode 1)
    msPredictedRelations = 7, // relations that take part in the crossing prediction
    msRelations = 8           // nrel
};

// State of the crossing prediction.
struct CrossingPrediction {
    double h = 0, te = 0, tp = 0, tb = 0, r = 0;
    double savedTb = 0, savedTp = 0, savedR = 0;
    double s1 = 0, s2 = 0, lo = 0, hi = 0;
    std::vector<double> history[4]; // H0 (newest) .. H3, 2n values each
};

// What the frame keeps between calls.
struct ModelEvaluationState {
    double startTime = 0;
    bool initial = false, firstCall = false, event = false, newRun = false;
    int32_t lastRunCounter = 0;
    int32_t iteration = 0;
    int32_t iterationLimit = 25;
    double eventTolerance = 1e-10;
    double secondTolerance = 1e-4;
    bool reiterate = false; // set by the equations: repeat the pass at once
    bool crossing = false;  // set by the equations: another event-iteration pass
    int32_t sizes[11] = {};
    std::vector<int32_t> relationEvaluated; // per relation 1..nrel (index k - 1)
    std::vector<int32_t> relationFlags;     // bit values 1 and 2
    double lambda = 1.0, lambdaStep = 0.1, lastLambda = 0.0;
    bool homotopyActive = false; // owned by the equations
    CrossingPrediction prediction;
};
ModelEvaluationState& modelEvaluationState();

// The evaluation driver; returns 0.  Results come back through the vectors,
// the request code, the evaluation level (callRecord[0]) and *ierr.  A null
// modelInfo stands for getModelInfoRecord().
int32_t modelEvaluate(const TranslatedModel& model, int32_t* request, int32_t* callRecord, const double* time,
                      double* x, double* xd, double* u, double* dp, int32_t* ip, int32_t* lp, double* f,
                      double* y, double* w, double* z, double* duser, int32_t* modelInfo, int32_t* luser,
                      int32_t* ierr, int32_t extra);

// The crossing prediction: the time-scale factor into duser[1] and the first
// scaledCount elements of f scaled by it.
void predictCrossingScale(double time, bool initial, bool event, const double* z, int32_t predicted,
                          double* f, int32_t scaledCount, double* duser, int32_t* modelInfo);

// The frame's part of resetModelMemory: the model's store, the sample
// stores, the relation words and flags, the prediction history, the external
// objects and the delay buffers.
void resetModelFrameMemory(const TranslatedModel& model);

// What the model of the program offers besides modelEntry (see simrun/model_interface.h
// for the routines the runtime calls).
extern "C" {
// String-variable store: slots of 499 characters.  The table is filled on
// first use; setStringVariable copies up to 499 characters and returns the
// number copied (a longer text is reported as truncated); a slot that does
// not exist is reported and nothing is stored.
void initStringVariables(void);
int32_t setStringVariable(const char* text, int32_t slot);
void setStringArray(int32_t ndims, const int32_t* dims, const char* const* texts, int32_t firstSlot);
// The slot's text, or "" for a slot that does not exist.
const char* getStringVariable(int32_t slot);
// Further size reporters (all 0) and the interface routine (0).
int32_t modelDimensions9(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                         int32_t*);
int32_t modelDimensions10(int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
                          int32_t*, int32_t*);
int32_t modelInterfaceVersion(void);
} // extern "C"
