// The text form of a matrix file.
//
// As read:
//   - the first line starts with "#1" (checked by amatGetOpen);
//   - between matrices and before every number, white space and comments
//     ('#' to the end of the line) may stand;
//   - a declaration is one line: "<type> <name>(<rows>,<cols>)" with the type
//     word "int", "float", "double" or "char", a name of at most 100
//     characters ending at '(', a blank or a tab; nothing after ')' counts;
//   - a numeric matrix is followed by rows*cols numbers in row order;
//   - a char matrix by exactly <rows> lines, each one row (no comments, no
//     skipping; an empty line is an empty row). A line ending in CR LF loses
//     the CR.
// As written: "#1", then per matrix an optional heading, the declaration, the
// rows (numbers in fixed formats, several lines per row when long, an optional
// comment after each row), and an empty line.
// All numbers go through the "C" locale. Floats are written with nine and
// doubles with seventeen significant digits, so every value reads back as
// itself (infinities are written as the largest finite value).
#pragma once

#include "simrun/matfile/amatrix.h"

namespace matfile {

// Reads the next declaration into F->header. Codes 0, 2, 3, 4.
int textReadHeader(amatInFile* F, const char* askName);
// Values of rows firstRow .. m->nrow-1 into m's storage (memory type and full
// dimensions in m). Codes 0, 3 or 4.
int textReadNumbers(amatInFile* F, amatrix* m, int32_t fileElement, int32_t firstRow);
// The m->nrow lines of a char matrix declared with F->header.ncol columns; with
// m->data null the lines are only consumed. m->ncol becomes the longest row.
// Codes 0 or 4.
int textReadChars(amatInFile* F, amatrix* m);

// Writes one matrix (heading, declaration, rows, empty line). Codes 0 or 1.
int textWrite(amatOutFile* O, const amatrix& m, const char* heading, char** rowComments, int commentColumn);
// Row-wise writing: declaration without rows, one more row, the final empty
// line. Codes 0 or 1.
int textRowInit(amatOutFile* O);
// The row comes as floats or as doubles (the other pointer null).
int textRowAppend(amatOutFile* O, const float* floats, const double* doubles);
int textRowClose(amatOutFile* O);

} // namespace matfile
