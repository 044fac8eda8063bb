// Reading and writing a DYNTAB in a file.
//
// Serialised form: a 32-bit count, then the elements' bytes as they lie in
// memory; only for trivially copyable elements.  The table itself (utils/) knows
// nothing of files: these functions use its public operations only.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <type_traits>

#include "support/binfile/binfile.h"
#include "utils/dyntab.h"

// Count, then the nb elements' bytes.
template <class T, class I> void write_dyntab(BINFILE& f, const DYNTAB<T, I>& table)
{
    static_assert(std::is_trivially_copyable_v<T>, "serialised as bytes");
    uint32_t n = table.nb();
    f.write_u32(n);
    if (n)
        f.write_bytes(table.data(), uint64_t(sizeof(T)) * n);
}
template <class T, class I> void write_dyntab(std::ostream& os, const DYNTAB<T, I>& table)
{
    static_assert(std::is_trivially_copyable_v<T>, "serialised as bytes");
    uint32_t n = table.nb();
    os.write(reinterpret_cast<const char*>(&n), sizeof n);
    if (n)
        os.write(reinterpret_cast<const char*>(table.data()), std::streamsize(sizeof(T)) * n);
}

// Replaces the contents by a table read back; capacity and nb become the
// count read.  A count larger than what is left of the file, or a short
// read, leaves the table empty, fails the stream and gives false.
template <class T, class I> bool read_dyntab(BINFILE& f, DYNTAB<T, I>& table)
{
    static_assert(std::is_trivially_copyable_v<T>, "serialised as bytes");
    table.clear();
    uint32_t n = 0;
    if (!f.read_u32(n).ok())
        return false;
    if (n == 0)
        return true;
    uint64_t bytes = uint64_t(sizeof(T)) * n;
    if (bytes > f.remaining()) {
        f.set_failed();
        return false;
    }
    table.init(n);
    if (!f.read_bytes(table.data(), bytes)) {
        table.clear();
        return false;
    }
    table.set_nb(n);
    return true;
}
template <class T, class I> bool read_dyntab(std::istream& is, DYNTAB<T, I>& table)
{
    static_assert(std::is_trivially_copyable_v<T>, "serialised as bytes");
    table.clear();
    uint32_t n = 0;
    if (!is.read(reinterpret_cast<char*>(&n), sizeof n))
        return false;
    // The stream may not tell its length: the storage grows with what is
    // actually read, so a damaged count cannot claim more than twice the
    // bytes present.
    uint32_t done = 0;
    while (done < n) {
        uint32_t step = done > 4096 ? done : 4096;
        uint32_t chunk = n - done < step ? n - done : step;
        table.resize(done + chunk);
        table.set_nb(done);
        if (!is.read(reinterpret_cast<char*>(table.data() + done), std::streamsize(sizeof(T)) * chunk)) {
            table.clear();
            return false;
        }
        done += chunk;
        table.set_nb(done);
    }
    return true;
}
