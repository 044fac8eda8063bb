// Bounded reading of one section of a compiled rules file.
//
// SECTION_READER reads the little-endian fields of a section and never past
// its end: every count is checked against the bytes left before anything is
// allocated, and the first short or failed read makes the reader (and every
// later read) fail, so a damaged section is a refused section.
#pragma once

#include <cstdint>
#include <vector>

#include "level0/engine/tlm_compiled.h"
#include "support/binfile/binfile.h"

class SECTION_READER {
public:
    // Positioned at the start of `section`; not ok() when it cannot be reached.
    SECTION_READER(TLM_SECTION_FILE& file, unsigned section)
        : in_(file.stream()), left_(static_cast<uint64_t>(file.section(section).length))
    {
        ok_ = file.seek_section(section);
    }

    bool ok() const { return ok_ && in_.ok(); }
    // Bytes left in the section (readers of whole tables count it down).
    uint64_t& left() { return left_; }
    BINFILE& stream() { return in_; }
    void fail() { ok_ = false; }

    bool u32(uint32_t& v)
    {
        v = 0;
        if (!take(4))
            return false;
        in_.read_u32(v);
        return ok();
    }
    bool byte(uint8_t& v)
    {
        v = 0;
        if (!take(1))
            return false;
        unsigned char c = 0;
        in_.read_uchar(c);
        v = c;
        return ok();
    }
    bool real(double& v)
    {
        v = 0.0;
        if (!take(8))
            return false;
        in_.read_double(v);
        return ok();
    }
    // A count of records that take at least `least` bytes each.
    bool count(uint32_t& n, uint64_t least)
    {
        if (!u32(n))
            return false;
        if (n > left_ / least)
            return ok_ = false;
        return true;
    }
    // A counted list of records of at least `least` bytes, each read by `read`.
    template <class T, class F> bool list(std::vector<T>& v, uint64_t least, F read)
    {
        uint32_t n = 0;
        if (!count(n, least))
            return false;
        v.assign(n, T());
        for (T& x : v)
            if (!read(x))
                return false;
        return true;
    }
    // A counted list of 32-bit words.
    bool list(std::vector<uint32_t>& v)
    {
        return list(v, 4, [this](uint32_t& x) { return u32(x); });
    }

private:
    bool take(uint64_t bytes)
    {
        if (!ok() || left_ < bytes)
            return ok_ = false;
        left_ -= bytes;
        return true;
    }

    BINFILE& in_;
    uint64_t left_;
    bool ok_;
};
