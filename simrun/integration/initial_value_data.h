// The working data of one initial value calculation: the tuners (the
// unknowns), the residues (the equations), the desired values of the
// criterion, the indicator values seen by the event check between rounds,
// and the two printed forms of the data: the table of tuners and residues
// and the dump of every vector as a named text matrix.
//
// The doubles lie in one allocation, the addresses of the model variables in
// a second and the names in two lists; every vector below points into them.
// The record is built per calculation and freed at its end.
#pragma once

#include <cstdint>

enum { kInitialValueMessageSize = 1000 };

struct InitialValueData {
    int32_t nTuner = 0, nResidue = 0, nDesired = 0;

    // Per tuner (nTuner each).
    double* tuner = nullptr;        // current values, the unknowns of the solvers
    double* desiredTuner = nullptr; // the row's value
    double* tunerWeight = nullptr;
    double* tunerMin = nullptr;
    double* tunerMax = nullptr;
    double* tunerScale = nullptr;     // the row's nominal value when positive, else 1
    double* optimizerScale = nullptr; // 1 for every tuner
    double* optimizerLower = nullptr;
    double* optimizerUpper = nullptr;
    double** tunerPointer = nullptr; // the model variable each tuner stands for
    const char** tunerName = nullptr;

    // Per residue (nResidue each).  residue is also the optimiser's function
    // vector: residue[nResidue] is the criterion.
    double* fixedOutput = nullptr; // required values
    double* residueScale = nullptr;
    double* residue = nullptr;
    double** fixedOutputPointer = nullptr;
    const char** residueName = nullptr;

    // Per desired value (nDesired each).
    double* desiredOutput = nullptr; // required values
    double* outputWeight = nullptr;
    double* outputScale = nullptr;
    double** desiredOutputPointer = nullptr;

    // Widths of the longest tuner and residue names (at least 1 each).
    int32_t tunerNameWidth = 1, residueNameWidth = 1;
    char message[kInitialValueMessageSize] = {};
    double tolerance = 1e-4;

    // Indicator functions (the declared number): the values of the last check,
    // the current values and the marks handed to the event request.
    int32_t nIndicator = 0;
    double* previousIndicator = nullptr;
    double* indicator = nullptr;
    int32_t* eventMark = nullptr;

    // The allocations behind the vectors.
    double* values = nullptr;
    double** addresses = nullptr;
    int32_t* marks = nullptr;
};

// Allocates the vectors for the counts (9 nTuner + 3 nResidue + 3 nDesired
// + 2 doubles, nTuner + nResidue + nDesired addresses, the two name lists,
// 2 nIndicator doubles and nIndicator marks), all cleared, and sets the
// counts; the tolerance becomes 1e-4.  0 on success; 1 when memory is short
// (nothing then stays allocated).
int32_t initInitialValueData(InitialValueData* data, int32_t nTuner, int32_t nResidue, int32_t nDesired,
                             int32_t nIndicator);
// Releases the vectors and empties the record (idempotent).
void freeInitialValueData(InitialValueData* data);
// The widths of the longest tuner and residue names, at least 1 each.
void setInitialValueNameWidths(InitialValueData* data);

// The dump: counts, then every vector under its heading as a named matrix in
// the text form of matrix files (plain messages).
void printInitialValueData(const InitialValueData* data);
// The table of tuners (value, |value - desired value|) beside the residues,
// with the scaled criterion residue[nResidue] when withCriterion is set
// (plain messages).
void printInitialValueTable(const InitialValueData* data, bool withCriterion);
