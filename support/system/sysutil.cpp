// Process, path and time utilities over POSIX (see sysutil.h).
//
// The process-wide result buffers are plain static arrays; every write into
// them is bounded. The private temporary folder is created once, with mode
// 0700, and removed at exit when nothing was left in it.
#include "support/system/sysutil.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

// Wraps the operating system's files, paths, environment, clocks and threads for the rest of the
// processor. The program's file and folder and the temporary folder are worked out on first use
// and kept in static buffers, whose empty first byte means not yet known. temp_file_name builds on
// temp_folder, and program_folder on program_file_name, so an empty text from the lower one passes
// up as an empty result. In a WORKER_THREAD, start() and body() hand over through the state field,
// and wait() joins the thread.
extern char** environ;

namespace {

// Copies text into a buffer of size bytes, truncating.
void copy_bounded(char* out, size_t size, const char* text)
{
    // size must be at least 1: up to size - 1 bytes are copied and one byte stays for the
    // terminator.
    size_t n = strnlen(text, size - 1);
    memcpy(out, text, n);
    out[n] = '\0';
}

char program_file_buf[TLM_PATH_MAX + 1];
char program_folder_buf[TLM_PATH_MAX + 1];
char temp_folder_buf[TLM_PATH_MAX + 1];
char temp_file_buf[TLM_PATH_MAX + 1];
char special_folder_buf[TLM_PATH_MAX + 1];
char base_folder_buf[TLM_PATH_MAX + 1];
bool base_folder_set = false;
char duration_buf[200];
std::string error_buf;

// Removes the private temporary folder at exit when it is empty.
void remove_temp_folder()
{
    // rmdir refuses a folder that still holds files. The buffer is read at exit, so the folder
    // made last is the one removed.
    if (temp_folder_buf[0] != '\0')
        rmdir(temp_folder_buf);
}

// True when the mode grants the effective user the access bits given as
// owner bits (S_IRUSR, S_IWUSR).
bool mode_grants(const struct stat& st, mode_t owner_bits)
{
    mode_t group_bits = owner_bits >> 3, other_bits = owner_bits >> 6;
    uid_t uid = geteuid();
    if (uid == 0)
        return (st.st_mode & (owner_bits | group_bits | other_bits)) != 0;
    // The first class that matches decides alone: an owner whose file has mode 0044 gets no read
    // access although group and others do.
    if (st.st_uid == uid)
        return (st.st_mode & owner_bits) != 0;
    if (st.st_gid == getegid())
        return (st.st_mode & group_bits) != 0;
    return (st.st_mode & other_bits) != 0;
}

} // namespace

void sleep_ms(uint32_t milliseconds)
{
    struct timespec ts;
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    // nanosleep writes the time still to go into its second argument, so after a signal the loop
    // sleeps only the rest.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

int format_at(char** position, size_t room, const char* format, ...)
{
    if (room == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(*position, room, format, args);
    va_end(args);
    if (n < 0) {
        (*position)[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the full text would have had. Reporting room - 1 for a cut text
    // lets the caller advance by the result and stay inside the buffer: 15 characters into a room
    // of 10 give 9.
    return static_cast<size_t>(n) >= room ? static_cast<int>(room - 1) : n;
}

int format_into(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, FORMAT_INTO_SIZE, format, args);
    va_end(args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(n) >= FORMAT_INTO_SIZE ? static_cast<int>(FORMAT_INTO_SIZE - 1) : n;
}

const char* error_text(uint32_t code)
{
    int err = code == 0 ? errno : static_cast<int>(code);
    char buf[256];
    // The GNU strerror_r returns the text, possibly not in buf.
    const char* text = strerror_r(err, buf, sizeof buf);
    error_buf.assign(text ? text : "");
    return error_buf.c_str();
}

const char* program_file_name()
{
    if (program_file_buf[0] == '\0') {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        // readlink adds no terminator, hence the explicit one below. A path longer than
        // TLM_PATH_MAX is not cut, because a cut path would name another file; the buffer stays
        // empty and the next call tries again.
        if (n > 0 && static_cast<size_t>(n) <= TLM_PATH_MAX) {
            memcpy(program_file_buf, buf, static_cast<size_t>(n));
            program_file_buf[n] = '\0';
        }
    }
    return program_file_buf;
}

const char* program_folder()
{
    if (program_folder_buf[0] == '\0') {
        const char* file = program_file_name();
        const char* slash = strrchr(file, '/');
        if (slash != nullptr) {
            size_t n = static_cast<size_t>(slash - file) + 1;
            memcpy(program_folder_buf, file, n);
            program_folder_buf[n] = '\0';
        }
    }
    return program_folder_buf;
}

const char* temp_folder()
{
    // Made again when it has vanished (someone cleaned the temporary area).
    struct stat st;
    if (temp_folder_buf[0] != '\0' && (stat(temp_folder_buf, &st) != 0 || !S_ISDIR(st.st_mode)))
        temp_folder_buf[0] = '\0';
    if (temp_folder_buf[0] == '\0') {
        static bool cleanup_registered = false;
        const char* base = getenv("TMPDIR");
        if (base == nullptr || base[0] != '/')
            base = "/tmp";
        char templ[TLM_PATH_MAX + 1];
        size_t len = strlen(base);
        while (len > 1 && base[len - 1] == '/')
            --len;
        int n = snprintf(templ, sizeof templ, "%.*s/tlmp-XXXXXX", static_cast<int>(len), base);
        // One more byte is held back for the '/' appended after mkdtemp: with 260 bytes the
        // template may have at most 258 characters.
        if (n <= 0 || static_cast<size_t>(n) >= sizeof templ - 1)
            return temp_folder_buf;
        if (mkdtemp(templ) == nullptr)
            return temp_folder_buf; // mode 0700
        size_t tl = strlen(templ);
        memcpy(temp_folder_buf, templ, tl);
        temp_folder_buf[tl] = '/';
        temp_folder_buf[tl + 1] = '\0';
        if (!cleanup_registered)
            atexit(remove_temp_folder);
        cleanup_registered = true;
    }
    return temp_folder_buf;
}

// Tries numbers from 1 to FFFF until one is free. The counter carries on between calls, so a later
// call starts past the numbers already tried; the first call with prefix "ab" tries "ab1.tmp", and
// number 255 gives "abFF.tmp".
const char* temp_file_name(const char* prefix)
{
    static uint32_t counter = 0;
    temp_file_buf[0] = '\0';
    const char* folder = temp_folder();
    if (folder[0] == '\0')
        return temp_file_buf;
    if (prefix == nullptr)
        prefix = "";
    char path[TLM_PATH_MAX + 1];
    for (int attempt = 0; attempt < 65536; ++attempt) {
        uint32_t number = (++counter) & 0xFFFF;
        if (number == 0)
            number = ++counter & 0xFFFF;
        int n = snprintf(path, sizeof path, "%s%s%X.tmp", folder, prefix, number);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof path)
            return temp_file_buf;
        // O_EXCL makes the existence check and the creation one step, so two processes cannot both
        // receive the same name. Only EEXIST leads to another number.
        int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            copy_bounded(temp_file_buf, sizeof temp_file_buf, path);
            return temp_file_buf;
        }
        if (errno != EEXIST)
            return temp_file_buf;
    }
    return temp_file_buf;
}

uint32_t short_path_name(const char* path, char* out)
{
    out[0] = '\0';
    if (path == nullptr)
        return 0;
    size_t n = strlen(path);
    struct stat st;
    if (n == 0 || n > TLM_PATH_MAX || stat(path, &st) != 0)
        return 0;
    memcpy(out, path, n + 1);
    return static_cast<uint32_t>(n);
}

// The version of this build, "major.minor.release.build"; raised with each
// release (programs of this platform carry no version resource).
const char* process_version() { return "1.0.0.0"; }

bool workbench_environment()
{
    // The workbench sets MMI_Simu; other callers spell it MMI_SIMU: any case.
    static const char name[] = "MMI_SIMU";
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const char* entry = *e;
        size_t i = 0;
        // The end of entry stops the loop too, because its '\0' differs from the character of name
        // expected there. Requiring '=' right after keeps a longer name such as MMI_SIMULATOR from
        // matching; an empty value still counts.
        while (name[i] != '\0' && toupper(static_cast<unsigned char>(entry[i])) == name[i])
            ++i;
        if (name[i] == '\0' && entry[i] == '=')
            return true;
    }
    return false;
}

int set_environment(const char* name, const char* value, bool overwrite)
{
    if (name == nullptr || name[0] == '\0' || strchr(name, '=') != nullptr)
        return -1;
    return setenv(name, value ? value : "", overwrite ? 1 : 0) == 0 ? 0 : -1;
}

int unset_environment(const char* name)
{
    if (name == nullptr || name[0] == '\0' || strchr(name, '=') != nullptr)
        return -1;
    return unsetenv(name) == 0 ? 0 : -1;
}

char* to_backslashes(char* path)
{
    for (char* p = path; *p != '\0'; ++p)
        if (*p == '/')
            *p = '\\';
    return path;
}

// Lets realpath resolve the longest leading part that exists, then joins the missing rest by text
// alone. With /a present and /a/b absent, "/a/b/../x" splits into "/a" and "b/../x"; b is added,
// ".." takes it off again and the result is "/a/x". out is cleared before path is read, so they
// must be different buffers.
char* canonical_path(char* out, const char* path)
{
    out[0] = '\0';
    if (path == nullptr)
        return out;
    std::string full;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return out;
        full = cwd;
        full += '/';
    }
    full += path;
    // Resolve the longest existing leading part, then append the rest.
    std::string head = full, tail;
    char resolved[PATH_MAX];
    while (true) {
        if (realpath(head.c_str(), resolved) != nullptr)
            break;
        size_t slash = head.find_last_of('/');
        // No part below the root could be resolved, so all of full after its leading '/' goes
        // through the textual step.
        if (slash == std::string::npos || slash == 0) {
            resolved[0] = '\0';
            tail = full.substr(1);
            break;
        }
        std::string part = head.substr(slash + 1);
        if (!tail.empty()) {
            part += '/';
            part += tail;
        }
        tail.swap(part);
        head.erase(slash);
    }
    // Lexical normalisation of the remaining part.
    std::string result = resolved[0] == '/' && resolved[1] == '\0' ? "" : resolved;
    size_t start = 0;
    while (start <= tail.size()) {
        size_t end = tail.find('/', start);
        if (end == std::string::npos)
            end = tail.size();
        std::string part = tail.substr(start, end - start);
        if (part == "..") {
            // At the root result is empty and ".." leaves it so: "/nope/../../x" with no /nope
            // gives "/x".
            size_t slash = result.find_last_of('/');
            result.erase(slash == std::string::npos ? 0 : slash);
        } else if (!part.empty() && part != ".") {
            result += '/';
            result += part;
        }
        start = end + 1;
    }
    if (result.empty())
        result.push_back('/');
    copy_bounded(out, TLM_PATH_MAX + 1, result.c_str());
    return out;
}

bool close_handle(int handle) { return handle >= 0 && close(handle) == 0; }

bool file_is_read_write(const char* path)
{
    struct stat st;
    if (path == nullptr || stat(path, &st) != 0)
        return false;
    return mode_grants(st, S_IRUSR) && mode_grants(st, S_IWUSR);
}

bool file_exists(const char* path)
{
    struct stat st;
    return path != nullptr && path[0] != '\0' && stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

int file_read_error(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return ENOENT;
    struct stat st;
    if (stat(path, &st) != 0)
        return errno;
    // Opening a folder with O_RDONLY can succeed, so a folder is told apart by its mode first.
    if (S_ISDIR(st.st_mode))
        return EISDIR;
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    close(fd);
    return 0;
}

bool is_device(const char* path)
{
    struct stat st;
    return path != nullptr && stat(path, &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}

bool remove_regular_file(const char* path)
{
    struct stat st;
    // lstat looks at the link itself where stat would follow it, so a symbolic link fails the
    // S_ISREG test and stays.
    return path != nullptr && lstat(path, &st) == 0 && S_ISREG(st.st_mode) && unlink(path) == 0;
}

uint32_t cpu_count()
{
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<uint32_t>(n) : 1;
}

void copy_at(char** position, const char* text, size_t count)
{
    size_t n = strnlen(text, count);
    memcpy(*position, text, n);
    if (n < count)
        (*position)[n] = '\0';
}

char* append_text(char* text, const char* addition)
{
    // The lengths are computed before the move and memmove allows overlap, so addition may be text
    // itself: "ab" becomes "abab".
    memmove(text + strlen(text), addition, strlen(addition) + 1);
    return text;
}

char* append_at(char** position, const char* addition)
{
    append_text(*position, addition);
    return *position;
}

const char* special_folder(int32_t number)
{
    special_folder_buf[0] = '\0';
    if (number == 37)
        copy_bounded(special_folder_buf, sizeof special_folder_buf, "/usr/lib/");
    return special_folder_buf;
}

const char* base_folder()
{
    // A flag and not an empty buffer marks the folder as set, so an empty text given to
    // set_base_folder stays and is not replaced by program_folder().
    if (!base_folder_set) {
        copy_bounded(base_folder_buf, sizeof base_folder_buf, program_folder());
        base_folder_set = true;
    }
    return base_folder_buf;
}

void set_base_folder(const char* folder)
{
    copy_bounded(base_folder_buf, sizeof base_folder_buf, folder ? folder : "");
    base_folder_set = true;
}

bool file_version_info(const char*, char* version, char* legal)
{
    if (version != nullptr)
        strcpy(version, "unknown");
    if (legal != nullptr)
        strcpy(legal, "unknown");
    return false;
}

// %H, %M and %S take their whole units out of rest, so the order of the letters matters. 3723004
// ms with "%H:%M:%S.%Y" gives "01:02:03.004", while "%M" alone gives "62". %Y prints rest without
// reducing it.
const char* format_duration(const char* format, int64_t milliseconds)
{
    char* out = duration_buf;
    size_t room = sizeof duration_buf;
    size_t len = 0;
    int64_t rest = milliseconds;
    auto put = [&](const char* text, size_t n) {
        // len never passes room - 1, which keeps a byte for the terminator written at the end;
        // text beyond 199 characters is dropped.
        if (len + n >= room)
            n = room - 1 - len;
        memcpy(out + len, text, n);
        len += n;
    };
    for (const char* p = format ? format : ""; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == '%') {
            put(p, 2);
            ++p;
            continue;
        }
        if (p[0] != '%' || p[1] == '\0') {
            put(p, 1);
            continue;
        }
        char number[32];
        long long value;
        const char* form = "%02lld";
        switch (p[1]) {
        case 'H':
            value = rest / 3600000;
            rest -= value * 3600000;
            break;
        case 'M':
            value = rest / 60000;
            rest -= value * 60000;
            break;
        case 'S':
            value = rest / 1000;
            rest -= value * 1000;
            break;
        case 'Y':
            value = rest;
            form = "%03lld";
            break;
        default:
            value = -1;
            break;
        }
        int n = snprintf(number, sizeof number, form, value);
        put(number, static_cast<size_t>(n));
        ++p;
    }
    out[len] = '\0';
    return duration_buf;
}

uint64_t process_cpu_ms(int process)
{
    if (process == 0 || process == getpid()) {
        struct rusage ru;
        if (getrusage(RUSAGE_SELF, &ru) != 0)
            return 0;
        return static_cast<uint64_t>(ru.ru_utime.tv_sec) * 1000 +
               static_cast<uint64_t>(ru.ru_utime.tv_usec) / 1000;
    }
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/stat", process);
    FILE* f = fopen(path, "r");
    if (f == nullptr)
        return 0;
    char line[1024];
    size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    line[n] = '\0';
    // Field 14 (utime, in clock ticks) follows the parenthesised name.
    const char* p = strrchr(line, ')');
    if (p == nullptr)
        return 0;
    unsigned long long utime = 0;
    // p + 2 skips the ')' and the space. The starred conversions read fields 3 to 13 without
    // storing them, so the count returned is 1 when utime was found.
    if (sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu", &utime) != 1)
        return 0;
    long ticks = sysconf(_SC_CLK_TCK);
    return ticks > 0 ? utime * 1000 / static_cast<uint64_t>(ticks) : 0;
}

uint64_t thread_cpu_ms(int thread)
{
    if (thread == 0) {
        struct rusage ru;
        if (getrusage(RUSAGE_THREAD, &ru) != 0)
            return 0;
        return static_cast<uint64_t>(ru.ru_utime.tv_sec) * 1000 +
               static_cast<uint64_t>(ru.ru_utime.tv_usec) / 1000;
    }
    return 0;
}

uint64_t now_ms()
{
    // Milliseconds from 1 January 1601 to 1 January 1970.
    constexpr uint64_t epoch_offset = 11644473600ULL * 1000;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return epoch_offset + static_cast<uint64_t>(ts.tv_sec) * 1000 +
           static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

bool open_document(const char*) { return false; }

WORKER_THREAD::~WORKER_THREAD()
{
    // A thread that was started and not yet joined is detached, so that its resources are released
    // when it ends. body() still writes state after run() returns, so the object must outlive the
    // thread.
    if (joinable_)
        pthread_detach(static_cast<pthread_t>(thread_));
}

void* WORKER_THREAD::body(void* self)
{
    auto* worker = static_cast<WORKER_THREAD*>(self);
    // thread_id is stored before state becomes 2, so the caller of start() finds it set once
    // start() returns true.
    worker->thread_id = static_cast<uint32_t>(syscall(SYS_gettid));
    __atomic_store_n(&worker->state, 2, __ATOMIC_SEQ_CST);
    worker->run();
    // Finished, unless run() moved the state further on.
    int32_t expected = __atomic_load_n(&worker->state, __ATOMIC_SEQ_CST);
    // A failed exchange loads the current state into expected and the loop tests again, so a value
    // of 3 or more set by run() is not overwritten.
    while (expected < 3 && !__atomic_compare_exchange_n(&worker->state, &expected, 3, false, __ATOMIC_SEQ_CST,
                                                        __ATOMIC_SEQ_CST)) {
    }
    return nullptr;
}

bool WORKER_THREAD::start()
{
    // Set before the thread exists: set afterwards, it could overwrite the 2 or 3 written by
    // body() and leave the loop below waiting for ever.
    __atomic_store_n(&state, 1, __ATOMIC_SEQ_CST);
    if (run_inline) {
        body(this);
        return true;
    }
    pthread_t t;
    if (pthread_create(&t, nullptr, &WORKER_THREAD::body, this) != 0)
        return false;
    thread_ = static_cast<unsigned long>(t);
    joinable_ = true;
    // Looks every 100 ms, so start() may return about that much after the thread began. A run()
    // that has already ended shows 3, which ends the loop as well.
    while (__atomic_load_n(&state, __ATOMIC_SEQ_CST) < 2)
        sleep_ms(100);
    return true;
}

bool WORKER_THREAD::wait(uint32_t milliseconds)
{
    if (!joinable_)
        return true;
    pthread_t t = static_cast<pthread_t>(thread_);
    int rc;
    if (milliseconds == UINT32_MAX) {
        rc = pthread_join(t, nullptr);
    } else {
        struct timespec deadline;
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
        // tv_nsec must stay below one second. 1500 ms added at 10.7 s gives 11 s and 1200000000
        // ns, carried to 12.2 s.
        if (deadline.tv_nsec >= 1000000000L) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000L;
        }
        rc = pthread_timedjoin_np(t, nullptr, &deadline);
    }
    // joinable_ stays true after a time-out, so wait() can be called again; once joined it is
    // cleared, because a thread may be joined only once.
    if (rc != 0)
        return false;
    joinable_ = false;
    return true;
}
