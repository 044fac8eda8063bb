// What the two sides of mevrun expect of each other, in one place.
//
// The runtime (simrun/) offers the model library (model/) its run-time
// context, message output, evaluation adapters, block options, model-callable
// matrix functions and the matrix-file library, and the "C"-locale conversions
// (simrun/locale/c_locale.h).  It implements the services the integrators
// call, which they see only through integrators/integrator_interface.h.
// The model side offers the runtime the model entry and its records, the
// support routines the runtime calls (the nonlinear solver among them) and the
// array runtime: the runtime declares them here and includes nothing of model/;
// a program links the model side after the runtime.
//
// Conventions: Fortran-style routines take every argument by reference, use
// 1-based arrays and 32-bit integers, and have C linkage; blank-padded texts
// come with an explicit length.  Some routines declared here are implemented
// by later parts of the program; their declarations are final.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "integrators/integrator_interface.h"
#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/matfile/amatrix.h"

// =========================================================================
// Run-time context and records
// =========================================================================

// The current RuntimeContext instance, or the static default.
RuntimeContext* getRuntimeContext();
// Makes the record current / returns to the static default.
void setCurrentContext(RuntimeContext* context);
void clearCurrentContext();
// Clears the current record (releasing what it owns) and sets its defaults.
void initRuntimeState();
// Frees the auxiliary buffer, unloads external libraries, releases the areas.
void freeRuntimeResources();

extern "C" {

// Installs the model's information record (11 words) and time-event record
// (4 doubles) in the context; a null argument keeps the context's own record.
void setInfoRecords(int32_t* modelInfo, double* timeEvent);
// The model information record (32-bit words counted from 1, ModelInfoWord).
int32_t* getModelInfoRecord(void);
// The time-event record of four doubles (TimeEventElement).
double* getTimeEventRecord(void);

// Block options that the simulator sets for the model.  TYPE 1..4 (integer:
// defaults 2, 100, 20, 0) and 1..5 (double: defaults 0, 0, 0, 1e-10, 1e-4);
// IERR 0, or 1 with a warning and a zero value for any other TYPE.
int32_t BLO3SII(const int32_t* type, int32_t* ival, int32_t* ierr);
int32_t BLO3SID(const int32_t* type, double* dval, int32_t* ierr);

// Block utilities that the model calls from modelDefineBlock.  Names and
// descriptions are blank-padded with their lengths (0: NUL-terminated).
// With IOPT 3, the signals of each category and the parameters, as many as
// the model declared with IOPT 2 (SIG, DIM); a rejected definition prints
// its message, and every later one is ignored:
int32_t BLO3SX(const char* name, const char* text, int32_t nameLength, int32_t textLength);
int32_t BLO3SD(const char* name, const char* text, int32_t nameLength, int32_t textLength);
int32_t BLO3SU(const char* name, const char* text, int32_t nameLength, int32_t textLength);
int32_t BLO3SY(const char* name, const char* text, int32_t nameLength, int32_t textLength);
int32_t BLO3SW(const char* name, const char* text, int32_t nameLength, int32_t textLength);
// Alias of element `element` (1-based) of category 1..7 (X U Y Z W D, 7
// parameters) with a sign; alias of the variable named `reference`.
int32_t BLO3SA(const char* name, const char* text, const int32_t* category, const int32_t* element,
               const int32_t* sign, int32_t nameLength, int32_t textLength);
int32_t BLO3SR(const char* name, const char* text, const char* reference, const int32_t* sign,
               int32_t nameLength, int32_t textLength, int32_t referenceLength);
// The variable defined last: constant (inputs, outputs, indicators,
// auxiliaries only), result-file flags (0x200 never stored, 0x400 protected,
// 0x800 selected; low 16 bits the data type).
int32_t BLO3CO(const double* value);
int32_t BLO3FL(const int32_t* flags);
// Array forms (ndim 1..6, dim(i) >= 1, the first index varying fastest):
// the indicator vector, an alias vector from element `first`, and an array
// of double parameters.
int32_t BLO3TZ(const char* name, const char* text, const int32_t* ndim, const int32_t* dim,
               int32_t nameLength, int32_t textLength);
int32_t BLO3TA(const char* name, const char* text, const int32_t* ndim, const int32_t* dim,
               const int32_t* category, const int32_t* first, const int32_t* sign, int32_t nameLength,
               int32_t textLength);
// A scalar / an array double parameter (its value: the model's DP).
int32_t BLO3PD(const char* name, const char* text, int32_t nameLength, int32_t textLength);
int32_t BLO3RD(const char* name, const char* text, const int32_t* ndim, const int32_t* dim,
               int32_t nameLength, int32_t textLength);
// Options the block sets for the simulator: double option TYPE 1..8
// (StopTime, Increment, h0, hmin, hmax, Tolerance, delaym, MaxFixedStep),
// the state scale factors (IOPT 3, TYPE 1), integer option TYPE 1..6 (fmax,
// ordmax, stiffness, dense, precision, nInterval), GU/GXD/KXD.  A refused
// value prints a warning and changes nothing.
int32_t BLO3DD(const int32_t* type, const double* dval);
int32_t BLO3DE(const int32_t* type, const double* xscale, const int32_t* length);
int32_t BLO3DI(const int32_t* type, const int32_t* ival);
int32_t BLO3UX(const int32_t* gu, const int32_t* gxd, const int32_t* kxd);
// The model's increment of the communication grid (grid 4); returns 0.
int32_t blosst(double increment);

// =========================================================================
// Message output
// =========================================================================

enum MessageLevel : int32_t { msgPlain = 0, msgWarning = 1, msgError = 2 };

// Size of globalMessageBuffer, terminating NUL included.
enum { kGlobalMessageBufferSize = 1500 };
// The runtime's last failure text ("No message." at start); written by the
// matrix-file library, the table routines and RPERRT.
extern char globalMessageBuffer[kGlobalMessageBufferSize];

// Level 0 prints the text as it stands; 1 and 2 add the warning or error
// heading with the program name before and a line feed after.  Console and log.
void printMessage(int32_t level, const char* text);
// Writes a text to the stream of its level (prefix, log echo, hook).
void printRaw(int32_t level, const char* text);
// Formats (default conversions) and prints at a level; bounded, never overflows.
void printMessageF(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// First n characters (at most 998) and a line feed as a plain message; 0.
int32_t printTextN(const char* text, int32_t n);
// The same at a level given by reference.
int32_t printTextLevel(const int32_t* level, const char* text, int32_t n);

// Printers of the nonlinear solver.  Texts blank-padded, length by value;
// levels 1 and 2 print through the warning/error stream without heading.
void msgtxtl_(int32_t level, const char* text, int32_t length);
void msgtxt_(const char* text, int32_t length);
void msgdbll_(int32_t level, const char* text, const double* value, int32_t length);
void msgdbl_(const char* text, const double* value, int32_t length);
void msgintl_(int32_t level, const char* text, const int32_t* value, int32_t length);
void msgint_(const char* text, const int32_t* value, int32_t length);
void msgdbltxtl_(int32_t level, const char* text, const double* value, const char* text2, int32_t length,
                 int32_t length2);
void msgdbltxt_(const char* text, const double* value, const char* text2, int32_t length, int32_t length2);
// Label (NUL-terminated), then "{", the n values " %G" separated by ",",
// five a line, then " }".
void msgvecl_(int32_t level, const char* label, const double* values, const int32_t* n);
void msgvec_(const char* label, const double* values, const int32_t* n);
// A NUL-terminated text: level 0 as a plain message, else printRaw.
void msgstrl_(int32_t level, const char* text);

// Numbered catalogues.  reals and integers are consumed by %e and %d in order;
// text is a blank-padded text of textLength characters (0: NUL-terminated).
// The integrator messages (rpderr_) are declared with the integrator interface.
// Simulator 1..79, block-interface 1001..1053, storage/dialogue 1..7.
int32_t qxerrs_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength);
int32_t qxerru_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength);
int32_t qxerrr_(const int32_t* level, const int32_t* number, const double* reals, const int32_t* integers,
                const char* text, const int32_t* textLength);

// RPERRT (integrator interface) writes "\nRPERRT ERROR %d: %-*.*s\n" into
// globalMessageBuffer and the number into RuntimeContext::optimizerError;
// traceRoutine and defaultStopHook (integrator interface) are empty hooks.

// =========================================================================
// Integrator services and adapters
// =========================================================================

// The control record, the callback types and the services an integrator
// calls (error statistics, step accepted, Jacobian column) are declared with
// the integrator interface.

// Step-event query: word 3 of the control := pending flag, flag cleared; 0.
int32_t checkStepEvent(IntegratorControl* control);

// Adapters; each returns 1 when the model call failed (already reported), 0
// otherwise.  y is scaled by the state scale factors.
int32_t AAQXFF(IntegratorControl* control, const double* t, const double* y, double* ydot, double* rpar,
               int32_t* ipar);
int32_t hdaeRightHandSide(IntegratorControl* control, const MexxJob* job, const double* t, const double* y,
                          double* out, double* rpar, int32_t* ipar);
int32_t AAQXFD(IntegratorControl* control, const double* t, const double* y, const double* yprime,
               double* delta, int32_t* ires, double* rpar, int32_t* ipar);
int32_t AAQXFI(IntegratorControl* control, const double* t, const double* y, double* yprime, double* area,
               const int32_t* larea, int32_t* ires, double* rpar, int32_t* ipar);
int32_t AAQXFH(IntegratorControl* control, const double* t, const double* y, double* gout, double* rpar,
               int32_t* ipar);
// Jacobian: ODE form (dense pd(nrowpd, n)) and DAE form (dG/dY + CJ dG/dYPRIME).
int32_t AAQXJ1(IntegratorControl* control, const double* t, const double* y, double* pd,
               const int32_t* nrowpd, double* rpar, int32_t* ipar);
int32_t AAQXJ1DAE(IntegratorControl* control, const double* t, const double* y, const double* yprime,
                  double* pd, const int32_t* neq, const double* cj, double* rpar, int32_t* ipar);

// =========================================================================
// Model-side services of the runtime
// =========================================================================

// Process clock in milliseconds, extended over the 32-bit wrap; 0 if none.
double elapsedClockMs(void);
// 0 at once without a pending CTRL-C; otherwise the nonlinear solver's prompt;
// non-zero when the user asked to stop the solver.
int32_t pollInterruptPrompt(const int32_t* evaluations, const int32_t* n, const double* x,
                            const char* const* names);

// =========================================================================
// Model-callable matrix functions (raise model errors on failure)
// =========================================================================

struct StringArray;
// One text per row of the named character matrix of the file, on the work
// buffers; ndims must be 1.
StringArray readStringVector(const char* fileName, const char* variableName, int32_t ndims);
// The single text of the named character matrix of the file.
const char* readStringScalar(const char* fileName, const char* variableName);
// Writes count named arrays into a new matrix file.  Each entry is four
// arguments: name (const char*), element type (int: 1 integer, 3 double,
// 4 character), number of dimensions (int 0..2), then for 1 or 2 dimensions a
// pointer to the IntegerArray/RealArray/StringArray record, for 0 the scalar
// itself (int, double or const char*).
int32_t writeNamedArrays(const char* fileName, int32_t count, ...);

// =========================================================================
// Typed storage and blank-padded strings
// =========================================================================

// Allocates n vectors of a storage type (1..6) with lengths(i) elements;
// indexes(i) = 1-based element index from workOrigin.  error: 0, 1 length
// <= 0, 2 bad type, 3 no memory.  Returns 0.
int32_t storageAlloc(int64_t* indexes, const int32_t* lengths, const int32_t* n, const int32_t* type,
                     int32_t* error);
// Releases n vectors (index 0 and bad types are skipped; indexes become 0).
int32_t storageFree(int64_t* indexes, const int32_t* lengths, const int32_t* n, const int32_t* type);
// 1-based position of the first / last character other than ' '; 0 if none.
int32_t firstNonBlank(const char* text, int32_t length);
int32_t lastNonBlank(const char* text, int32_t length);

// =========================================================================
// What the runtime expects of the model
// =========================================================================

// Model request codes.
enum ModelRequest : int32_t {
    mrStart = 0,
    mrOutputs = 1,
    mrDerivatives = 2,
    mrAuxiliaries = 3,
    mrIndicators = 4,
    mrEvent = 5,
    mrTerminal = 7
};

// Error codes of modelEntry besides 0 (success) and 1 (model error caught).
enum ModelStatus : int32_t { msTerminate = -999, msRestart = -998 };

// The model entry: evaluates the model for a request; returns 0.  The call
// record's first word becomes 4 after a complete evaluation; at start and
// event the next time event goes to element 3 of the time-event partition.
int32_t modelEntry(int32_t* request, int32_t* callRecord, const double* time, double* x, double* xd,
                   double* u, double* dp, int32_t* ip, int32_t* lp, double* f, double* y, double* w,
                   double* z, double* duser, int32_t* modelInfo, int32_t* luser, int32_t* ierr);
// The block definition (IOPT 1..4); returns 0.
int32_t modelDefineBlock(const int32_t* iopt, int32_t* info, int32_t* sig, int32_t* dim, double* startTime,
                         double* x0, double* xd0, double* dp, int32_t* ip, int32_t* lp, double* duser,
                         int32_t* iuser, int32_t* luser, int32_t* ierr);
// Accepted step of a DAE method.
int32_t modelStepAccepted(const double* time, double* x, double* xd, double* u, double* dp, int32_t* ip,
                          int32_t* lp, double* f, double* y, double* w, double* z, double* duser,
                          int32_t* modelInfo, int32_t* luser);
// The model's eleven size numbers (the first is its number of states).
int32_t modelDimensions(int32_t* d1, int32_t* d2, int32_t* d3, int32_t* d4, int32_t* d5, int32_t* d6,
                        int32_t* d7, int32_t* d8, int32_t* d9, int32_t* d10, int32_t* d11);

// Jacobian request words read by the model's request 2 (set by the block
// layer before, cleared after).
struct ModelJacobianRequest {
    double* matrix; // first form
    int32_t dimension;
    double* matrices[3]; // second form
    int32_t dimension2;  // its room; the sparse form leaves its element count here
};
extern ModelJacobianRequest modelJacobianRequest;

// Memories and delay buffers back to their start values; returns 0.
int32_t resetModelMemory(void);
void delayResetCounters(void);
void tableReset(void);
void tableFreeAll(void);

// Reports an error with the time and the function stack and unwinds to the
// trap of the running model evaluation (ierr 1); never returns.
[[noreturn]] void modelError(const char* text);
// When condition is 0: prints the condition text and raises modelError.
void modelAssert(int condition, const char* conditionText, const char* message);
// A plain model message (at most 998 characters) and a line feed.
void modelMessage(const char* text);
// Fortran entry of the nonlinear solver (model/solvers/nonlinear_solver.h has the
// protocol), as the initial value calculation calls it.  Every argument by
// reference; work of n(n + 15)/2 + 20 doubles (checked: info 0 when short),
// iwork of n + 40 integers; the last argument is not used.  Returns 0.
int32_t vrdnl_(int32_t* ido, const int32_t* type, const int32_t* n, double* x, double* fvec, double* fjac,
               const double* tol, const double* tol2, int32_t* info, double* work, const int32_t* workLength,
               int32_t* iwork, void* unused);
// The nonlinear solver's vector, with names when given.
void printNamedValues(int32_t count, const double* values, const char* const* names);

// Array records: row-major elements on the work buffers.
struct RealArray {
    int32_t ndims;
    int32_t* dims;
    double* data;
};
struct IntegerArray {
    int32_t ndims;
    int32_t* dims;
    int32_t* data;
};
struct StringArray {
    int32_t ndims;
    int32_t* dims;
    char** data;
};

} // extern "C"

// Entry of the program: what main() runs (the driver).
int simulatorMain(int argc, char** argv);
