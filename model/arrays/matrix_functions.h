// Matrix-file functions that model code calls (besides readStringVector,
// readStringScalar and writeNamedArrays, declared with the runtime's
// services).  Files are read with any class ("NoClass"); the first matrix of
// the asked name wins.  Results are temporaries on the work buffers; every
// failure is a model error, except where a result says otherwise.
#pragma once

#include <cstdint>

#include "simrun/model_interface.h"

extern "C" {

// The named numeric matrix as a rows x columns Real array; its size must be
// exactly that ("Matrix dimension incorrect").
RealArray readRealMatrix(const char* fileName, const char* name, int32_t rows, int32_t columns);
// {rows, columns} of the named matrix (any element type).
IntegerArray readMatrixSize(const char* fileName, const char* name);
// The named numeric matrix with the file's sizes; with 1 dimension a vector
// of all its elements (row by row).
RealArray readRealArray(const char* fileName, const char* name, int32_t ndims);
// The same for an integer matrix ("Integer matrix required" otherwise).
IntegerArray readIntegerArray(const char* fileName, const char* name, int32_t ndims);
// The single element of the named matrix.
double readRealScalar(const char* fileName, const char* name);
int32_t readIntegerScalar(const char* fileName, const char* name);
// n x 2 texts: per matrix read without error, in file order, its name and
// "Integer", "Real" (single or double) or "Unknown".
StringArray listMatrixNames(const char* fileName);
// Writes rows x columns row-major doubles (dims[0] x dims[1]) as a double
// matrix into a binary file without class matrix: a new file, or with
// append the file's other matrices (up to 19, in order, a matrix of the same
// name dropped) followed by this one.  The arguments are checked before
// anything is written ("Only writing of matrices").  0 on success, 1 when a
// file could not be read, opened or written.
int32_t writeRealMatrix(const char* fileName, const char* name, int32_t ndims, const int32_t* dims,
                        const double* elements, int32_t append);

} // extern "C"
