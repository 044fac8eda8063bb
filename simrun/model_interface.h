// What the model side of mevrun and the runtime exchange: the routines of the
// runtime that the translated model and the model library (model/) call, and
// the routines and records the model side defines for the runtime.
//
// The runtime offers the model its run-time context (the context record, the
// model information and time-event records), message output, block options
// and definitions, the run-control files, the interrupt prompt of the
// nonlinear solver and the "C"-locale conversions (simrun/locale/c_locale.h);
// the matrix-file library (simrun/matfile/amatrix.h) is the model's to
// include where it reads or writes matrix files.  The runtime reaches the
// model's routines only through the table of simrun/model_routines.h, which
// the program fills at its start: it names none of them itself.
//
// Conventions: Fortran-style routines take every argument by reference, use
// 1-based arrays and 32-bit integers, and have C linkage; blank-padded texts
// come with an explicit length.  Some routines declared here are implemented
// by later parts of the program; their declarations are final.
#pragma once

#include <cstdint>
#include <string>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

// =========================================================================
// Run-control files
// =========================================================================

// The disk name of a run-control file written as `name` (a trailing dot is
// dropped): see simrun/control/run_control.h.
std::string runControlPath(const char* name);
// Writes text and a line feed into the file (under a temporary name renamed
// into place), retrying the open up to 100 times; 1 on success, 0 otherwise.
int32_t writeStatusFile(const char* fileName, const char* text);

// The INFO words of the block definition (counted from 1): after IOPT 1 word
// 1 is the instantiation type; after IOPT 2 word 1 is the model type (0 ODE,
// 1 DAE, 2 HDAE, 3 inline), word 2 says the model has step events and word 3
// that it supplies an analytic Jacobian.
enum BlockInfoSlot : int32_t {
    blockInfoInstantiation = 1,
    blockInfoModelType = 1,
    blockInfoStepEvents = 2,
    blockInfoJacobian = 3,
    kBlockInfoLength = 3
};
template <typename V> constexpr auto& slot(V&& vector, BlockInfoSlot s) { return vector[s - 1]; }

extern "C" {

// =========================================================================
// Block options and definitions
// =========================================================================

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
// The parameter defined last, which must be a double (BLO3MD) or an integer
// (BLO3MI) parameter; without effect in the registry mode of the set-up,
// a warning (and nothing else) for a misplaced call in another mode.
int32_t BLO3MD(void);
int32_t BLO3MI(void);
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
// Services of the nonlinear solver
// =========================================================================

// 0 at once without a pending CTRL-C; otherwise the nonlinear solver's prompt;
// non-zero when the user asked to stop the solver.
int32_t pollInterruptPrompt(const int32_t* evaluations, const int32_t* n, const double* x,
                            const char* const* names);

// =========================================================================
// What the model side defines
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

// The translated model.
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

// Memories back to their start values; returns 0.
int32_t resetModelMemory(void);

// The model library.
// Delay buffers and tables back to their start; every table freed.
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

// Model-callable matrix functions (raise model errors on failure).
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

} // extern "C"
