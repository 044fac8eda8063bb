// The driver of mevrun: options, the one action of a run, the log and the
// termination routine through which every way out passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

// Entry of the program: what main() runs (the driver).
int simulatorMain(int argc, char** argv);

// Actions, in the order of their letters.
enum DriverAction : int32_t {
    actExamples = 0,
    actUsage = 1,
    actWriteInput = 2,
    actLinearize = 3,
    actTrim = 4,
    actSimulate = 5
};

// Option error codes (0 none).
enum OptionError : int32_t {
    oeNone = 0,
    oeMissingD = 1,
    oeMissingC = 2,
    oeMissingU = 3,
    oeMissingW = 4,
    oeIllegal = 5,
    oeMissingF = 6,
    oeSeveralActions = 7
};

// What the command line asked for.
struct DriverOptions {
    int32_t action = actSimulate;
    int32_t actionLetters = 0;
    int32_t helpAction = -1; // -e or -h seen (the last of them); it wins
    int32_t error = oeNone;
    char lastLetter = 0; // the offending letter of an illegal option
    std::string logFile = "qxlog.txt";
    std::string multiIn = "multIn.csv", multiHeader = "multOutHeader.csv", multiOut = "multOut.csv";
    int32_t multi = 0, quiet = 0, binary = 0;
    int32_t commandFlag = 0;
    std::string command;
    int32_t defaultInputFlag = 0;
    std::string defaultInput;
    int32_t defaultWeights = 0, prefix = 0, timerDefaults = 0, verify = 0, oldFormat = 0;
    int32_t finalStatesGiven = 0;
    std::string finalStates;
    int32_t inputSignalsGiven = 0;
    std::string inputSignals;
    std::vector<std::string> files;
};

// Parses the arguments after the program name (argv[1..argc-1]).
DriverOptions parseDriverOptions(int argc, char** argv);

// The usage text with the program name, and the examples text.
std::string usageText(const char* programName);
extern const char* const kExamplesText;

// The driver; its result is the exit code: 0, 1 or 2.
int simulatorDriver(int argc, char** argv);

// Ends every run: terminal section and final states when the run started,
// block close, log close, status files, then the command of -c.
void terminateRun(int32_t success, InputRecord record, int32_t action, int32_t commandFlag,
                  const char* command);
