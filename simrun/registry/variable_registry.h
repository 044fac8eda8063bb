// The variable registry: one record per named variable element of the block
// (time, the signals, the aliases and the parameters) with its name,
// description, category and the index of its value; the lookups by name,
// slot and number; and the initial-variable tables that the input file is
// written from.
//
// Value slots, each with its own value numbering: 0 states X, 1 inputs U,
// 2 outputs Y, 3 indicator signals Z, 4 auxiliaries W, 5 state derivatives
// D (slots 0 to 5 lie one after the other in the value vector, slot 0 from
// index 1), 6 parameters (in DP, from 0).  Element numbers within a slot are
// counted from 0.
//
// The registry lives in RuntimeContext::registryState.  It is opened by the
// signal definitions, filled while the model defines its signals, completed
// by the initial-variable tables and closed with the block's vectors.
#pragma once

#include <cstdint>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

enum RegistrySlot : int32_t {
    rsState = 0,
    rsInput = 1,
    rsOutput = 2,
    rsIndicator = 3,
    rsAuxiliary = 4,
    rsDerivative = 5,
    rsParameter = 6,
    rsSlotCount = 7
};

// Category codes kept in a record.
enum RegistryCategory : uint8_t {
    rcIndicatorOrTime = 0,
    rcParameter = 1,
    rcState = 2,
    rcDerivative = 3,
    rcOutput = 4,
    rcInput = 5,
    rcAuxiliary = 6,
    rcAlias = 7,
    rcString = 8
};

// Result-file bits of a record's flags (the low 16 bits are the data type).
enum RegistryFlags : uint32_t {
    rfNeverStored = 0x200,
    rfProtected = 0x400,
    rfSelected = 0x800,
    rfStringParameter = 0x21B
};

struct RegistryRecord {
    uint32_t flags = 0;
    uint8_t category = 0;
    uint8_t nameOwned = 0;
    int16_t constantMark = 0;
    int16_t resultMatrix = 0; // 1 constants, 2 time-varying, 0 not stored
    int32_t resultColumn = 0;
    int32_t valueIndex = 0;
    char* name = nullptr;
    char* description = nullptr;
    // Aliases only: the referenced element and slot (0-based, -1 when the
    // alias is invalid) and the sign (0 when invalid).
    int32_t aliasElement = -1;
    int16_t aliasSlot = -1;
    int16_t aliasSign = 0;
};

// The code of a slot, and the slot of a code (-1 for aliases and strings;
// time and indicator signals look up as slot 0... see registryFind*).
uint8_t slotCategory(int32_t slot);

// ---- registration ---------------------------------------------------------

// Parameter elements of the three kinds and the number of string-valued
// parameters; kept for the open.
void registrySetParameterCounts(int32_t doubles, int32_t integers, int32_t logicals, int32_t strings);
// Element counts of the signal categories X, U, Y, Z, W, D and of the alias
// elements.  Record 0 becomes "Time".  0 on success; 1 after "No signal
// elements defined." or a memory shortage (nothing stays open).
int32_t registryOpen(const int32_t elements[7]);
// Frees the records, their names and the initial-variable tables.
void registryClose();
bool registryIsOpen();

extern "C" {
// One scalar signal element of a slot 0..5.
void aadcs_s__(const char* name, const char* description, int32_t slot, int32_t* ierr);
// Alias of element `element` (1-based) of slot `slot` (1..7) with a sign.
void aadcs_sa__(const char* name, const char* description, int32_t slot, int32_t element, int32_t sign,
                int32_t* ierr);
// n parameter elements of a kind (3 double, 1 integer, -1 logical), named with
// their indexes when ndim > 0.
void aadcp_s__(const char* name, const char* description, int32_t kind, int32_t ndim, const int32_t* dim,
               int32_t n, int32_t* ierr);
}
// n elements of an array signal (slot 0..5), named "name(i,j,..)" with the
// first index varying fastest.
void registerSignalArray(const char* name, const char* description, int32_t slot, int32_t ndim,
                         const int32_t* dim, int32_t n, int32_t* ierr);
// An alias array: n elements from element `first` (1-based) of slot 1..6.
void registerAliasArray(const char* name, const char* description, int32_t slot, int32_t first, int32_t ndim,
                        const int32_t* dim, int32_t n, int32_t sign, int32_t* ierr);
// An alias of the first non-alias record named `reference`.
void registerAliasByName(const char* name, const char* description, const char* reference, int32_t sign,
                         int32_t* ierr);
// A string-valued parameter.
void registerStringParameter(const char* name, const char* description, int32_t* ierr);
// Marks the last variable constant; 1 (with a warning) when it is a state or
// derivative, or nothing was registered yet.
int32_t registryMarkConstant(double value);
// A positive value becomes the flags of every record of the last variable.
void registrySetFlags(int32_t value);

// ---- queries ----------------------------------------------------------------

int32_t registryRecordsUsed();
int32_t registryInputCount();
// Record n (0 is time), or null.
const RegistryRecord* registryRecord(int32_t n);
RegistryRecord* registryMutableRecord(int32_t n);
// The record of element k (0-based) of a slot, or -1.
int32_t registrySlotRecord(int32_t slot, int32_t element);
// The running number (from 0, in registration order) of that record among
// the records with a non-zero category code, or -1 (indicator signals, an
// element that is not registered).
int32_t registrySlotVariable(int32_t slot, int32_t element);
// Elements of a slot and the name of element k (0-based) of a slot; null when
// there is none.
int32_t registrySlotElements(int32_t slot);
// The first value index of a slot (slot 0 from 1, parameters from 0).
int32_t registrySlotStart(int32_t slot);
const char* registrySlotName(int32_t slot, int32_t element);
// Names of the parameter records / of all states, inputs and outputs, in a
// new array of `count` pointers (delete[] by the caller; the texts stay the
// registry's).  Null when there are none.
const char** registryParameterNames(int32_t* count);
const char** registrySignalNames(int32_t* count);
// Exact name among the non-alias records: slot and element, or -1 and -1.
void registryFindExact(const char* name, int32_t* slot, int32_t* element);
// Name compared with every blank of both texts skipped; aliases give their
// referenced slot and element and their sign.  Returns the record number or
// -1 (slot and element -1, sign 0).
int32_t registryFindIgnoringBlanks(const char* name, int32_t* slot, int32_t* element, int32_t* sign);
// Whether a record goes to the result file.
bool registryStoreVariable(const RegistryRecord& record, int32_t storeProtected, int32_t selectionPresent);
// The value when positive, else 1.
double xScaleDefault(double value);

// ---- initial-variable tables ------------------------------------------------

// Builds the tables from the records; 0, or 1 after a memory message.
int32_t registryBuildInitialTables();
// Fills the record's counts, names, descriptions and rows from the tables.
void registryToRecord(InputRecord* record);
// One row by category code and 1-based element within its category: value,
// minimum, maximum, nominal and type (1 fixed, 2 desired, 3 free); 0 when no
// such row exists, else 1.
int32_t registryFillInitialRow(int32_t category, int32_t element, double value, double minimum,
                               double maximum, double nominal, int32_t type);
void registryFreeInitialTables();
// The value of the initial-variable row of the n-th (1-based) variable of a
// category; 0 when there is no such row, else 1.
int32_t registrySetInitialValue(int32_t category, int32_t n, double value);

// The "set" command's look-up: slot (kind), 1-based element and sign.
int32_t registryVariableLookup(const char* name, int32_t* kind, int32_t* index, double* factor);
