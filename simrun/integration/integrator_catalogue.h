// The catalogue of the fifteen integration methods of mevrun: their numbers,
// eight-character codes, descriptions, properties, work-size rules and the
// entries that run them (the integration loop calls a method through its
// row; a method without an entry is not built); the choice of the default
// method; the sizes of the integer and real work arrays; the control
// fields of the integrators (INFO, step sizes, orders, equation counts); the
// restart and performance bookkeeping of the integration loop.
//
// All entries are reached through the master routine integratorCatalogue by
// their entry number (0 to 8) or through the wrapper of each entry.  State
// lives in the RuntimeContext and its integration record.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

enum { kMethodCount = 15, kMethodCodeLength = 8, kMethodDescriptionLength = 132 };

// Method numbers.
enum IntegrationMethod : int32_t {
    imDEABM = 1,
    imLSODE1 = 2,
    imLSODE2 = 3,
    imLSODAR = 4,
    imDOPRI5 = 5,
    imDOPRI8 = 6,
    imGRK4T = 7,
    imDASSL = 8,
    imODASSL = 9,
    imMEXX = 10,
    imEULER = 11,
    imRKFIX2 = 12,
    imRKFIX3 = 13,
    imRKFIX4 = 14,
    imIDASSL = 15
};

// One row of the property table (copied into the RuntimeContext on selection).
struct MethodProperties {
    int32_t form;      // model form: 0 ODE, 1 DAE, 2 HDAE, 3 inline DAE
    int32_t events;    // locates state events
    int32_t usesH0;    // honours H0, HMAX and ORDMAX
    int32_t usesHmin;  // honours HMIN
    int32_t jacobian;  // can use the model's Jacobian
    int32_t needsXd0;  // needs consistent derivatives at every (re)start
    int32_t order;     // > 0 fixed order; -k variable order up to k
    int32_t fixedStep; // fixed step size (MaxFixedStep)
};

// The lengths of a method's work arrays, in 64 bits so that no product of the
// counts wraps round: n states, nz indicator functions, maximum order m (0:
// not given), nT DAE equations and the three MEXX counts.
struct WorkSizeArgs {
    int64_t n, nz;
    int32_t m;
    int64_t nT;
    const int32_t* mexx;
};
typedef void (*WorkSizeRule)(const WorkSizeArgs& a, int64_t* liw, int64_t* lrw);

// One integrator call of the integration loop, on the context's vectors and
// controls: from *t towards *tout, the outcome in *idid (IntegratorIdid).
// Returns an IntegratorResult.
typedef int32_t (*MethodRun)(double* t, const double* tout, int32_t* idid);

// The record of such a call: the scaled states and derivatives, the
// tolerances, INFO, RINFO, ISTAT and the work arrays of the context, with
// NEQ the number of states and no RPAR or IPAR.
IntegratorCall loopIntegratorCall(double* t, const double* tout, int32_t* idid);

struct MethodEntry {
    IntegrationMethod number;
    const char* code;        // without padding
    const char* description; // at most 132 characters
    MethodProperties properties;
    WorkSizeRule workSizes;
    MethodRun run; // null: the integrator is not part of this program
};

// The catalogue, addressed from 1: kMethods[number - 1].
extern const MethodEntry kMethods[kMethodCount];
// The fifteen codes as one text of fifteen blank-padded 8-character fields,
// made from the catalogue.
extern const char* const kMethodCodes;

// True when method `number` (1..15) is built into this program (its row has a run).
bool methodBuilt(int32_t number);
// The description of a method (method 1 for any number outside 2..15).
const char* methodDescriptionText(int32_t number);

// Entries of the master routine.
enum CatalogueEntry : int32_t {
    ceDefault = 0,
    ceDescription = 1,
    ceAllocate = 2,
    ceInitInfo = 3,
    ceRestart = 4,
    ceDerivatives = 5,
    cePerformance = 6,
    ceSetMethod = 7,
    ceFree = 8
};

// Arguments of the master routine; each entry reads the ones it names.
struct CatalogueArgs {
    int32_t number = 0;   // entry 0: stiffness option; entry 7: method number
    char* name = nullptr; // entry 7: method name (blank-padded, nameLength characters)
    int32_t nameLength = 0;
    int32_t nameMode = 0; // entry 7: 0 by number, > 0 by name, < 0 the next after the name
    int64_t index = 0;    // entry 5: out, index of the scaled derivative vector
};

// The master routine: runs `entry` and returns 0; errors in *ierr (entries
// 4, 6 and 8 leave it alone).
int32_t integratorCatalogue(int32_t entry, CatalogueArgs* args, int32_t* ierr);

// Wrappers of the entries.
int32_t selectDefaultMethod(const int32_t* stiffness, int32_t* ierr);
int32_t methodDescription(const int32_t* unused, int32_t* ierr);
int32_t allocateIntegratorWork(int32_t* ierr);
int32_t initIntegratorInfo(int32_t* ierr);
int32_t restartIntegrator();
int32_t outputDerivatives(int64_t* index, int32_t* ierr);
int32_t recordPerformance();
int32_t setMethod(const int32_t* number, char* name, const int32_t* nameMode, int32_t* ierr,
                  int32_t nameLength);
int32_t freeIntegratorWork();

// LIW and LRW of a method for n states, nz indicator functions, maximum order
// m (0: not given), nT DAE equations and the three MEXX counts.  False (both
// lengths 0) when a length does not fit into 32 bits.
bool integratorWorkSizes(int32_t method, int32_t n, int32_t nz, int32_t m, int32_t nT, const int32_t mexx[3],
                         int32_t* liw, int32_t* lrw);
