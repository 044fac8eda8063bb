// Process, path and time utilities of the language processor.
//
// The rest of the processor reaches the operating system through these
// operations instead of calling it directly: the program's own file and
// folder, the private temporary folder and unique temporary files, paths in
// canonical form, the environment, system error texts, pauses, bounded
// formatting, processor times and a small worker-thread record.
//
// Several operations keep their result in a process-wide buffer that the
// next call of the same operation overwrites; callers copy what they keep.
// Paths keep their case and their '/' separators; folders returned here end
// with '/'.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Longest path text the processor handles (the terminator not counted).
constexpr size_t TLM_PATH_MAX = 259;

// Pauses the calling thread.
void sleep_ms(uint32_t milliseconds);

// Formats printf-style at *position, writing at most room bytes including
// the terminator; returns the number of characters written (at most
// room - 1). The position itself is not moved: the caller advances it.
int format_at(char** position, size_t room, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Formats into a buffer of 520 bytes (519 characters and the terminator),
// truncating; returns the number of characters written.
constexpr size_t FORMAT_INTO_SIZE = 520;
int format_into(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The system's message for an error number; 0 means the calling thread's
// last error (errno). Valid until the next call.
const char* error_text(uint32_t code);
// Second name under which the server knows error_text.
inline const char* system_error_text(uint32_t code) { return error_text(code); }

// Full path of the program file (empty when the system cannot tell).
const char* program_file_name();
// Folder of the program file, ending with '/'.
const char* program_folder();
// The process's private temporary folder, ending with '/': a folder of mode
// 0700 created on first use under $TMPDIR (or /tmp), made again when it has
// vanished, removed at exit when it is empty. Empty text when it cannot be
// created.
const char* temp_folder();
// Creates a new empty file in temp_folder() named prefix + hexadecimal
// number + ".tmp" and returns its path; empty text on failure.
const char* temp_file_name(const char* prefix);

// This platform has no short names: writes the path itself into out
// (TLM_PATH_MAX + 1 bytes) when the file exists and the path fits; returns
// its length, 0 on failure.
uint32_t short_path_name(const char* path, char* out);

// The program's version "%d.%d.%d.%d": the version of this build, never empty.
const char* process_version();

// True when the environment holds the variable the workbench sets for the
// processes it starts, MMI_Simu, whatever the case of its name.
bool workbench_environment();

// Sets an environment variable; with overwrite false an existing variable
// is left as it is. 0 on success, -1 on failure.
int set_environment(const char* name, const char* value, bool overwrite);
// Removes a variable from the environment; 0 on success, -1 on failure.
int unset_environment(const char* name);

// Replaces every '/' of the text by '\' in place and returns it. A text
// operation: the paths of this platform keep their '/'.
char* to_backslashes(char* path);

// Absolute form of a path (resolved against the current folder, "." and
// ".." removed, symbolic links of the existing part resolved), case and '/'
// kept, written into out (TLM_PATH_MAX + 1 bytes, truncated); returns out.
char* canonical_path(char* out, const char* path);

// Closes a file descriptor; true on success.
bool close_handle(int handle);

// True when the file exists and its mode bits grant the effective user both
// reading and writing (the superuser counts as granted when any class of
// the mode grants it).
bool file_is_read_write(const char* path);
// True when a file (of any kind but a folder) exists at the path.
bool file_exists(const char* path);
// Why the path cannot be read as a file: 0 when it opens for reading,
// ENOENT when nothing is there, EISDIR for a folder, else the error of the
// opening (the test never waits on a pipe).
int file_read_error(const char* path);
// True when the path names a character or block device (reading one may
// never end, as /dev/zero's does).
bool is_device(const char* path);
// Removes what the path names when it is a regular file, never a device, a
// folder or a symbolic link: the clean-up of an output left incomplete.
// True when a file was removed.
bool remove_regular_file(const char* path);

// Number of processors online.
uint32_t cpu_count();

// Copies at most count characters of text at *position (no terminator added
// when the text is longer).
void copy_at(char** position, const char* text, size_t count);
// Appends addition to text in place and returns text (the caller provides
// the room).
char* append_text(char* text, const char* addition);
// Appends addition to the text at *position and returns the position.
char* append_at(char** position, const char* addition);

// Path of a special folder by its number; 37 is the system folder. Empty
// text for numbers this platform has no folder for.
const char* special_folder(int32_t number);
// A settable folder, on first use program_folder().
const char* base_folder();
// Replaces base_folder() (null gives the empty text).
void set_base_folder(const char* folder);

// Version strings of a module: programs of this platform carry none, so
// both outputs (when given) receive "unknown" and the result is false.
// version and legal, when given, hold TLM_PATH_MAX + 1 bytes.
bool file_version_info(const char* module, char* version, char* legal);

// Formats a duration: %H hours, %M minutes, %S seconds ("%02d", each
// subtracting what it printed), %Y the remaining milliseconds ("%03d"), any
// other letter -1 ("%02d"); "%%" is copied as two characters. Valid until
// the next call (at most 199 characters).
const char* format_duration(const char* format, int64_t milliseconds);

// User-mode processor time in milliseconds of a process (pid) or thread
// (the current one for 0); 0 when the system cannot tell.
uint64_t process_cpu_ms(int process);
uint64_t thread_cpu_ms(int thread);
// System time in milliseconds since 1 January 1601 (UTC).
uint64_t now_ms();

// Opening a document with its associated program: this platform offers no
// such service to the processor, so the result is false.
bool open_document(const char* path);

// A thread running its virtual run(): state 1 starting, 2 running,
// 3 finished.
class WORKER_THREAD {
public:
    virtual void run() = 0;
    virtual ~WORKER_THREAD();

    // Starts run() (on the calling thread when run_inline is set) and returns
    // once the thread runs; false when no thread could be started.
    bool start();
    // Waits for the end of the thread; true unless the time-out (ms,
    // UINT32_MAX without limit) expired.
    bool wait(uint32_t milliseconds);

    bool run_inline = false;
    int32_t state = 0;
    uint32_t thread_id = 0;

private:
    static void* body(void* self);
    unsigned long thread_ = 0;
    bool joinable_ = false;
};
