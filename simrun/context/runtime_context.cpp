// The static default RuntimeContext, the current-instance pointer, the reset
// of a record to its defaults and the loading of the model's external libraries.
#include "simrun/context/runtime_context.h"

#include <dlfcn.h>

#include <cstdlib>

namespace {
// Typed storage addresses every work vector from this origin.
alignas(16) char workAnchor[16];

// Sets only the fields whose default differs from the zero or null of a new record. Several
// defaults point into the record itself, so they must be set in the record that will be used: a
// plain copy would still point into its source.
void applyDefaults(RuntimeContext& c)
{
    c.logFileName = "?????";
    c.programName = "?????";
    c.finalStatesFile = "qxfinal.txt";
    c.workOrigin = workAnchor;
    c.modelInfo = c.ownModelInfo;
    c.timeEvent = c.ownTimeEvent;
    // The element numbers count from 1, so teNextEvent 3 is array index 2; 1e37 stands for no time
    // event.
    c.timeEvent[teNextEvent - 1] = 1e37;
    c.blockIntOptions[0] = 2;
    c.blockIntOptions[1] = 100;
    c.blockIntOptions[2] = 20;
    c.blockIntOptions[3] = 0;
    c.blockDoubleOptions[3] = 1e-10;
    c.blockDoubleOptions[4] = 1e-4;
    c.messageStream = stdout;
    c.errorStream = stderr;
}

RuntimeContext& makeDefault()
{
    static RuntimeContext c;
    applyDefaults(c);
    return c;
}

// Every ContextArea slot of the record has to appear here; a slot added to RuntimeContext but not
// to this list would never be released.
void releaseAreas(RuntimeContext& c)
{
    releaseContextArea(c.integrationState);
    releaseContextArea(c.lsodeState);
    releaseContextArea(c.odasslState);
    releaseContextArea(c.idasslState);
    releaseContextArea(c.optimizerState);
    releaseContextArea(c.delayState);
    releaseContextArea(c.dopriState);
    releaseContextArea(c.mexxState);
    releaseContextArea(c.registryState);
    releaseContextArea(c.blockState);
    releaseContextArea(c.definitionState);
    releaseContextArea(c.diracState);
    releaseContextArea(c.errorStatistics);
    for (ContextArea& a : c.extraAreas)
        releaseContextArea(a);
}
} // namespace

RuntimeContext* runtime_context_detail::active = nullptr;

RuntimeContext* runtime_context_detail::activateDefault()
{
    // Built on the first request only, so later returns to the default find its values as they
    // were left.
    static RuntimeContext& fallback = makeDefault();
    active = &fallback;
    return active;
}

// A null record means the static default, made active again by the next
// getRuntimeContext.
void setCurrentContext(RuntimeContext* context) { runtime_context_detail::active = context; }

void clearCurrentContext() { runtime_context_detail::active = nullptr; }

void initRuntimeState()
{
    RuntimeContext& c = *getRuntimeContext();
    // The owned memory must go before the assignment below overwrites the pointers to it.
    releaseAreas(c);
    std::free(c.auxiliaryBuffer);
    c = RuntimeContext{};
    // The assignment has set modelInfo, timeEvent and workOrigin to null, and this restores them.
    applyDefaults(c);
}

// Other values of the record stay as they are. The released pointers are set to null, so a
// repeated call finds nothing left to free.
void freeRuntimeResources()
{
    RuntimeContext& c = *getRuntimeContext();
    std::free(c.auxiliaryBuffer);
    c.auxiliaryBuffer = nullptr;
    // Needs the same library list as at loading, since the number of handles is taken from it.
    loadExternalLibraries(c.externalLibraries, &c.libraryHandles, 0);
    delete[] c.libraryHandles;
    c.libraryHandles = nullptr;
    releaseAreas(c);
}

extern "C" {

void setInfoRecords(int32_t* modelInfo, double* timeEvent)
{
    RuntimeContext& c = *getRuntimeContext();
    // Only the pointer is kept, so the model's arrays must outlive their use; values already in
    // the context's own records are not carried over.
    c.modelInfo = modelInfo != nullptr ? modelInfo : c.ownModelInfo;
    c.timeEvent = timeEvent != nullptr ? timeEvent : c.ownTimeEvent;
}

int32_t* getModelInfoRecord(void)
{
    RuntimeContext& c = *getRuntimeContext();
    // Covers a record that was made current before initRuntimeState set its pointers.
    return c.modelInfo != nullptr ? c.modelInfo : c.ownModelInfo;
}

double* getTimeEventRecord(void)
{
    RuntimeContext& c = *getRuntimeContext();
    return c.timeEvent != nullptr ? c.timeEvent : c.ownTimeEvent;
}

} // extern "C"

void loadExternalLibraries(const char* const* paths, void*** handles, int32_t load)
{
    if (handles == nullptr)
        return;
    int32_t count = 0;
    if (paths != nullptr)
        while (paths[count] != nullptr)
            ++count;
    if (load != 0) {
        if (count == 0)
            return;
        // The trailing parentheses zero the list, and a null handle means not loaded. A library
        // that failed to load is therefore tried again at the next call.
        if (*handles == nullptr)
            *handles = new void*[static_cast<size_t>(count)]();
        for (int32_t i = 0; i < count; ++i)
            if ((*handles)[i] == nullptr)
                (*handles)[i] = dlopen(paths[i], RTLD_NOW | RTLD_LOCAL);
        return;
    }
    if (*handles == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        if ((*handles)[i] != nullptr)
            dlclose((*handles)[i]);
        (*handles)[i] = nullptr;
    }
}
