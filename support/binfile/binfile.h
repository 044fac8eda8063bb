// Binary file stream of the processor.
//
// BINFILE is a file stream buffer with one flag added: whether multi-byte
// values are stored in the machine's byte order or reversed.  Every file of
// the system is built with the flag off, so all binary files (compiled rules,
// saved symbol tables, saved states) are little-endian.  Values are moved one
// at a time, with no alignment and no padding; a text is its bytes and a zero.
//
// Reading is checked: a read that meets the end of the file, or fails with an
// I/O error, leaves the unread bytes of the destination as they were and marks
// the stream as failed (no exception leaves the stream); ok() and at_end() let
// the caller ask afterwards, and remaining() bounds the counts read from a
// file before anything is allocated.  Writing is checked up to the disk:
// close_written() flushes and closes, and tells whether every byte got there.
#pragma once

#include <cstdint>
#include <fstream>
#include <ios>

class BINFILE : public std::basic_filebuf<char> {
public:
    using position = std::streampos;

    // Values in the machine's byte order (no reversal).
    BINFILE() = default;
    // Values in the machine's order when order is 1, reversed for any other order.
    explicit BINFILE(int order) : swap(order != 1) {}
    ~BINFILE() override;

    BINFILE(const BINFILE&) = delete;
    BINFILE& operator=(const BINFILE&) = delete;

    // Opens a file in binary mode for reading or for writing (truncated);
    // clears the failure state.  False when the file does not open; reading
    // also refuses what is not a regular file (a directory, a device, a pipe).
    bool open_read(const char* path);
    bool open_write(const char* path);
    // Flushes and closes a file opened for writing.  True when every write,
    // seek, the flush and the close succeeded; false also when no file was open.
    bool close_written();

    BINFILE& read_u32(uint32_t& value);
    BINFILE& write_u32(uint32_t value);
    BINFILE& read_i32(int32_t& value);
    BINFILE& write_i32(int32_t value);
    // The second pair of 4-byte signed integers, same encoding.
    BINFILE& read_long(int32_t& value);
    BINFILE& write_long(int32_t value);
    // One byte, never reversed.
    BINFILE& read_char(char& value);
    BINFILE& write_char(char value);
    BINFILE& read_uchar(unsigned char& value);
    BINFILE& write_uchar(unsigned char value);
    BINFILE& read_float(float& value);
    BINFILE& write_float(float value);
    BINFILE& read_double(double& value);
    BINFILE& write_double(double value);

    // The characters and one zero byte; a null text is a single zero byte.
    BINFILE& write_text(const char* text);
    // Bytes up to and including a zero byte: null for the empty text, else a
    // copy allocated with malloc that the caller frees.  When the file ends
    // before the zero byte the result is null and the stream is failed.
    BINFILE& read_text(char*& text);

    // Raw block transfer (no reversal).  read_bytes is false, and the stream
    // failed, when fewer than n bytes could be read.
    bool read_bytes(void* bytes, uint64_t n);
    BINFILE& write_bytes(const void* bytes, uint64_t n);

    position tell_read();
    position tell_write();
    // True when the position reached is the one asked.
    bool seek_read(position pos);
    void seek_write(position pos);
    void seek_read(int64_t offset, std::ios_base::seekdir reference);
    void seek_write(int64_t offset, std::ios_base::seekdir reference);
    static bool same_position(position a, position b) { return std::streamoff(a) == std::streamoff(b); }

    // Reverses n bytes in place.
    static void reverse_bytes(void* bytes, unsigned n);

    // False once a read came short or failed, or a write or a seek could not be done.
    bool ok() const { return !failed; }
    // True once a read met the end of the file.
    bool at_end() const { return end_met; }
    void clear_error()
    {
        failed = false;
        end_met = false;
    }
    // Marks the stream as failed (a reader found the file damaged).
    void set_failed() { failed = true; }
    // Bytes between the reading position and the end of the file; 0 when
    // no file is open or the file cannot seek.
    uint64_t remaining();

    bool swapping() const { return swap; }

private:
    BINFILE& read_value(void* value, unsigned n);
    BINFILE& write_value(const void* value, unsigned n);
    // The stream buffer's transfers, with a read error (which the standard
    // file buffer throws) turned into a failed stream.
    std::streamsize get_bytes(char* bytes, std::streamsize n);
    int_type get_byte();

    bool swap = false;
    bool failed = false;
    bool end_met = false;
};
