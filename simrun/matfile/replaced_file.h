// A whole output file written under a temporary name and renamed over its
// target once complete.
//
// replacedFileBegin makes a new file beside the target (same folder, so on
// the same file system); the writer fills it by its path, and
// replacedFileCommit gives it the target's mode (a new target the mode a
// plain creation gives) and renames it over the target.  A temporary that is
// discarded, or whose commit fails, is removed: the target stays as it was.
// A target that exists and is not a regular file (a device such as
// /dev/full, a pipe) is written in place: there is no file to keep.
#pragma once

#include <string>

struct ReplacedFile {
    std::string target;
    std::string temporary; // the path written; the target itself in place
    bool inPlace = false;
};

// Prepares the file to write; 0 on success, else the error number (the
// record then names nothing to write).
int replacedFileBegin(ReplacedFile* file, const char* target);
// Puts the written temporary in place of the target; 0 on success, else the
// error number, the temporary removed.
int replacedFileCommit(ReplacedFile* file);
// Removes the temporary; the target stays as it was.
void replacedFileDiscard(ReplacedFile* file);
