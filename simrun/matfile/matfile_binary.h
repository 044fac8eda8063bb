// The binary form of a matrix file: MATLAB version 4, little-endian IEEE.
//
// A file is a plain sequence of matrices with nothing between them. Each is:
//   offset 0   int32  type code  M*1000 + O*100 + P*10 + T
//                     M machine format, 0 (little-endian IEEE) only; O ignored;
//                     P precision: 0 double, 1 float, 2 int32, 5 uint8 (text only);
//                     T kind: 0 numeric, 1 text
//   offset 4   int32  mrows of the stored matrix
//   offset 8   int32  ncols of the stored matrix
//   offset 12  int32  imaginary flag, written 0; non-zero is refused
//   offset 16  int32  name length, counting the terminating NUL
//   then the name bytes, then mrows*ncols elements column by column.
// Written codes: 20 integerMatrix, 10 realMatrix/realRowMatrix,
// 0 doubleMatrix/doubleRowMatrix, 51 charMatrix (one byte per character,
// rows padded to the longest one).
//
// Orientation: a file whose class matrix has "binTrans" as fourth row stores
// every later matrix transposed (mrows = ncol, ncols = nrow), so the file holds
// the matrix row by row and rows can be appended by growing ncols only. The
// class matrix itself is always stored as it is.
#pragma once

#include "simrun/matfile/amatrix.h"

namespace matfile {

// Reads the next header into F->header (name, oriented dimensions, file element
// type) and F->peekedPrecision. askName non-null: the name on file (its first
// 100 characters) must equal it. Codes 0, 2, 3, 4.
int binaryReadHeader(amatInFile* F, const char* askName);
// Values of rows firstRow .. m->nrow-1 of a numeric matrix into m's storage
// (m carries the memory type and the full dimensions). Codes 0 or 4.
int binaryReadNumbers(amatInFile* F, amatrix* m, int32_t fileElement, int32_t firstRow);
// The rows of a text matrix of F->header's dimensions into m (type charMatrix);
// m->ncol becomes the longest row kept. Codes 0 or 4.
int binaryReadChars(amatInFile* F, amatrix* m, int precision, int trim);
// Elements the rest of the file can hold for this element type and precision.
int64_t binaryCapacity(amatInFile* F, int32_t fileElement, int precision);

// Writes one matrix (header, name, elements). Codes 0 or 1.
int binaryWrite(amatOutFile* O, const amatrix& m, char pad);
// Row-wise writing: the header of a matrix without rows, one more row, the
// final header rewrite. Codes 0 or 1.
int binaryRowInit(amatOutFile* O);
// The row comes as floats or as doubles (the other pointer null).
int binaryRowAppend(amatOutFile* O, const float* floats, const double* doubles);
int binaryRowClose(amatOutFile* O);

} // namespace matfile
