// Run control through files: a host watches the program's progress in
// "status." and its outcome in "success." or "failure.", and steers it by
// "stop." and by lines of "request.".
//
// Windows drops a trailing dot from a file name, so the files written
// "status." ... "request." are "status" ... "request" on disk; the backups
// follow the "%.190sbak" rule on the written name ("request.bak", "stop.bak").
// runControlPath() is the one place that maps a written name to the disk.
#pragma once

#include <cstdint>
#include <string>

#include "simrun/model_interface.h"

// runControlPath (the disk name of a run-control file written as `name`: a
// trailing dot is dropped) and writeStatusFile are declared with the model's
// interface, since the translated model writes its status itself.
// The disk name of its backup: "%.190sbak" of the written name.
std::string runControlBackupPath(const char* name);

// Renames the file to its backup, reads its first line (at most 99
// characters) into buffer (100 bytes), removes the backup; 0 when there was
// no file to rename, else 1.
int32_t takeStopFile(const char* fileName, char* buffer);

// Called with each line of a request file.
using RequestLineCallback = void (*)(const char* line);
// Renames the file to its backup (0 when that fails), reads its lines (up to
// 1,999 characters each) to the handler and the callback, removes the backup;
// 1 once renamed.
int32_t readRequestFile(const char* fileName, double* parameters, double* second, void* data, double* third,
                        RequestLineHandler handler, RequestLineCallback callback);
// Installs the host's request-line handler (none in this program).
void setRequestHandler(RequestLineHandler handler);

// Variable look-up used by "set" commands: kind, 1-based index and factor of
// a name; returns 0 when the name is unknown.  Installed by the registry.
using VariableLookup = int32_t (*)(const char* name, int32_t* kind, int32_t* index, double* factor);
void setVariableLookup(VariableLookup lookup);

// The request-line handler a host can install: "tscale_=", "realtime_=" and
// "set %ul name value" commands separated by ";".
int applyRequestLine(const char* line, int vectorsPresent, double* parameters, double* second, void* data,
                     double* third);
// A line that is exactly "Stop" or "Stop\n" sets the stop flag.
void stopRequestLine(const char* line);
// Reads "request." with the installed handler; returns the stop flag.
int32_t pollRequestFile(double* parameters, double* second, void* data, double* third);
// At an output point: 1 when the simulation must stop, else 0.
int32_t serveRunControl(double time);
// "Finished\n" to "success." (success 1) or "Failed\n" to "failure.", the
// other of the two removed, then the same text to "status."; the result of
// the last write.
int32_t writeFinalStatus(int32_t success);
// Removes "success." and "failure." of an earlier run, so that while this run
// works a host sees no outcome.
void removeOutcomeFiles();

// The millisecond clock of serveRunControl (a monotonic clock by default;
// tests install their own).  A reading of -1 means "no clock".
using RunControlClock = double (*)();
void setRunControlClock(RunControlClock clock);
// Forgets the clock mark (as at program start).
void resetRunControlClock();
