// An output file written whole before it takes its name.
//
// TEMPORARY_OUTPUT makes a new file beside the target (same folder, so on the
// same file system) under a name of its own; the writer fills it, through
// stream() or by its path, and commit() renames it over the target once it
// is complete and closed, with the mode the target had (a new target gets
// the mode a plain creation would give it).  A temporary that is not
// committed, or whose commit fails, is removed: the target stays as it was.
// A target that exists and is not a regular file (a device, a pipe) is
// written in place: there is no file to keep.  A symbolic link is written
// through: the file it names is replaced.
#pragma once

#include <fstream>
#include <string>

class TEMPORARY_OUTPUT {
public:
    // Creates the temporary beside target; ready() is false when it cannot
    // be created (error() tells why).
    explicit TEMPORARY_OUTPUT(const char* target);
    // Removes the temporary unless it was committed.
    ~TEMPORARY_OUTPUT();
    TEMPORARY_OUTPUT(const TEMPORARY_OUTPUT&) = delete;
    TEMPORARY_OUTPUT& operator=(const TEMPORARY_OUTPUT&) = delete;

    bool ready() const { return !temporary_.empty(); }
    // The temporary's path ("" when not ready).
    const char* path() const { return temporary_.c_str(); }
    const char* target() const { return target_.c_str(); }
    // A binary stream on the temporary, opened (truncated) on first use.
    std::ostream& stream();

    // Closes the stream (when it was opened); false when the stream failed
    // at any point.  The temporary stays, to be read or committed.
    bool close_stream();
    // Closes the stream, gives the temporary the target's mode and renames
    // it over the target; false, with the temporary removed, when any of
    // these fails or when the stream failed at any point.
    bool commit();
    // Removes the temporary now; the target stays as it was.
    void discard();

    // The error number of the last failure (0 when none).
    int error() const { return error_; }
    // The system's text of that failure.
    const char* reason() const;

private:
    std::string target_;   // the name asked for
    std::string replaced_; // the file replaced: the target, or the file its link names
    std::string temporary_;
    std::ofstream stream_;
    bool opened_ = false;
    int error_ = 0;
    bool in_place_ = false;
};

// Moves a complete file to its place: a rename, and between two file systems
// a copy into a temporary beside `to` that is renamed over it, after which
// `from` is removed.  `to` only ever holds the old file or the whole new one.
// False on failure, with *error (when given) set to the error number; `from`
// is then left as it was.
bool move_into_place(const char* from, const char* to, int* error);
