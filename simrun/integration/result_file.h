// The result file of a simulation: one trajectory file ("qxres.mat" binary,
// "qxres.txt" text, by lform) with the names, descriptions and data
// information of the stored signals, a constants matrix and one row per
// output point appended to the time-varying matrix.  The file is flushed and
// consistent after every row, so a host can read it while the run goes on,
// and a run that ends early leaves every row written so far.
#pragma once

#include <cstdint>

// Opens the file (nothing when lres is not 1); 0 ok, 1 failure (reported).
int32_t resultFileOpen(const char* fileName, int32_t inputSignalFlag);
// Writes the rows the loop marked pending (resultRowPending: 2 the left-limit
// row first); 0 ok, 1 write error (reported).
int32_t resultFileWriteRow();
// Finishes and closes the file if one is open; idempotent.
void resultFileClose();
// The run mark read by the fatal-signal handler.
void resultFileMarkRun();
bool resultFileRunMarked();
bool resultFileOpened();
// The run-control status may be written: the result file was opened (or no
// file is written) or a row was written (the status-allowed flag of the
// runtime context).
bool resultFileWritten();
// Columns of a row (time included); 0 when no file is open.
int32_t resultFileColumns();
// The value as float, limited to +-3.4028235e38 (NaN stays NaN).
float clampToFloat(double value);
// Grid 5: the current row to the real-time interface; 0, or 2 on failure.
int32_t realTimeOutputRow(int32_t mode, double* nextPoint, int32_t* flag);
