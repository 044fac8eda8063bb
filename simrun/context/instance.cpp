// The instance interface of the runtime.  Operations whose steps come with
// later parts of the program (block set-up, input file, integration) report
// them as not available yet and fail.
#include "simrun/context/instance.h"

#include "simrun/context/input_record.h"
#include "simrun/driver/driver.h"
#include "simrun/driver/pending.h"
#include "simrun/messages/message_catalogue.h"

namespace {

const char* const kNoLibraries[] = {nullptr};

// Makes an instance current for the scope of one operation.
class CurrentInstance {
 public:
  // Like the runtime's other entry points, the scope ends with no current context rather than the
  // previous one. Operations that open a scope must therefore finish before the caller opens its
  // own.
  explicit CurrentInstance(RuntimeInstance* instance) { setCurrentContext(&instance->context); }
  ~CurrentInstance() { clearCurrentContext(); }
  CurrentInstance(const CurrentInstance&) = delete;
  CurrentInstance& operator=(const CurrentInstance&) = delete;
};

}  // namespace

// Builds the instance step by step inside a scope and returns it only when the block set-up
// succeeds; otherwise everything acquired is given back and the result is null. The caller owns
// the returned instance and ends it with freeInstance.
RuntimeInstance* createInstance(const HostSettings* settings, const char* logFile,
                                const char* resultFile, const char* programName,
                                FILE* messageStream, FILE* errorStream, MessageHook hook,
                                int32_t runControlFlag) {
  auto* instance = new RuntimeInstance;
  {
    CurrentInstance scope(instance);
    // Has to come before any field is set, because it replaces the whole current record with
    // defaults.
    initRuntimeState();
    RuntimeContext& c = instance->context;
    c.externalLibraries = kNoLibraries;
    // A shallow copy: the model name and the hooks in the settings stay the host's and must
    // outlive the instance.
    if (settings != nullptr) c.host = *settings;
    instance->resultFile = resultFile != nullptr ? resultFile : "";
    c.messageHook = hook;
    openLog(programName != nullptr ? programName : "????", logFile);
    // With a program name the streams remain the defaults, stdout and stderr, and output is
    // prefixed. Without one the host's streams are taken over as given.
    if (programName != nullptr) {
      c.prefixOutput = 1;
    } else {
      c.messageStream = messageStream;
      c.errorStream = errorStream;
    }
    c.runControlFlag = runControlFlag;
    if (programName != nullptr) printMessageF(msgPlain, "%s started\n", baseName(programName));
    // The list holds nothing but its terminating null here, so no handle list is created.
    loadExternalLibraries(c.externalLibraries, &c.libraryHandles, 1);
    if (notAvailableYet("The block set-up") == 0) {
      contextToInputRecord(&c.input);
      return instance;
    }
    // Both calls work on the current context, so they must run before the scope closes; the delete
    // follows only after it, so that the active pointer never refers to a deleted record.
    closeLog(0);
    freeRuntimeResources();
  }
  delete instance;
  return nullptr;
}

int32_t loadInputFile(RuntimeInstance* instance, const char* file) {
  if (instance == nullptr) return 0;
  CurrentInstance scope(instance);
  printMessageF(msgPlain, "... \"%s\" loading (mevrun input file)\n", file != nullptr ? file : "");
  return notAvailableYet("The input file reader") != 0 ? 0 : 1;
}

int32_t startInstance(RuntimeInstance* instance) {
  if (instance == nullptr) return 0;
  if (instance->started != 0) return 1;
  CurrentInstance scope(instance);
  return notAvailableYet("The simulation start") != 0 ? 0 : 1;
}

int32_t simulateFor(RuntimeInstance* instance, double dt) {
  if (instance == nullptr) return 0;
  // Before the start the instance time is StartTime, so a StartTime of 2 and a dt of 0.5 ask for
  // 2.5.
  return simulateUntil(instance, getInstanceTime(instance) + dt);
}

int32_t simulateUntil(RuntimeInstance* instance, double) {
  // startInstance opens and closes its own scope. Making the instance current before this call
  // would leave the rest of the function working on the default context.
  if (instance == nullptr || startInstance(instance) == 0) return 0;
  CurrentInstance scope(instance);
  // Success is 2 here, not 1 as in the other operations; callers should test for non-zero.
  return notAvailableYet("The integration loop") != 0 ? 0 : 2;
}

int32_t linearizeInstance(RuntimeInstance* instance) {
  if (instance == nullptr || startInstance(instance) == 0) return 0;
  CurrentInstance scope(instance);
  return notAvailableYet("The linearization") != 0 ? 0 : 1;
}

int32_t writeInputFile(RuntimeInstance* instance, const char* file, int32_t) {
  if (instance == nullptr) return 0;
  CurrentInstance scope(instance);
  printMessageF(msgPlain, "... \"%s\" creating (mevrun input file).\n", file != nullptr ? file : "");
  return notAvailableYet("The input file writer") != 0 ? 0 : 1;
}

// Ends the run, then releases what the context owns, then deletes the instance. The inner block
// makes sure the context is no longer current when its memory goes.
void freeInstance(RuntimeInstance* instance, const char* finalStatesFile, int32_t binary) {
  if (instance == nullptr) return;
  {
    CurrentInstance scope(instance);
    RuntimeContext& c = instance->context;
    // Name and format are set before terminateRun so that they are already in the context when it
    // runs.
    c.finalStatesFile = finalStatesFile != nullptr ? finalStatesFile : "";
    c.finalStatesBinary = binary;
    terminateRun(1, c.input, actSimulate, 0, nullptr);
    freeRuntimeResources();
  }
  delete instance;
}

// Sets the kind of each start-value row from its category and the two switches, and has an effect
// only before the start. With first = 1 and second = 0, states get 0 and outputs 1; with both set,
// states and outputs get 3. The rows may be the registry's own table (ownsTables 0), in which case
// the marks are written there.
void markStartValues(RuntimeInstance* instance, int32_t first, int32_t second) {
  if (instance == nullptr || instance->started != 0) return;
  InputRecord& r = instance->context.input;
  if (r.rows == nullptr) return;
  for (int32_t i = 0; i < r.nRows; ++i) {
    StartValueRow& row = r.rows[i];
    switch (row.category) {
      case svParameter:
      case svString: row.kind = 0; break;
      case svState: row.kind = second != 0 ? 3 : 0; break;
      case svInput: row.kind = 1; break;
      default: row.kind = first != 0 && second != 0 ? 3 : 1; break;
    }
  }
}

void printForInstance(RuntimeInstance* instance, int32_t level, const char* text) {
  if (instance == nullptr) return;
  CurrentInstance scope(instance);
  printMessage(level, text);
}

// These accessors copy whole blocks of the input record, not the context's working values; a
// change reaches the latter only when the record is copied into the context. Unlike the operations
// above they do not test for null, so both pointers must be valid.
void getExperiment(const RuntimeInstance* i, ExperimentBlock* out) { *out = i->context.input.experiment; }
void setExperiment(RuntimeInstance* i, const ExperimentBlock* in) { i->context.input.experiment = *in; }
void getMethod(const RuntimeInstance* i, MethodBlock* out) { *out = i->context.input.method; }
void setMethod(RuntimeInstance* i, const MethodBlock* in) { i->context.input.method = *in; }
void getSettings(const RuntimeInstance* i, SettingsBlock* out) { *out = i->context.input.settings; }
void setSettings(RuntimeInstance* i, const SettingsBlock* in) { i->context.input.settings = *in; }

int32_t getHostWord(const RuntimeInstance* i, int32_t which) {
  // Words count from 1, so which = 2 is hostWords[1]; any other number reads as 0 and is ignored
  // when set.
  return which >= 1 && which <= 2 ? i->hostWords[which - 1] : 0;
}

void setHostWord(RuntimeInstance* i, int32_t which, int32_t value) {
  if (which >= 1 && which <= 2) i->hostWords[which - 1] = value;
}

double getInstanceTime(const RuntimeInstance* i) {
  return i->started != 0 ? i->context.currentTime : i->context.input.experiment.StartTime;
}
