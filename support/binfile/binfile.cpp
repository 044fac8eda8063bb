// Binary file stream: fixed-size values in the file's byte order.
#include "support/binfile/binfile.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

// Moves single values, zero-terminated texts and raw blocks between memory and a standard file
// buffer. Numeric values pass through read_value and write_value, which reverse the bytes when
// swap is set; texts and blocks keep their byte order. Calls can be chained because errors collect
// in the failed flag, and a short read also sets end_met. Writers should finish with
// close_written, since only there do buffered bytes and the final close enter the result.
BINFILE::~BINFILE()
{
    if (is_open())
        close();
}

bool BINFILE::open_read(const char* path)
{
    // A file buffer refuses to open while it already holds a file, so the previous one is closed
    // first.
    if (is_open())
        close();
    clear_error();
    // A directory opens but cannot be read, a pipe or a device cannot seek:
    // neither is a binary file.  Tested before opening, so that a pipe
    // without a writer does not block the open.
    struct stat st;
    // The null test must come first because stat needs a real path. stat follows symbolic links,
    // so a link to a regular file is accepted.
    if (path == nullptr || ::stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    return open(path, std::ios::in | std::ios::binary) != nullptr;
}

bool BINFILE::open_write(const char* path)
{
    if (is_open())
        close();
    clear_error();
    return open(path, std::ios::out | std::ios::binary | std::ios::trunc) != nullptr;
}

bool BINFILE::close_written()
{
    if (!is_open())
        return false;
    // Flush and close are stored separately so that the file is closed even when the flush fails.
    // An earlier failed write still makes the result false.
    const bool flushed = pubsync() == 0;
    const bool closed = close() != nullptr;
    return flushed && closed && !failed;
}

std::streamsize BINFILE::get_bytes(char* bytes, std::streamsize n)
{
    try {
        // The library may throw on a read error. Returning 0 turns that into a short read, which
        // the callers already handle.
        return sgetn(bytes, n);
    } catch (const std::ios_base::failure&) {
        return 0;
    }
}

BINFILE::int_type BINFILE::get_byte()
{
    try {
        return sbumpc();
    } catch (const std::ios_base::failure&) {
        return traits_type::eof();
    }
}

void BINFILE::reverse_bytes(void* bytes, unsigned n)
{
    unsigned char* b = static_cast<unsigned char*>(bytes);
    // Swaps the ends and moves inwards: for n = 4 it exchanges bytes 0 and 3, then 1 and 2, and
    // stops at i = 2, j = 2. Sizes 0 and 1 change nothing.
    for (unsigned i = 0, j = n; i + 1 < j; ++i) {
        --j;
        unsigned char t = b[i];
        b[i] = b[j];
        b[j] = t;
    }
}

// A value that lies whole in the get area (or fits whole in the put area)
// is copied there directly, as the buffer's own copy would do, without the
// virtual call; the buffer's routines handle the rest.
BINFILE& BINFILE::read_value(void* value, unsigned n)
{
    // The local buffer limits n to 8 and keeps an incomplete value away from the caller's
    // variable.
    unsigned char buf[8];
    std::streamsize got;
    if (n != 0 && egptr() - gptr() >= std::ptrdiff_t(n)) {
        std::memcpy(buf, gptr(), n);
        gbump(int(n));
        got = n;
    } else {
        got = get_bytes(reinterpret_cast<char*>(buf), n);
    }
    if (got != std::streamsize(n)) {
        failed = true;
        end_met = true;
        return *this; // the destination keeps its bytes
    }
    if (swap)
        reverse_bytes(buf, n);
    std::memcpy(value, buf, n);
    return *this;
}

BINFILE& BINFILE::write_value(const void* value, unsigned n)
{
    unsigned char buf[8];
    // Swapping works on this copy, so the caller's value stays as it was.
    std::memcpy(buf, value, n);
    if (swap)
        reverse_bytes(buf, n);
    if (n != 0 && epptr() - pptr() >= std::ptrdiff_t(n)) {
        std::memcpy(pptr(), buf, n);
        pbump(int(n));
    } else if (sputn(reinterpret_cast<const char*>(buf), n) != std::streamsize(n)) {
        failed = true;
    }
    return *this;
}

BINFILE& BINFILE::read_u32(uint32_t& v) { return read_value(&v, 4); }
BINFILE& BINFILE::write_u32(uint32_t v) { return write_value(&v, 4); }
BINFILE& BINFILE::read_i32(int32_t& v) { return read_value(&v, 4); }
BINFILE& BINFILE::write_i32(int32_t v) { return write_value(&v, 4); }
BINFILE& BINFILE::read_long(int32_t& v) { return read_value(&v, 4); }
BINFILE& BINFILE::write_long(int32_t v) { return write_value(&v, 4); }
BINFILE& BINFILE::read_char(char& v) { return read_value(&v, 1); }
BINFILE& BINFILE::write_char(char v) { return write_value(&v, 1); }
BINFILE& BINFILE::read_uchar(unsigned char& v) { return read_value(&v, 1); }
BINFILE& BINFILE::write_uchar(unsigned char v) { return write_value(&v, 1); }
BINFILE& BINFILE::read_float(float& v) { return read_value(&v, 4); }
BINFILE& BINFILE::write_float(float v) { return write_value(&v, 4); }
BINFILE& BINFILE::read_double(double& v) { return read_value(&v, 8); }
BINFILE& BINFILE::write_double(double v) { return write_value(&v, 8); }

BINFILE& BINFILE::write_text(const char* text)
{
    if (!text)
        text = "";
    // The terminating zero is written too, as read_text needs it to find the end. Null and empty
    // texts both become a single zero byte.
    return write_bytes(text, std::strlen(text) + 1);
}

// The text comes from malloc and belongs to the caller, who releases it with free. The old pointer
// is overwritten without being freed. An empty text gives null, as does a file ending before the
// zero, but only the latter sets failed.
BINFILE& BINFILE::read_text(char*& text)
{
    text = nullptr;
    std::string bytes;
    for (;;) {
        int_type c = get_byte();
        if (traits_type::eq_int_type(c, traits_type::eof())) {
            failed = true;
            end_met = true;
            return *this;
        }
        if (c == 0)
            break;
        bytes.push_back(traits_type::to_char_type(c));
    }
    if (bytes.empty())
        return *this;
    text = static_cast<char*>(std::malloc(bytes.size() + 1));
    if (!text)
        throw std::bad_alloc();
    std::memcpy(text, bytes.c_str(), bytes.size() + 1);
    return *this;
}

bool BINFILE::read_bytes(void* bytes, uint64_t n)
{
    char* p = static_cast<char*>(bytes);
    while (n > 0) {
        // Blocks go in pieces of at most 2^30 bytes, so 2.5 * 2^30 bytes take three reads. If a
        // later piece fails, the earlier ones are already in the destination.
        std::streamsize chunk = n > (1u << 30) ? std::streamsize(1) << 30 : std::streamsize(n);
        std::streamsize got = get_bytes(p, chunk);
        if (got != chunk) {
            failed = true;
            end_met = true;
            return false;
        }
        p += got;
        n -= uint64_t(got);
    }
    return true;
}

BINFILE& BINFILE::write_bytes(const void* bytes, uint64_t n)
{
    const char* p = static_cast<const char*>(bytes);
    while (n > 0) {
        std::streamsize chunk = n > (1u << 30) ? std::streamsize(1) << 30 : std::streamsize(n);
        if (sputn(p, chunk) != chunk) {
            failed = true;
            return *this;
        }
        p += chunk;
        n -= uint64_t(chunk);
    }
    return *this;
}

// Seeking by 0 from the current place only reports the position.
BINFILE::position BINFILE::tell_read() { return pubseekoff(0, std::ios::cur, std::ios::in); }
BINFILE::position BINFILE::tell_write() { return pubseekoff(0, std::ios::cur, std::ios::out); }

bool BINFILE::seek_read(position pos)
{
    position reached = pubseekpos(pos, std::ios::in);
    return same_position(reached, pos);
}

// Moving the writing position flushes what is buffered: a flush that fails
// shows as a failed seek, and fails the stream like a failed write.
void BINFILE::seek_write(position pos)
{
    if (std::streamoff(pubseekpos(pos, std::ios::out)) < 0)
        failed = true;
}

void BINFILE::seek_read(int64_t offset, std::ios_base::seekdir reference)
{
    pubseekoff(offset, reference, std::ios::in);
}

void BINFILE::seek_write(int64_t offset, std::ios_base::seekdir reference)
{
    if (std::streamoff(pubseekoff(offset, reference, std::ios::out)) < 0)
        failed = true;
}

uint64_t BINFILE::remaining()
{
    if (!is_open())
        return 0;
    // The position is saved before seeking to the end and restored afterwards, so reading
    // continues where it was. At byte 100 of a 250-byte file the result is 150; a closed file, a
    // failed seek or a position beyond the end gives 0.
    position here = pubseekoff(0, std::ios::cur, std::ios::in);
    if (std::streamoff(here) < 0)
        return 0;
    position end = pubseekoff(0, std::ios::end, std::ios::in);
    pubseekpos(here, std::ios::in);
    if (std::streamoff(end) < std::streamoff(here))
        return 0;
    return uint64_t(std::streamoff(end) - std::streamoff(here));
}
