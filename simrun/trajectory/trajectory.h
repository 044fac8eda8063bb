// Trajectories: named signals sampled over an abscissa (the time), kept in a
// matrix file of class "Atrajectory" (version "1.1"; "1.0" and plain matrix
// files are read too).
//
// File layout, in this order:
//   "Aclass"       "Atrajectory", "1.1", description (binary files add
//                  "binTrans" when the last data matrix grows row by row)
//   "name"         char, one row per signal; row 1 names the abscissa
//   "description"  char, one row per signal
//   "dataInfo"     int, 4 columns, one row per signal:
//                  1: data matrix j (row 1 only: 0 = the abscissa shared by
//                     all data matrices, taken from the last one)
//                  2: column |k| of that matrix, with the sign of k
//                  3: interpolation, 0 linear, 1..4 convex spline of that order
//                  4: extrapolation, -1 undefined, 0 hold, 1 linear
//   "data_1" .. "data_<nData>"  float or double, column 1 the abscissa
//                  (non-decreasing; two equal values mark a discontinuity)
#pragma once

#include "simrun/matfile/amatrix.h"

#include <cstdint>

struct AtrajEval; // evaluation structure (trajectory_interp.h)

struct Atrajectory {
    char* classDescription; // row 3 of the class matrix, owned
    int32_t nData;          // number of data matrices
    amatrix name;           // "name"
    amatrix description;    // "description"
    amatrix info;           // "dataInfo", nrow x 4 integers
    amatrix* data;          // nData data matrices "data_1" ..
    AtrajEval* eval;        // evaluation structure or null
    int32_t nCurvePoints;   // points of an extracted curve (201 after atrajInit)
};

// State of a trajectory file kept open for the update read.
struct atrajReader {
    int64_t headerPos; // position of the last data matrix's header
    int64_t endPos;    // position after its last row read
    amatInFile file;
    Atrajectory* traj;
};

// Storage kinds of the data matrices: 0 realMatrix, 1 doubleMatrix,
// 2 realRowMatrix, 3 doubleRowMatrix.
int32_t atrajKindType(int32_t kind);

// Empties the record, names its matrices and makes nData empty data matrices: 0 or 1.
int atrajInit(Atrajectory* traj, int32_t nData, int32_t kind);
// Creates nDataNew empty data matrices in a trajectory that has none: 0 or 1.
int atrajResize(Atrajectory* traj, int32_t nDataNew, int32_t kind);
// A new initialised record (empty when atrajInit failed), or null.
Atrajectory* atrajNew(int32_t nData, int32_t kind);
// Releases everything the record owns; nData becomes 0.
void atrajClear(Atrajectory* traj);
// atrajClear, then frees the record itself (one made by atrajNew).
void atrajDelete(Atrajectory* traj);
// Points of an extracted curve; values below 2 are ignored.
void atrajSetCurvePoints(Atrajectory* traj, int32_t n);

// Number of signals, the abscissa included (0 for null).
int32_t atrajNSignals(const Atrajectory* traj);
// Name and description of signal i, counted from 0; null when out of range.
const char* atrajSignalName(const Atrajectory* traj, int32_t i);
const char* atrajSignalDescription(const Atrajectory* traj, int32_t i);
// Abscissa points of a trajectory with one or two data matrices; -1 otherwise.
int32_t atrajGetNrow(const Atrajectory* traj);
// First and last abscissa value of the first non-empty of data matrices 1
// and 2; 0 when both are empty.
double atrajFirstTime(const Atrajectory* traj);
double atrajLastTime(const Atrajectory* traj);
// Signals first .. last-1 at abscissa point irow: 0 or 1.
int atrajGetRowRsub(const Atrajectory* traj, int32_t irow, float* values, int32_t first, int32_t last);
int atrajGetRowDsub(const Atrajectory* traj, int32_t irow, double* values, int32_t first, int32_t last);
int atrajGetRowR(const Atrajectory* traj, int32_t irow, float* values);
int atrajGetRowD(const Atrajectory* traj, int32_t irow, double* values);

// Writes the trajectory; rowWiseIndex >= 0 leaves the file open with that data
// matrix started for row-wise appending. 0 or 1; no file is left after a
// failure.
int atrajWrite(const char* path, Atrajectory* traj, int32_t rowWiseIndex, int format, amatOutFile* file);
// One more row of the row-wise data matrix: 0 or 1.
int atrajPutRowR(amatOutFile* file, const float* row);
int atrajPutRowD(amatOutFile* file, const double* row);
// Ends the row-wise matrix, writes the data matrices after it, closes: 0 or 1.
int atrajWriteEnd(amatOutFile* file, Atrajectory* traj, int32_t rowWiseIndex);
// Writes the whole trajectory and closes the file: 0 or 1.
int atrajSave(const char* path, Atrajectory* traj, int format);

// Reads a trajectory (null on failure, the message in the buffer). With a
// reader and a row kind the file stays open for atrajUpdate.
Atrajectory* atrajRead(const char* path, int32_t kind, atrajReader* reader);
// atrajRead without a reader.
Atrajectory* atrajLoad(const char* path, int32_t kind);
// Reads the rows added to the last data matrix since the previous read and
// returns their count; 0 also when nothing can be read (a reading error
// closes the reader's file).
int32_t atrajUpdate(atrajReader* reader);
// Closes the reader's file; the trajectory stays.
void atrajUpdateClose(atrajReader* reader);
