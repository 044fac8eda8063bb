// The model translated into this build: a function call.  The modelling
// environment runs mevrun as a function whose input is the matrix file
// "funcin.mat" (texts xml_file and tlmp_path) and whose output is
// "funcout.mat".  At its first evaluation the model starts the language
// processor tlmp on the request file, writes "funcout.mat" (no variables),
// the status file with "Finished" and the empty marker "success.", and ends
// the program with exit code 0.
//
// The model has no states, relations, memories or string variables beyond
// one slot: its size numbers are all zero.  Besides the entry, this unit
// carries the routines the block layer calls (block definition, accepted
// step, memory reset) and the string-variable store.
//
// TLMP_PACKAGE names the package of the external function; the two builds of
// the program differ only in it ("TALMEK_for_Verdal" or "TALMEK").
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "model/arrays/array_buffers.h"
#include "model/external/tlmp_start.h"
#include "model/frame/model_frame.h"
#include "model/messages/model_messages.h"
#include "simrun/model_interface.h"

#ifndef TLMP_PACKAGE
#define TLMP_PACKAGE "TALMEK_for_Verdal"
#endif

namespace {

constexpr int32_t kStates = 0;         // number of states of this model
constexpr int32_t kStringSlots = 1;    // string-variable slots
constexpr int32_t kStringLength = 500; // per slot, NUL included
constexpr int32_t kMemoryStoreSize = 10000;

double memoryStore[kMemoryStoreSize];
char stringSlots[kStringSlots][kStringLength];
char* stringVariables[kStringSlots];
bool stringVariablesReady = false;

// Block definition state: the "defining" flag and the model counters that
// IOPT 4 clears.
bool defining = false;
int32_t modelCounters[6];

int32_t startValues() { return 0; } // no start values to compute

int32_t tlmpCall(const char* xmlFile, const char* folder)
{
    return tlmpCallNamed(TLMP_PACKAGE ".tlmpCall", xmlFile, folder);
}

int32_t modelEquations(int32_t*, int32_t*, const double*, double*, double*, double*, double*, int32_t*,
                       int32_t*, double*, double*, double*, double*, double*, int32_t*, int32_t*, int32_t*,
                       int32_t)
{
    const char* xmlFile = readStringScalar("funcin.mat", "xml_file");
    const char* folder = readStringScalar("funcin.mat", "tlmp_path");
    tlmpCall(xmlFile, folder);
    writeNamedArrays("funcout.mat", 0);
    writeStatusFile("status.", "Finished");
    if (FILE* marker = std::fopen(runControlPath("success.").c_str(), "w"))
        std::fclose(marker);
    std::remove(runControlPath("failure.").c_str());
    std::exit(0);
}

const TranslatedModel thisModel = {modelEquations, modelDimensions, nullptr,          nullptr, nullptr,
                                   nullptr,        memoryStore,     kMemoryStoreSize, nullptr, 0};

} // namespace

ModelJacobianRequest modelJacobianRequest = {};

extern "C" {

int32_t modelEntry(int32_t* request, int32_t* callRecord, const double* time, double* x, double* xd,
                   double* u, double* dp, int32_t* ip, int32_t* lp, double* f, double* y, double* w,
                   double* z, double* duser, int32_t* modelInfo, int32_t* luser, int32_t* ierr)
{
    modelEvaluate(thisModel, request, callRecord, time, x, xd, u, dp, ip, lp, f, y, w, z, duser, modelInfo,
                  luser, ierr, 0);
    return 0;
}

int32_t modelDefineBlock(const int32_t* iopt, int32_t*, int32_t* sig, int32_t* dim, double*, double*, double*,
                         double*, int32_t*, int32_t*, double* duser, int32_t* iuser, int32_t*, int32_t* ierr)
{
    const int32_t states = kStates > 1 ? kStates : 1;
    if (*iopt == 2) {
        // Signal counts (SIG) and dimensions (DIM), words counted from 1.
        sig[0] = states;
        sig[1] = sig[2] = 0;
        for (int k = 5; k <= 8; ++k)
            sig[k - 1] = 0;
        dim[0] = states;
        for (int k = 2; k <= 8; ++k)
            dim[k - 1] = 0;
        for (int k = 10; k <= 12; ++k)
            dim[k - 1] = 0;
        dim[12] = kStates;
        for (int k = 14; k <= 16; ++k)
            dim[k - 1] = 0;
        dim[8] = dim[0] + dim[2] + dim[3] * sig[3] + dim[4] + 4;
    } else if (*iopt == 3) {
        iuser[0] = kStates;
        iuser[1] = iuser[2] = iuser[3] = 0;
        const int32_t behind = iuser[0] + iuser[1] + iuser[2] + iuser[3];
        if (duser != nullptr) {
            duser[behind + 0] = 0.0;
            duser[behind + 1] = 1.0;
            duser[behind + 3] = 0.0;
        }
        iuser[9] = 0;
        startValues();
    } else if (*iopt == 4) {
        defining = true;
        for (int32_t& c : modelCounters)
            c = 0;
        startValues();
        defining = false;
    }
    if (modelTrapState().terminateCode != 0)
        *ierr = modelTrapState().terminateCode;
    return 0;
}

int32_t modelStepAccepted(const double*, double*, double*, double*, double*, int32_t*, int32_t*, double*,
                          double*, double*, double*, double*, int32_t*, int32_t*)
{
    return 0;
}

int32_t modelDimensions(int32_t* d1, int32_t* d2, int32_t* d3, int32_t* d4, int32_t* d5, int32_t* d6,
                        int32_t* d7, int32_t* d8, int32_t* d9, int32_t* d10, int32_t* d11)
{
    *d1 = *d2 = *d3 = *d4 = *d5 = *d6 = *d7 = *d8 = *d9 = *d10 = *d11 = 0;
    return 0;
}

// The two further size reporters and the routine that completes the model
// interface; nothing in the program calls them.
int32_t modelDimensions9(int32_t* d1, int32_t* d2, int32_t* d3, int32_t* d4, int32_t* d5, int32_t* d6,
                         int32_t* d7, int32_t* d8, int32_t* d9)
{
    *d1 = *d2 = *d3 = *d4 = *d5 = *d6 = *d7 = *d8 = *d9 = 0;
    return 0;
}
int32_t modelDimensions10(int32_t* d1, int32_t* d2, int32_t* d3, int32_t* d4, int32_t* d5, int32_t* d6,
                          int32_t* d7, int32_t* d8, int32_t* d9, int32_t* d10)
{
    *d1 = *d2 = *d3 = *d4 = *d5 = *d6 = *d7 = *d8 = *d9 = *d10 = 0;
    return 0;
}
int32_t modelInterfaceVersion(void) { return 0; }

int32_t resetModelMemory(void)
{
    resetModelFrameMemory(thisModel);
    return 0;
}

void initStringVariables(void)
{
    if (stringVariablesReady)
        return;
    for (int32_t k = 0; k < kStringSlots; ++k)
        stringVariables[k] = stringSlots[k];
    stringVariablesReady = true;
}

int32_t setStringVariable(const char* text, int32_t slot)
{
    initStringVariables();
    if (slot < 0 || slot >= kStringSlots) {
        modelMessage("Internal error in String handling.");
        return 0;
    }
    const char* t = text != nullptr ? text : "";
    int32_t n = 0;
    while (n < kStringLength - 1 && t[n] != '\0') {
        stringVariables[slot][n] = t[n];
        ++n;
    }
    stringVariables[slot][n] = '\0';
    if (t[n] != '\0') {
        modelMessage("Truncated string variable to");
        modelMessage(stringVariables[slot]);
    }
    return n;
}

void setStringArray(int32_t ndims, const int32_t* dims, const char* const* texts, int32_t firstSlot)
{
    // The element count of the sizes, as every array counts them.
    const int64_t count = StringNrElements(StringArray{ndims, const_cast<int32_t*>(dims), nullptr});
    if (firstSlot < 0 || firstSlot + count > kStringSlots) {
        modelMessage("Internal error in String array handling.");
        return;
    }
    for (int64_t k = 0; k < count; ++k)
        setStringVariable(texts[k], firstSlot + static_cast<int32_t>(k));
}

const char* getStringVariable(int32_t slot)
{
    initStringVariables();
    if (slot < 0 || slot >= kStringSlots)
        return "";
    return stringVariables[slot];
}

} // extern "C"
