// The driver of mevrun: it clears the run-time context, installs the signal
// handlers, parses the options, opens the log, decides the file names, sets
// up the block, reads the input file and runs exactly one action.  Every way
// out passes through terminateRun, which writes the status files and runs
// the command of -c.
#include "simrun/driver/driver.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "simrun/block/block_interface.h"
#include "simrun/block/block_state.h"
#include "simrun/control/interrupts.h"
#include "simrun/control/run_control.h"
#include "simrun/inputfile/input_file.h"
#include "simrun/inputfile/input_record.h"
#include "simrun/integration/block_setup.h"
#include "simrun/integration/initial_values.h"
#include "simrun/integration/input_signals.h"
#include "simrun/integration/integration_loop.h"
#include "simrun/integration/integrator_catalogue.h"
#include "simrun/integration/result_file.h"
#include "simrun/integration/settings_checks.h"
#include "simrun/integrator_services.h"
#include "simrun/linearize/linearize.h"
#include "simrun/messages/message_catalogue.h"
#include "simrun/model_routines.h"
#include "simrun/multisim/multi_simulation.h"
#include "simrun/registry/variable_registry.h"
#include "simrun/storage/typed_storage.h"

namespace {

// The model's built-in list of external libraries: none in this program.
const char* const kBuiltInLibraries[] = {nullptr};

// State of one driver call that terminateRun needs besides its arguments.
struct RunFlags {
    // Set in runOneAction once the initial values are computed. terminateRun reads it to decide
    // whether a successful end still owes the model its final call.
    bool modelStarted = false; // the model's start request succeeded
    // Stays false when blockSetup fails, which keeps terminateRun from closing the block or
    // releasing its vectors.
    bool blockSetUp = false;   // the block was set up and may be closed
};
// File-wide state shared by simulatorDriver, runOneAction, closeBlock and terminateRun. It is
// reset at the start of a driver call and again in terminateRun, so one call's flags do not leak
// into the next.
RunFlags runFlags;

// The error message of an option error code, with the base name.
void printOptionError(const DriverOptions& o, const char* base)
{
    // Also reached without an error when -e or -h was given; the default branch then prints
    // nothing.
    switch (o.error) {
    case oeMissingD:
        printMessageF(msgError, "%s: argument for option -d is missing.\n", base);
        break;
    case oeMissingC:
        printMessageF(msgError, "%s: argument for option -c is missing.\n", base);
        break;
    case oeMissingU:
        printMessageF(msgError, "%s: argument for option -u is missing.\n", base);
        break;
    case oeMissingW:
        printMessageF(msgError, "%s: argument for option -w is missing.\n", base);
        break;
    case oeIllegal:
        printMessageF(msgError, "%s: illegal option \"%c\".\n", base, o.lastLetter);
        break;
    case oeSeveralActions:
        printMessage(msgError, "only ONE of the action options \"ehilst\" is allowed.\n");
        break;
    default:
        break; // -f without a value prints nothing
    }
}

// Runs the command of -c with the platform's command interpreter.
void runCommand(const char* command)
{
    // Flush all output streams before the fork, so that text the parent has buffered appears ahead
    // of whatever the command prints.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // execl returns only when it fails. The child then leaves through _exit, which runs no
        // atexit handlers and does not flush the stdio buffers it inherited from the parent; 127
        // is the shell's usual status for a command that could not be run.
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        // A signal can interrupt waitpid before the child has ended, so EINTR means wait again.
        // The child's exit status is collected but not used: a failing command does not change the
        // result of the run.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void removeUnless(const char* file, const std::string& input)
{
    // The names are compared as text, so the input is spared only when it is spelled exactly like
    // the file to remove.
    if (input != file)
        std::remove(file);
}

// Closes the block (the code is not used by the block) when it was set up.
void closeBlock(int32_t code)
{
    // Reached from both branches of terminateRun, also after failures that came before the block
    // set-up; without the flag those would close a block that does not exist.
    if (!runFlags.blockSetUp)
        return;
    int32_t id = 1, ierr = 0;
    blockClose(&id, &code, &ierr);
}

// Writes the record as an input file, old format when -o was given.
int32_t writeInput(const char* file, int32_t binary, const InputRecord& record, const char* text)
{
    // The format comes from the context and not from an argument, so -o also applies to the verify
    // file and the final states file. A nonzero result means failure, and the callers then print
    // globalMessageBuffer.
    return getRuntimeContext()->oldInputFormat != 0 ? inputFileWriteOld(file, binary, &record, text)
                                                    : inputFileWrite(file, binary, &record, text);
}

} // namespace

const char* const kExamplesText =
    "  Examples for using mevrun:\n"
    "\n"
    "    mevrun -i                     -- generate mevrun input file qxin.txt\n"
    "    mevrun -ib qxin.mat           -- generate mevrun input file qxin.mat\n"
    "                                   -- in Matlab binary format\n"
    "    mevrun -s                     -- simulate (read from qxin.txt and\n"
    "                                   -- write on qxres.mat or qxres.txt)\n"
    "    mevrun -tn qxin.txt qxin2.txt -- perform initial value calculation\n"
    "                                   -- (read from qxin.txt, write to qxin2.txt)\n"
    "    mevrun -s  qxin2.txt res.mat  -- perform simulation\n"
    "                                   -- (read from qxin2.txt, write to res.mat)\n"
    "    mevrun -s -u u.mat            -- perform simulation using input signals\n"
    "                                   -- from u.mat\n";

std::string usageText(const char* programName)
{
    std::string s = "  Usage: ";
    s += programName != nullptr ? programName : "";
    s += " [-ehilst] [-bdfoprvc] [file_in [file_out]]\n"
         "         simulate, trim, linearize a model with mevrun\n"
         "  Use at most ONE of the ACTION options (default: -s)\n"
         "    -e       list command examples\n"
         "    -h       list this command summary\n"
         "    -i       generate Mevrun input file\n"
         "    -l       linearize at initial value\n"
         "    -s       simulate\n"
         "    -t       trim (= implicit for -l,-s; initial value calculation)\n"
         "    -m       multi-simulation\n"
         "    -M       multi-simulation and stdout redirected to nul\n"
         "  Use any of the additional options\n"
         "    -1 file  set default input file for multi-simulation (default multIn.csv) #5 means "
         "file-descriptor 5\n"
         "    -2 file  set default output header file for multi-simulation (default "
         "multOutHeader.csv)\n"
         "    -3 file  set default output file for multi-simulation (default multOut.csv)\n"
         "    -b       generate file in binary format (only for -i, -t)\n"
         "    -c cmd   execute command cmd after simulation end\n"
         "    -d file  use input defaults from \"file\"\n"
         "    -f file  store final states on \"file\" (default: \"qxfinal.txt\"; no log for "
         "file=\"nolog\" only for -s)\n"
         "    -n       if -t successful, use default weights in output file (only for -t)\n"
         "    -o       generate input file in old format (only for -i)\n"
         "    -p       precede output lines by program name (useful for multi-processes)\n"
         "    -r       generate Mevrun input file using timer defaults (only for -i)\n"
         "    -u file  read input signals from \"file\" (default: \"qxu.txt\")\n"
         "    -v       verify input (store complete input in \"qxinver.txt\")\n"
         "    -w file  write log output (default: \"qxlog.txt\"; no log for file=\"nolog\")\n";
    return s;
}

namespace {

// An option letter: an action, a flag, or a value taken from the next
// argument (which ends the letter cluster).
enum class OptionKind : uint8_t { action, flag, value };

// One row of the option table. The pointers to members name the DriverOptions field a letter
// fills, so parseDriverOptions needs no code per letter: a new option is a new row here, plus its
// line in usageText.
struct OptionLetter {
    char letter;
    OptionKind kind;
    int32_t action;                    // of an action letter
    std::string DriverOptions::*value; // of a value letter
    int32_t missing;                   // the error of a value letter without its argument
    // Set to 1: by an action or flag letter when seen, by a value letter when
    // it took its value; null for none.
    int32_t DriverOptions::*sets;
    int32_t DriverOptions::*alsoSets;
};

using O = DriverOptions;
// -m and -M are simulations with extra flags, so later code that tests for actSimulate covers them
// too. The -1 in flag and value rows is a filler, since the parser reads the action only from
// action rows.
const OptionLetter kOptionLetters[] = {
    {'e', OptionKind::action, actExamples, nullptr, oeNone, nullptr, nullptr},
    {'h', OptionKind::action, actUsage, nullptr, oeNone, nullptr, nullptr},
    {'i', OptionKind::action, actWriteInput, nullptr, oeNone, nullptr, nullptr},
    {'l', OptionKind::action, actLinearize, nullptr, oeNone, nullptr, nullptr},
    {'t', OptionKind::action, actTrim, nullptr, oeNone, nullptr, nullptr},
    {'s', OptionKind::action, actSimulate, nullptr, oeNone, nullptr, nullptr},
    {'m', OptionKind::action, actSimulate, nullptr, oeNone, &O::multi, nullptr},
    {'M', OptionKind::action, actSimulate, nullptr, oeNone, &O::multi, &O::quiet},
    {'b', OptionKind::flag, -1, nullptr, oeNone, &O::binary, nullptr},
    {'n', OptionKind::flag, -1, nullptr, oeNone, &O::defaultWeights, nullptr},
    {'o', OptionKind::flag, -1, nullptr, oeNone, &O::oldFormat, nullptr},
    {'p', OptionKind::flag, -1, nullptr, oeNone, &O::prefix, nullptr},
    {'r', OptionKind::flag, -1, nullptr, oeNone, &O::timerDefaults, nullptr},
    {'v', OptionKind::flag, -1, nullptr, oeNone, &O::verify, nullptr},
    {'1', OptionKind::value, -1, &O::multiIn, oeMissingD, nullptr, nullptr},
    {'2', OptionKind::value, -1, &O::multiHeader, oeMissingD, nullptr, nullptr},
    {'3', OptionKind::value, -1, &O::multiOut, oeMissingD, nullptr, nullptr},
    {'c', OptionKind::value, -1, &O::command, oeMissingC, &O::commandFlag, nullptr},
    {'d', OptionKind::value, -1, &O::defaultInput, oeMissingD, &O::defaultInputFlag, nullptr},
    {'f', OptionKind::value, -1, &O::finalStates, oeMissingF, &O::finalStatesGiven, nullptr},
    {'u', OptionKind::value, -1, &O::inputSignals, oeMissingU, &O::inputSignalsGiven, nullptr},
    {'w', OptionKind::value, -1, &O::logFile, oeMissingW, nullptr, nullptr},
};

const OptionLetter* optionLetter(char letter)
{
    // The comparison is case-sensitive, which is what keeps m and M apart. A letter without a row
    // gives null, and the parser turns that into oeIllegal.
    for (const OptionLetter& row : kOptionLetters)
        if (row.letter == letter)
            return &row;
    return nullptr;
}

void setFlags(DriverOptions& o, const OptionLetter& row)
{
    // Either pointer may be null, as in the row of -w, which only stores its value.
    if (row.sets != nullptr)
        o.*row.sets = 1;
    if (row.alsoSets != nullptr)
        o.*row.alsoSets = 1;
}

} // namespace

// Reads clusters of letters up to the first argument without a leading dash and takes the rest as
// file names. For "-tn qxin.txt qxin2.txt" the action becomes actTrim, defaultWeights becomes 1
// and files holds the two names. Errors do not stop the scan; they are left in o.error for the
// caller to report.
DriverOptions parseDriverOptions(int argc, char** argv)
{
    DriverOptions o;
    int i = 1;
    for (; i < argc; ++i) {
        const char* arg = argv[i];
        // The first argument without a dash ends the options for good: a later "-v" would be
        // stored as a file name. A lone "-" counts as an option argument with no letters and is
        // passed over.
        if (arg == nullptr || arg[0] != '-')
            break;
        for (const char* p = arg + 1; *p != '\0'; ++p) {
            const char letter = *p;
            o.lastLetter = letter;
            const OptionLetter* row = optionLetter(letter);
            if (row == nullptr) {
                o.error = oeIllegal;
                continue;
            }
            if (row->kind == OptionKind::action) {
                // Letters are counted, not distinct actions, so "-ss" also ends in
                // oeSeveralActions.
                ++o.actionLetters;
                o.action = row->action;
                if (row->action == actExamples || row->action == actUsage)
                    o.helpAction = row->action;
                setFlags(o, *row);
                continue;
            }
            if (row->kind == OptionKind::flag) {
                setFlags(o, *row);
                continue;
            }
            // The value must be a separate argument, as in "-u u.mat". When none follows, the
            // error is noted and the remaining letters of the cluster are still read.
            if (i + 1 >= argc || argv[i + 1] == nullptr) {
                o.error = row->missing;
                continue;
            }
            // The next argument is taken whole, even if it starts with a dash, and i moves past it
            // so that it is not read again as an option. The break drops the letters left in the
            // cluster: in "-uv u.mat" the v has no effect.
            o.*row->value = argv[++i];
            setFlags(o, *row);
            break;
        }
    }
    for (; i < argc; ++i)
        o.files.emplace_back(argv[i] != nullptr ? argv[i] : "");
    // This replaces an error found earlier in the scan, so several actions are reported in
    // preference to an illegal letter or a missing value.
    if (o.actionLetters > 1)
        o.error = oeSeveralActions;
    // A help letter wins over the other actions whatever their order: "-h -s" keeps actUsage
    // together with the error oeSeveralActions. A negative helpAction means that neither -e nor -h
    // was seen.
    if (o.helpAction >= 0)
        o.action = o.helpAction;
    return o;
}

namespace {

// The terminal section at the final point: outputs, and for a simulation the
// final model call, one more output point and its result row.
void callTerminalSection(int32_t success, int32_t action)
{
    // Called from terminateRun for a run that ends with a final states file, and from the
    // multi-simulation loop after each row that ran through.
    RuntimeContext& c = *getRuntimeContext();
    if (action != actSimulate)
        return;
    printMessage(msgPlain, "Calling terminal section\n");
    // A failed run skips the final model call but still gets its last output point. The result row
    // is written only if outputPoint leaves result at 0.
    if (success == 1)
        finalModelCall(nullptr);
    int32_t result = 0, status = 0;
    outputPoint(1, &result, &status);
    if (result == 0)
        resultFileWriteRow();
    (void)c;
}

// The model's inputs from the input-signal file; a positive result fails the run.
int32_t setUpInputSignals(InputRecord* record, const DriverOptions& o, int32_t print, int32_t* indexFlag)
{
    RuntimeContext& c = *getRuntimeContext();
    *indexFlag = 0;
    if (record == nullptr || record->rows == nullptr)
        return 1;
    // A model without inputs is done here: the signal file is not read and *indexFlag stays 0.
    const int32_t n = registryInputCount();
    if (n <= 0)
        return 0;
    // The reader wants an array of plain char pointers, so the registry's names are passed through
    // a const_cast. The array lives only as long as this function.
    std::vector<char*> names(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        names[i] = const_cast<char*>(registrySlotName(rsInput, i));
    int32_t status = 0;
    const int32_t read = readInputSignals(o.inputSignalsGiven != 0 ? o.inputSignals.c_str() : nullptr,
                                          c.currentTime, &status, print, indexFlag, names.data(), n);
    // A nonzero result is handed back as it is. The callers fail only on a positive one; after a
    // negative one the run goes on with the record's input values left as they were.
    if (read != 0)
        return read;
    // 1e37 stands for no discontinuity. If inputNextDiscontinuity leaves it alone, the test
    // against 1e36 below fails and no message appears. With the current time at 0, a next point of
    // 0 or -1 is an error, while 0.5 is accepted.
    double next = 1e37;
    int32_t order = c.method.evu == 1 ? c.method.evuord : -1;
    inputNextDiscontinuity(&next, &order);
    if (next < 1e36 && next <= c.currentTime) {
        printMessageF(msgError,
                      "Next discontinuous point (=%e) of input signals before\ncurrent time instant "
                      "=%e\n",
                      next, c.currentTime);
        return 1;
    }
    // The inputs at the current time go into the work area at uIndex and from there into the
    // record, so that files written from the record show the values the signals give.
    evaluateInputs(c.currentTime, workDoubles(c.uIndex));
    const double* u = workDoubles(c.uIndex);
    int32_t k = 0;
    // The k-th svInput row receives u[k], which relies on the record listing its inputs in the
    // order of the registry. The test k < n guards the end of u should the record hold more input
    // rows.
    for (int32_t i = 0; i < record->nRows && k < n; ++i)
        if (record->rows[i].category == svInput)
            record->rows[i].value = u[k++];
    return 0;
}

// The shared-memory description file "qxshare.txt", when lshare is 1: the
// parameter counts, the number of result variables (states, inputs and
// outputs), the memory key, the parameter names and values and the result
// names.  0, or 1 after its message.
int32_t writeShareDescription()
{
    // With lshare other than 1 this does nothing and reports success, so runOneAction may call it
    // for grid 5 as well.
    const RuntimeContext& c = *getRuntimeContext();
    if (c.settings.lshare != 1)
        return 0;
    // The registry hands over two arrays that this function must release with delete[]. The names
    // they point to are not freed here.
    int32_t np = 0, nres = 0;
    const char** parameterNames = registryParameterNames(&np);
    const char** resultNames = registrySignalNames(&nres);
    const int32_t ndp = c.nDoubleParams, nip = c.nIntParams, nlp = c.nLogicalParams;
    // Sized by the parameter counts of the context and filled with empty strings, so the writer
    // finds a valid name for each value even if the registry knows fewer parameters.
    std::vector<const char*> names(static_cast<size_t>(ndp + nip + nlp), "");
    for (int32_t i = 0; i < np && i < ndp + nip + nlp; ++i)
        names[static_cast<size_t>(i)] = parameterNames[i];
    // Doubles, integers and logicals follow one another, all stored as double, in the order the
    // counts are passed. With 3, 2 and 1 of them there are 6 values, and index 3 is the first
    // integer. A parameter beyond its block area is written as 0, which keeps the length equal to
    // that of names.
    std::vector<double> values;
    const BlockState& b = blockState();
    for (int32_t i = 0; i < ndp; ++i)
        values.push_back(i < b.areaLength[baDP] ? blockDoubles(baDP)[i] : 0.0);
    for (int32_t i = 0; i < nip; ++i)
        values.push_back(i < b.areaLength[baIP] ? blockIntegers(baIP)[i] : 0.0);
    for (int32_t i = 0; i < nlp; ++i)
        values.push_back(i < b.areaLength[baLP] ? blockIntegers(baLP)[i] : 0.0);
    printMessageF(msgPlain, "... \"%s\" creating (shared memory info-file)\n", "qxshare.txt");
    const int32_t written = shareFileWrite("qxshare.txt", ndp, nip, nlp, nres, c.method.memkey, names.data(),
                                           resultNames, values.data(), "Generated by Mevrun");
    // Freed only after the write, because shareFileWrite still reads resultNames.
    delete[] parameterNames;
    delete[] resultNames;
    return written;
}

// Steps 17 and 18 for one run: the record into the context, the checks, the
// initial values and the action (trim, linearise or simulate).  The run
// result (1 done, 2 failed but a multi-simulation may go on, 4 the loop's
// internal error), or -1 when the run fails outright.
int32_t runOneAction(InputRecord& record, const DriverOptions& o, const std::string& output,
                     MultiSimRecord* ms, int32_t* resultCounter)
{
    RuntimeContext& c = *getRuntimeContext();
    const bool multi = ms != nullptr;
    // Comes first because the steps below take the time, the method and the settings from the
    // context, not from the record.
    inputRecordToContext(&record);
    int32_t checkStatus = 0;
    int32_t indexFlag = 0;
    if (setUpInputSignals(&record, o, 1, &indexFlag) > 0)
        return -1;
    // A nonzero status fails the run outright, even for a row of a multi-simulation.
    checkSettings(&checkStatus);
    if (checkStatus != 0)
        return -1;
    // Written after the input signals and the checks but before the initial value calculation, so
    // it shows what the calculation starts from. It is a text file whatever -b says, and in a
    // multi-simulation each row overwrites it.
    if (o.verify != 0) {
        printMessageF(msgPlain, "... \"%s\" creating (mevrun verify input file)\n", "qxinver.txt");
        if (writeInput("qxinver.txt", 0, record, "Generated by Mevrun") != 0) {
            printMessage(msgError, globalMessageBuffer);
            return -1;
        }
    }
    // A positive status is a failure, which a multi-simulation survives only when ms->terminal is
    // set. A status of -1 does not stop the action: a trim still writes its file and then returns
    // 2, while a linearization or simulation carries on.
    const int32_t initialStatus = computeInitialValues(&record, o.defaultWeights);
    if (initialStatus > 0)
        return multi && ms->terminal ? 2 : -1;
    runFlags.modelStarted = true;
    if (o.action == actTrim) {
        // The trim takes its format from -b; the linear system and the simulation result below go
        // by the lform setting.
        const std::string out = !output.empty() ? output : o.binary != 0 ? "qxres.mat" : "qxres.txt";
        printMessageF(msgPlain, "... \"%s\" creating (initial value result file)\n", out.c_str());
        if (inputFileWrite(out.c_str(), o.binary, &record,
                           "Generated by initial value calculation of Mevrun") != 0) {
            printMessage(msgError, globalMessageBuffer);
            return -1;
        }
        return initialStatus == -1 ? 2 : 1;
    }
    const bool binary = c.settings.lform != 0;
    if (o.action == actLinearize || (multi && ms->linearize)) {
        // A multi-simulation ignores the output name and numbers its files by the row:
        // linearizeNumber 3 with lform set gives "qxlin3.mat".
        const std::string out =
            multi             ? "qxlin" + std::to_string(ms->linearizeNumber) + (binary ? ".mat" : ".txt")
            : !output.empty() ? output
            : binary          ? "qxlin.mat"
                              : "qxlin.txt";
        LinearResult linear;
        if (linearize(&record, &linear) != 0)
            return -1;
        printMessageF(msgPlain, "... \"%s\" creating (result of linearization)\n", out.c_str());
        const int32_t written =
            writeLinearSystem(out.c_str(), binary ? 1 : 0, linear.nx, linear.nu, linear.ny,
                              linear.names.data(), linear.matrix.data(), "Generated by Mevrun");
        // Released before the write result is tested, so that the failure path does not leak the
        // matrices.
        linearResultFree(&linear);
        if (written != 0) {
            printMessage(msgError, globalMessageBuffer);
            return -1;
        }
        // Makes terminateRun take its first branch, which makes no final model call for a single
        // linearization.
        c.endStatus = 1;
        return 1;
    }
    std::string out = !output.empty() ? output : binary ? "qxres.mat" : "qxres.txt";
    // In a multi-simulation the counter is raised before use, so the first stored result is
    // "qxres1" and a given output name is replaced. The counter belongs to the caller and runs on
    // across rows. With lres other than 1 the name serves only for the message and for
    // resultFileOpen, which is called either way.
    if (c.settings.lres == 1) {
        if (multi)
            out = "qxres" + std::to_string(++*resultCounter) + (binary ? ".mat" : ".txt");
        printMessageF(msgPlain, "... \"%s\" creating (simulation result file)\n", out.c_str());
    } else {
        printMessageF(msgPlain, "results will NOT be written to file \"%s\", because \"lres=0\".\n",
                      out.c_str());
    }
    if (resultFileOpen(out.c_str(), indexFlag) != 0)
        return -1;
    // The description is written before the real-time start, so a failure to write it ends the run
    // before real time begins.
    if ((c.settings.lshare == 1 || c.method.grid == 5) && writeShareDescription() != 0)
        return -1;
    if (c.method.grid == 5 && realTimeStart() != 0)
        return -1;
    int32_t gridStatus = 0;
    // A failure here returns 2 like a failed integration, so a multi-simulation may go on to its
    // next row.
    prepareIntegration(&gridStatus);
    if (gridStatus != 0)
        return 2;
    if (multi)
        resultFileMarkRun();
    else
        printRunBanner(0);
    // Set only after the preparation has succeeded. terminateRun takes it as the sign that there
    // are final states to store or integrator work to release.
    c.runStarted = 1;
    int32_t loopResult = 0;
    // aaqxbs leaves loopResult at 0 as long as the run continues. A row is written after every
    // call, the last one included, and a failed write turns the result into 2 whatever aaqxbs
    // returned.
    while (loopResult == 0) {
        aaqxbs(&loopResult);
        if (resultFileWriteRow() != 0)
            loopResult = 2;
        // The signal handlers only set flags, so this call in each pass is where a pending signal
        // takes effect during the integration.
        serveFatalSignal();
    }
    if (!multi)
        printRunBanner(loopResult);
    return loopResult;
}

} // namespace

// The single way out of a driver call. The record comes by value and what it holds is released
// here, so a caller must not use its own record afterwards; the callers in this file return at
// once. The order is: final model work, block and result file closed, storage released, log
// closed, status files written, command run.
void terminateRun(int32_t success, InputRecord record, int32_t action, int32_t commandFlag,
                  const char* command)
{
    RuntimeContext& c = *getRuntimeContext();
    // A nonzero endStatus means the end was already reached elsewhere, as after a linearization;
    // only in that case are final states written.
    if (c.endStatus != 0) {
        if (c.runStarted != 0 && !c.finalStatesFile.empty()) {
            callTerminalSection(success, action);
            if (success == 0 && c.endStatus != 0)
                freeIntegratorWork();
            // The final values overwrite those in the record, so the final states file is itself
            // an input file from which a later run can start.
            finalValuesToInputRecord(&record);
            printMessageF(msgPlain, "... \"%s\" creating (final states)\n", c.finalStatesFile.c_str());
            if (writeInput(c.finalStatesFile.c_str(), c.finalStatesBinary, record,
                           "Final state generated by Mevrun") != 0)
                printMessage(msgError, globalMessageBuffer);
        } else if (c.runStarted != 0) {
            freeIntegratorWork();
        }
        // A trim or linearization started by its own action opens no result file, so there is
        // nothing to close here.
        if (action == actSimulate)
            resultFileClose();
        closeBlock(3);
    } else {
        // The result of the final model call replaces success, so a run that went well until now
        // can still be reported as failed.
        if (success == 1 && runFlags.modelStarted)
            success = finalModelCall(nullptr);
        resultFileClose();
        closeBlock(0);
    }
    // May be the second call on this path, since the branch above can already have released the
    // work; freeIntegratorWork has to stand being called again.
    freeIntegratorWork();
    freeInputSignals();

    // Every action releases the block's vectors, the registry and the grid
    // points the input file brought.
    if (runFlags.blockSetUp)
        freeBlockVectors();
    registryFreeInitialTables();
    callTableFreeAll();
    freeInputRecord(&record);
    // Must follow closeBlock and freeBlockVectors, which both depend on blockSetUp.
    runFlags = RunFlags{};
    // The log is closed before the outcome appears, so a host that reacts to "success." or
    // "failure." finds the log finished.
    closeLog(0);
    // Only a success of exactly 1 counts; any other value from the final model call is written as
    // a failure.
    writeFinalStatus(success == 1 ? 1 : 0);
    // Comes last so that the command can read the status files and results. runCommand waits for
    // it, so the program does not end before the command does.
    if (commandFlag != 0 && command != nullptr)
        runCommand(command);
}

// Returns 0 after a completed action or a help text, 2 after a failure, and 1 when the run result
// is neither 1 nor 2, such as the integration loop's 4.
int simulatorDriver(int argc, char** argv)
{
    // 1. Defaults and a clean context; the integrators reach the runtime
    // through its table of services.
    initRuntimeState();
    installRuntimeIntegratorServices();
    runFlags = RunFlags{};
    RuntimeContext& c = *getRuntimeContext();
    c.externalLibraries = kBuiltInLibraries;
    c.endStatus = 0;
    c.blockNumber = 1;
    c.oldInputFormat = 0;
    c.runStarted = 0;
    InputRecord record;

    // 2. Program name and its base name.
    const char* program = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "mevrun";
    const std::string base = baseName(program);

    // 3. No outcome of an earlier run stands while this one works; signal
    // handlers that only set flags.
    removeOutcomeFiles();
    c.consoleInterrupts = 1;
    // The hooks go in before the handlers, so a signal that arrives right after the installation
    // already finds them.
    setRunInterruptHooks(RunInterruptHooks{printRunBanner, closeRunAtSignal});
    installSignalHandlers();

    // 4-5. Options.
    DriverOptions o = parseDriverOptions(argc, argv);
    // Points into the string held by o, which outlives each use because o lives to the end of this
    // function.
    const char* command = o.commandFlag != 0 ? o.command.c_str() : nullptr;
    // "nolog" becomes an empty name, which terminateRun reads as a request for no final states
    // file.
    if (o.finalStatesGiven != 0)
        c.finalStatesFile = o.finalStates == "nolog" ? "" : o.finalStates;
    c.oldInputFormat = o.oldFormat;

    // Captures by reference, so the record is passed on as it stands at the moment of failure. The
    // value 2 is the exit code of a failed run.
    auto fail = [&]() {
        terminateRun(0, record, o.action, o.commandFlag, command);
        return 2;
    };

    // 6. Option errors, usage and examples.
    if (o.error != oeNone || o.action == actExamples || o.action == actUsage) {
        // The log is opened on this path as well, so that the error message and the help text can
        // reach it.
        openLog(program, o.logFile.c_str());
        printMessageF(msgPlain, "%s started\n", base.c_str());
        printOptionError(o, base.c_str());
        printMessage(msgPlain, o.action == actExamples ? kExamplesText : usageText(program).c_str());
        // A help request ends as a success even if an option error was printed with it: "-h -s"
        // shows the error and the usage and returns 0.
        if (o.action == actExamples || o.action == actUsage) {
            terminateRun(1, record, o.action, o.commandFlag, command);
            return 0;
        }
        return fail();
    }

    // 7-8. Log and prefix.
    openLog(program, o.logFile.c_str());
    printMessageF(msgPlain, "%s started\n", base.c_str());
    if (o.prefix != 0)
        setOutputPrefix();

    // 9. File names.
    if (o.files.size() > 2) {
        printMessageF(msgPlain, "%s: more than two file names given\n\n", base.c_str());
        printMessage(msgPlain, usageText(program).c_str());
        return fail();
    }
    // For -i this is the name of the file to write, for the other actions the file to read.
    const std::string input = o.files.empty() ? "qxin.txt" : o.files[0];
    std::string output = o.files.size() == 2 ? o.files[1] : "";

    // 10. Stale result files.
    if (o.action == actLinearize) {
        // Both formats are removed because the one to be written is not known until the input has
        // been read. The input is spared: "mevrun -s qxres.txt" keeps qxres.txt and deletes
        // qxres.mat.
        removeUnless("qxlin.txt", input);
        removeUnless("qxlin.mat", input);
    } else {
        removeUnless("qxres.txt", input);
        removeUnless("qxres.mat", input);
    }
    if (!output.empty() && output != input)
        std::remove(output.c_str());
    std::remove("qxshare.txt");
    serveFatalSignal();

    // 11. Block set-up.
    int32_t setupStatus = 0;
    blockSetup(1, "++++", &setupStatus, 4);
    if (setupStatus != 0) {
        // Without a block there are no states to store, so the name is cleared before terminateRun
        // sees it.
        c.finalStatesFile.clear();
        return fail();
    }
    runFlags.blockSetUp = true;

    // 12-13. Timer defaults; the record from the context.
    if (o.timerDefaults != 0) {
        // Put into the context before contextToInputRecord copies it, so that the record, and the
        // file -i writes, carry them. Grid 5 is the value that makes runOneAction start real time,
        // and lshare 1 enables "qxshare.txt".
        c.experiment.Increment = 0.1;
        c.experiment.nInterval = 0;
        c.experiment.Algorithm = 11;
        c.method.grid = 5;
        c.method.shared = 1;
        c.settings.lshare = 1;
    }
    contextToInputRecord(&record);

    // 14. Default input file.
    if (o.defaultInputFlag != 0) {
        // Read into the same record ahead of the input file, so what the input file sets lands on
        // top of these defaults. With -i no input file follows, and they go straight into the
        // generated one.
        printMessageF(msgPlain, "... \"%s\" loading (mevrun default input file)\n", o.defaultInput.c_str());
        if (amevrunRead(o.defaultInput.c_str(), &record) == nullptr) {
            printMessage(msgError, globalMessageBuffer);
            return fail();
        }
    }

    // 15. Write an input file.
    int32_t runResult = 0;
    if (o.action == actWriteInput) {
        // An index of 0 means the context has no state scales, and null is passed instead of an
        // address in the work area.
        inputRecordStateScales(&record, c.stateScalesIndex != 0 ? workDoubles(c.stateScalesIndex) : nullptr);
        int32_t indexFlag = 0;
        if (setUpInputSignals(&record, o, 0, &indexFlag) > 0)
            return fail();
        printMessageF(msgPlain,
                      c.oldInputFormat != 0
                          ? "... \"%s\" creating (mevrun input file of mevrun version 4.1).\n"
                          : "... \"%s\" creating (mevrun input file).\n",
                      input.c_str());
        if (writeInput(input.c_str(), o.binary, record, "Generated by Mevrun") != 0) {
            printMessage(msgError, globalMessageBuffer);
            return fail();
        }
        runResult = 1;
    } else {
        // 16. Read the input (once); in a multi-simulation, the next row.
        loadExternalLibraries(c.externalLibraries, &c.libraryHandles, 1);
        printMessageF(msgPlain, "... \"%s\" loading (mevrun input file)\n", input.c_str());
        if (amevrunRead(input.c_str(), &record) == nullptr) {
            printMessage(msgError, globalMessageBuffer);
            return fail();
        }
        const bool multi = o.multi != 0;
        if (multi) {
            c.multiSimulation = 1;
            // Only -M silences the output, and only from here on, so the start and loading
            // messages still appear on stdout.
            if (o.quiet != 0 && std::freopen("/dev/null", "w", stdout) == nullptr)
                return fail();
        }
        // Kept outside the loop together with the counter, because both carry over from one row to
        // the next.
        MultiSimRecord ms;
        int32_t resultCounter = 0;
        for (;;) {
            // Negative means the tables could not be used, 0 that no row is left, positive that a
            // row was read into the record. A single run takes the constant 1 and leaves the loop
            // after one pass.
            const int32_t row = multi ? multiSimReadRow(o.multiIn.c_str(), o.multiHeader.c_str(),
                                                        o.multiOut.c_str(), &record, &ms)
                                      : 1;
            if (row < 0) {
                // A table that cannot be opened fails the multi-simulation.
                multiSimClose(&ms);
                c.runStarted = 0;
                return fail();
            }
            if (row == 0) {
                multiSimClose(&ms);
                // The rows already had their terminal sections, so terminateRun must not treat the
                // last one as a run still to be finished.
                c.runStarted = 0;
                terminateRun(1, record, o.action, o.commandFlag, command);
                return 0;
            }
            // 17-18. Check, initial values and the action.
            const int32_t step = runOneAction(record, o, output, multi ? &ms : nullptr, &resultCounter);
            if (step < 0) {
                multiSimClose(&ms);
                return fail();
            }
            runResult = step;
            if (!multi)
                break;
            // 19. The end of one row of a multi-simulation.
            if (runResult == 2 && !ms.terminal) {
                // Without ms.terminal the first failed row ends the whole multi-simulation; with
                // it the row is recorded with 0 and the next one is read.
                multiSimClose(&ms);
                return fail();
            }
            serveFatalSignal();
            // Raised only while this row's end is handled and lowered again below, so that the
            // next row does not start with the end already marked.
            c.endStatus = 1;
            callTerminalSection(1, o.action);
            multiSimWriteRow(&ms, runResult != 2 ? 1 : 0);
            c.endStatus = 0;
            if (c.settings.lres == 1)
                resultFileClose();
            // teNextEvent counts from 1, hence the subtraction. Clearing the entry keeps an event
            // scheduled by this row from firing in the next; the two resets after it do the same
            // for the tables and the model's memory.
            getTimeEventRecord()[teNextEvent - 1] = 0;
            callTableReset();
            callResetModelMemory();
        }
    }

    // 19-20. End of the action.
    serveFatalSignal();
    if (runResult == 2)
        return fail();
    terminateRun(1, record, o.action, o.commandFlag, command);
    return runResult == 1 ? 0 : 1;
}

int simulatorMain(int argc, char** argv) { return simulatorDriver(argc, argv); }
