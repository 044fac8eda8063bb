// The instance interface: for a host that embeds the runtime and runs one or
// more simulations through records of its own.  The program itself uses only
// the static default context and calls none of this.
//
// Each operation makes the instance's context current for its duration; no
// instance is current between calls.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "simrun/context/runtime_context.h"
#include "simrun/linearize/linearize.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

struct RuntimeInstance {
    RuntimeContext context;
    std::string resultFile;
    int32_t started = 0;
    int32_t hostWords[2] = {};
    LinearResult linear; // the last linearisation
};

// A new instance set up for a run, or null when its block set-up failed.
RuntimeInstance* createInstance(const HostSettings* settings, const char* logFile, const char* resultFile,
                                const char* programName, FILE* messageStream, FILE* errorStream,
                                MessageHook hook, int32_t runControlFlag);
// Reads an input file into the instance's record; 1 on success.
int32_t loadInputFile(RuntimeInstance* instance, const char* file);
// Starts the simulation once; 1 on success.
int32_t startInstance(RuntimeInstance* instance);
// 2 target reached, 1 run ended, 0 failure.
int32_t simulateFor(RuntimeInstance* instance, double dt);
int32_t simulateUntil(RuntimeInstance* instance, double t);
// Linearises at the current point into the instance's result; 1 on success.
int32_t linearizeInstance(RuntimeInstance* instance);
int32_t writeInputFile(RuntimeInstance* instance, const char* file, int32_t flag);
// Ends the run (terminateRun) and frees the instance.
void freeInstance(RuntimeInstance* instance, const char* finalStatesFile, int32_t binary);
// Before the start only: the kind byte of every start-value row.
void markStartValues(RuntimeInstance* instance, int32_t first, int32_t second);
// printMessage with the instance current.
void printForInstance(RuntimeInstance* instance, int32_t level, const char* text);

// Plain copies of the record's blocks, the host words and the current time.
void getExperiment(const RuntimeInstance* instance, ExperimentBlock* out);
void setExperiment(RuntimeInstance* instance, const ExperimentBlock* in);
void getMethod(const RuntimeInstance* instance, MethodBlock* out);
void setMethod(RuntimeInstance* instance, const MethodBlock* in);
void getSettings(const RuntimeInstance* instance, SettingsBlock* out);
void setSettings(RuntimeInstance* instance, const SettingsBlock* in);
int32_t getHostWord(const RuntimeInstance* instance, int32_t which);
void setHostWord(RuntimeInstance* instance, int32_t which, int32_t value);
double getInstanceTime(const RuntimeInstance* instance);
