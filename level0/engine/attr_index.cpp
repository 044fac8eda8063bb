// Storage places of attribute values, the value block and its copies, the
// comparison of two value sets, and the attribute entries of the compiled
// rules file.
#include "level0/engine/attr_index.h"

#include <cassert>
#include <cstring>
#include <sstream>

#include "level0/engine/eval_expr.h"
#include "level0/engine/l0_services.h"
#include "level0/engine/tlm_compiled.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

namespace {

// Lays out the values of a model's attributes in one byte block and reads, writes, copies and
// compares them there. The layout counts attributes per area and value class, turns the counts
// into offsets, allocates the block and gives each attribute its place. Constants sit at the front
// in a part that copies share; variables follow in a part that each copy owns. Accessors map a
// place to one of the two parts, so one attribute table serves the original and its copies. The
// entries are read from and written to the rules file separately, without places, so a layout must
// precede access to values.
constexpr const char* SOURCE = "attr_index";

// The area of an attribute: 0 constant, 1 re-initialised variable, 2 other variable.
unsigned area_of(const TLM_ATTRIBUTE& a)
{
    // The constant test comes first, so a non-variable attribute lands in area 0 even when its
    // reinitialised flag is set.
    if (!a.variable)
        return 0;
    return a.reinitialised ? 1 : 2;
}

// Reals first (8 bytes), then booleans (whole words of 32), integers, symbols.
uint32_t area_layout(VALUE_AREA& area)
{
    // Offsets start from 0 here; the caller shifts them to the area's position in the block. With
    // 1 real, 33 booleans, 2 integers and 1 symbol, the reals start at 0, the booleans at 8 (two
    // words), the integers at 16, the symbols at 24, and 28 is returned.
    uint32_t at = 0;
    area.offset[CLASS_REAL] = at;
    area.size[CLASS_REAL] = 8 * area.count[CLASS_REAL];
    at += area.size[CLASS_REAL];
    area.offset[CLASS_BOOLEAN] = at;
    area.size[CLASS_BOOLEAN] = 4 * ((area.count[CLASS_BOOLEAN] + 31) / 32);
    at += area.size[CLASS_BOOLEAN];
    area.offset[CLASS_INTEGER] = at;
    area.size[CLASS_INTEGER] = 4 * area.count[CLASS_INTEGER];
    at += area.size[CLASS_INTEGER];
    area.offset[CLASS_SYMBOL] = at;
    area.size[CLASS_SYMBOL] = 4 * area.count[CLASS_SYMBOL];
    at += area.size[CLASS_SYMBOL];
    return at;
}

// Relies on symbols being laid out last. Once the offsets have been shifted, the result is a
// position in the whole block.
uint32_t area_end(const VALUE_AREA& area) { return area.offset[CLASS_SYMBOL] + area.size[CLASS_SYMBOL]; }

// Bit 0 is the lowest bit, bit 1 the highest, and the rest run downwards to bit 31 with mask 2.
// The outer remainder keeps bit 0 from shifting by 32, which is undefined.
uint32_t bit_mask(uint32_t bit) { return 1u << ((32u - bit) % 32u); }

// `limit` is the number of bytes the caller may still consume; it is charged before the read, so
// it drops even when the read fails.
bool read_u32(BINFILE& in, uint64_t& limit, uint32_t& v)
{
    if (limit < 4)
        return false;
    limit -= 4;
    return in.read_u32(v).ok();
}

// The value stored at `at`, or 0 where there is no such place (null).
template <class T> T load_value(const uint8_t* at)
{
    T v{};
    // Copied bytewise because an area can start at a multiple of 4 that is not a multiple of 8, so
    // a real may be unaligned.
    if (at != nullptr)
        std::memcpy(&v, at, sizeof v);
    return v;
}

// Stores `v` at `at`; a null place (out of the row) is left alone.
template <class T> void store_value(uint8_t* at, T v)
{
    if (at != nullptr)
        std::memcpy(at, &v, sizeof v);
}

} // namespace

// The result indexes the count and offset arrays of an area, so callers must rule out -1 first.
// Domains not named here, enumerated ones included, are stored as symbol words.
int value_class(int32_t domain)
{
    switch (domain) {
    case DOMAIN_NONE:
        return -1;
    case DOMAIN_BOOLEAN:
        return CLASS_BOOLEAN;
    case DOMAIN_INTEGER:
        return CLASS_INTEGER;
    case DOMAIN_REAL:
        return CLASS_REAL;
    default:
        return CLASS_SYMBOL;
    }
}

// ------------------------------------------------------ attribute entries

uint8_t TLM_ATTRIBUTE::flags() const
{
    return TLM_ATTRIBUTE_FLAGS{kind, domain, variable != 0, reinitialised != 0}.byte();
}

// Consumes three words and a flag byte, then a counted value list for the enumerated domain only.
// On false the entry may be partly filled.
bool TLM_ATTRIBUTE::read(BINFILE& in, uint64_t& limit)
{
    if (!read_u32(in, limit, name) || !read_u32(in, limit, label) || !read_u32(in, limit, initial) ||
        limit < 1)
        return false;
    unsigned char f = 0;
    --limit;
    if (!in.read_uchar(f).ok())
        return false;
    const TLM_ATTRIBUTE_FLAGS decoded = TLM_ATTRIBUTE_FLAGS::of_byte(f);
    reinitialised = decoded.reinitialised ? 1 : 0;
    variable = decoded.variable ? 1 : 0;
    domain = decoded.domain;
    kind = decoded.kind;
    values.clear();
    if (domain == DOMAIN_ENUMERATED) {
        uint32_t n = 0;
        // Checking the count against the remaining bytes before the resize keeps a damaged count
        // from causing a huge allocation.
        if (!read_u32(in, limit, n) || n > limit / 4)
            return false;
        values.resize(n);
        for (uint32_t& v : values)
            if (!read_u32(in, limit, v))
                return false;
    }
    return true;
}

// Field order and the condition for the value list must match read exactly, since the file carries
// no field markers.
void TLM_ATTRIBUTE::write(BINFILE& out) const
{
    out.write_u32(name).write_u32(label).write_u32(initial).write_uchar(flags());
    if (domain == DOMAIN_ENUMERATED) {
        out.write_u32(static_cast<uint32_t>(values.size()));
        for (uint32_t v : values)
            out.write_u32(v);
    }
}

// Three words and the flag byte make the 13-byte minimum: with 30 bytes left after the count, a
// count of 3 is refused before anything is allocated.
bool TLM_ATTRIBUTE_TAB::read(BINFILE& in, uint64_t& limit)
{
    uint32_t n = 0;
    // An entry takes at least 13 bytes.
    if (!read_u32(in, limit, n) || n > limit / 13)
        return false;
    assign(n, TLM_ATTRIBUTE());
    for (TLM_ATTRIBUTE& a : *this)
        if (!a.read(in, limit))
            return false;
    return true;
}

void TLM_ATTRIBUTE_TAB::write(BINFILE& out) const
{
    out.write_u32(static_cast<uint32_t>(size()));
    for (const TLM_ATTRIBUTE& a : *this)
        a.write(out);
}

// Returns a 1-based index so that 0 can mean not found; with duplicate names the first entry wins.
uint32_t TLM_ATTRIBUTE_TAB::find(uint32_t name) const
{
    for (size_t i = 0; i < size(); ++i)
        if ((*this)[i].name == name)
            return static_cast<uint32_t>(i + 1);
    return 0;
}

// ------------------------------------------------------------ the block

ATTR_VALUES::ATTR_VALUES(const ATTR_VALUES& other) { copy_from(other); }

// Only the own part is duplicated. The constants stay in the other set's block, so the set that
// made the layout must outlive its copies. A passed `block` must hold at least the other's own
// size and becomes this set's property.
void ATTR_VALUES::copy_from(const ATTR_VALUES& other, uint8_t* block)
{
    // The area table of the constants is left empty in a copy; access to them needs only the place
    // and the shared size.
    areas_[0] = VALUE_AREA();
    areas_[1] = other.areas_[1];
    areas_[2] = other.areas_[2];
    total_size_ = other.total_size_;
    own_size_ = other.own_size_;
    shared_size_ = other.shared_size_;
    reinit_size_ = other.reinit_size_;
    shared_block_ = other.shared_block_;
    expressions_ = other.expressions_;
    systems_ = other.systems_;
    modified_ = false;
    own_block_ = block != nullptr ? block : new uint8_t[own_size_ ? own_size_ : 1];
    if (own_size_)
        std::memcpy(own_block_, other.own_block_, own_size_);
}

// An own part that directly follows the shared part marks the set that made the layout, where both
// are one allocation freed through its start. Otherwise the constants belong to another set and
// only the own part is freed.
void ATTR_VALUES::release()
{
    if (shared_block_ != nullptr && own_block_ == shared_block_ + shared_size_)
        delete[] shared_block_;
    else
        delete[] own_block_;
    own_block_ = nullptr;
    shared_block_ = nullptr;
}

ATTR_VALUES& ATTR_VALUES::operator=(const ATTR_VALUES& other)
{
    if (this == &other)
        return *this;
    // A set with no own values yet takes everything from the other, including the pointer to the
    // shared constants. Otherwise its tables, shared pointer and modified flag stay as they are.
    if (own_size_ == 0 || own_block_ == nullptr) {
        release();
        copy_from(other);
        return *this;
    }
    // Values of the same model: only the own part is copied.
    assert(own_size_ == other.own_size_);
    std::memcpy(own_block_, other.own_block_, own_size_ < other.own_size_ ? own_size_ : other.own_size_);
    return *this;
}

// Unlike assignment, this also takes over the tables, the shared pointer and the sizes, and clears
// the modified flag.
void ATTR_VALUES::copy_over(const ATTR_VALUES& other)
{
    if (&other == this)
        return;
    // True when the own part is a separate allocation. Only then, and at equal size, can the
    // buffer be reused; an own part inside the layout's block cannot be kept apart from it.
    const bool own =
        own_block_ != nullptr && !(shared_block_ != nullptr && own_block_ == shared_block_ + shared_size_);
    if (!own || own_size_ != other.own_size_) {
        release();
        copy_from(other);
    } else {
        copy_from(other, own_block_);
    }
    // copy_from leaves these two members alone, so they are cleared here.
    init_depth_ = 0;
    init_stack_base_ = 0;
}

ATTR_VALUES::~ATTR_VALUES() { release(); }

void ATTR_VALUES::reset()
{
    release();
    for (VALUE_AREA& a : areas_)
        a = VALUE_AREA();
    total_size_ = own_size_ = shared_size_ = reinit_size_ = 0;
    expressions_ = nullptr;
    systems_ = nullptr;
    modified_ = false;
}

// Works in two passes: the first counts and fixes the offsets, the second hands out places.
// Repeating it renumbers the places in the attributes themselves, so sets copied from an earlier
// layout no longer match them.
void ATTR_VALUES::layout(EVAL_EXPR_TAB* expressions, TLM_EQUATION_TABLES* systems)
{
    release();
    expressions_ = expressions;
    systems_ = systems;
    for (VALUE_AREA& a : areas_)
        a = VALUE_AREA();
    std::vector<TLM_OBJECT>& objects = *expressions->objects();
    for (TLM_OBJECT& o : objects)
        for (TLM_ATTRIBUTE& a : o.attributes) {
            int c = value_class(a.domain);
            if (c < 0) {
                tlm_assertion_failed(SOURCE, 120, "incorrect_domain");
                continue;
            }
            ++areas_[area_of(a)].count[c];
        }
    shared_size_ = area_layout(areas_[0]);
    reinit_size_ = area_layout(areas_[1]);
    // Each area is shifted by the end of the one before, so area 1 must be shifted before its end
    // is taken. With 28 bytes of constants and 12 of re-initialised variables, area 1 starts at 28
    // and area 2 at 40.
    const uint32_t end0 = area_end(areas_[0]);
    for (uint32_t& off : areas_[1].offset)
        off += end0;
    const uint32_t size2 = area_layout(areas_[2]);
    const uint32_t end1 = area_end(areas_[1]);
    for (uint32_t& off : areas_[2].offset)
        off += end1;
    total_size_ = shared_size_ + reinit_size_ + size2;
    own_size_ = total_size_ - shared_size_;
    // The trailing parentheses zero the block, so values not yet set read as 0 or false.
    shared_block_ = new uint8_t[total_size_ ? total_size_ : 1]();
    own_block_ = shared_block_ + shared_size_;

    VALUE_COUNTERS counters[3];
    for (TLM_OBJECT& o : objects)
        for (TLM_ATTRIBUTE& a : o.attributes)
            assign_place(a, counters);
}

// `counters` must run through the whole pass, since the running number within area and class
// determines the place.
void ATTR_VALUES::assign_place(TLM_ATTRIBUTE& a, VALUE_COUNTERS counters[3])
{
    const int c = value_class(a.domain);
    if (c < 0) {
        tlm_assertion_failed(SOURCE, 160, "incorrect_domain");
        return;
    }
    const VALUE_AREA& area = areas_[area_of(a)];
    const uint32_t k = counters[area_of(a)].c[c]++;
    switch (c) {
    case CLASS_BOOLEAN:
        // A boolean's place is a bit number: byte offset of its word times 32, plus the bit. With
        // the booleans at byte 8, number 33 gets (8 + 4) * 32 + 1 = 385, which get_bit splits back
        // into byte 12 and bit 1.
        a.place = (area.offset[CLASS_BOOLEAN] + (k / 32) * 4) * 32 + k % 32;
        break;
    case CLASS_REAL:
        a.place = area.offset[CLASS_REAL] + 8 * k;
        break;
    default:
        a.place = area.offset[c] + 4 * k;
        break;
    }
}

// Places come from the layout and always lie in the block; a value read in a
// class other than its own (a damaged table) may not, and reads nothing.
const uint8_t* ATTR_VALUES::address(uint32_t byte_offset, uint32_t size) const
{
    // The sum is formed in 64 bits so that an offset near the top of the 32-bit range cannot wrap
    // round and pass the test.
    if (static_cast<uint64_t>(byte_offset) + size > total_size_)
        return nullptr;
    return byte_offset < shared_size_ ? shared_block_ + byte_offset
                                      : own_block_ + (byte_offset - shared_size_);
}

uint8_t* ATTR_VALUES::address(uint32_t byte_offset, uint32_t size)
{
    if (static_cast<uint64_t>(byte_offset) + size > total_size_)
        return nullptr;
    // Places count from the start of the shared part, so the own part is rebased. Writing a
    // constant goes to the shared block and shows in every set that uses it.
    return byte_offset < shared_size_ ? shared_block_ + byte_offset
                                      : own_block_ + (byte_offset - shared_size_);
}

bool ATTR_VALUES::get_bit(uint32_t place) const
{
    const uint8_t* at = address(place / 32, 4);
    if (at == nullptr)
        return false;
    uint32_t word;
    std::memcpy(&word, at, 4);
    return (word & bit_mask(place % 32)) != 0;
}

void ATTR_VALUES::set_bit(uint32_t place, bool value)
{
    uint8_t* at = address(place / 32, 4);
    if (at == nullptr)
        return;
    uint32_t word;
    std::memcpy(&word, at, 4);
    // The whole word is read, changed in one bit and written back, leaving the other 31 booleans
    // intact.
    word = value ? (word | bit_mask(place % 32)) : (word & ~bit_mask(place % 32));
    std::memcpy(at, &word, 4);
}

uint32_t ATTR_VALUES::get_word(uint32_t place) const { return load_value<uint32_t>(address(place, 4)); }

void ATTR_VALUES::set_word(uint32_t place, uint32_t value) { store_value(address(place, 4), value); }

double ATTR_VALUES::get_real(uint32_t place) const { return load_value<double>(address(place, 8)); }

void ATTR_VALUES::set_real(uint32_t place, double value) { store_value(address(place, 8), value); }

void ATTR_VALUES::set_value(TLM_ATTRIBUTE& a, const TLM_VALUE& v)
{
    // Comparison stops once a change has been noted, so a later write of an equal value cannot
    // clear the flag before take_modified does.
    const bool watch = a.watch && !modified_;
    switch (value_class(a.domain)) {
    case CLASS_BOOLEAN: {
        const bool b = v.boolean != 0;
        if (watch)
            modified_ = get_bit(a.place) != b;
        set_bit(a.place, b);
        break;
    }
    case CLASS_REAL:
        // The old value must be compared before it is overwritten. A NaN counts as changed even
        // when a NaN was stored before.
        if (watch)
            modified_ = get_real(a.place) != v.real;
        set_real(a.place, v.real);
        break;
    case CLASS_INTEGER:
    case CLASS_SYMBOL:
        if (watch)
            modified_ = get_word(a.place) != v.words[0];
        set_word(a.place, v.words[0]);
        break;
    default:
        tlm_assertion_failed("eval_expr", 240, "incorrect_domain");
        break;
    }
    // The state is kept in the attribute, not in the block, so it is not specific to this value
    // set.
    a.init_state = INIT_DONE;
}

// One place is used in both sets, so they must stem from the same layout. Neither the modified
// flag nor the attribute's initialisation state is touched.
void ATTR_VALUES::copy_value(const TLM_ATTRIBUTE& a, const ATTR_VALUES& other)
{
    switch (value_class(a.domain)) {
    case CLASS_BOOLEAN:
        set_bit(a.place, other.get_bit(a.place));
        break;
    case CLASS_REAL:
        set_real(a.place, other.get_real(a.place));
        break;
    case CLASS_INTEGER:
    case CLASS_SYMBOL:
        set_word(a.place, other.get_word(a.place));
        break;
    default:
        tlm_assertion_failed(SOURCE, 270, "faulty_domain");
        break;
    }
}

void ATTR_VALUES::reset_reinitialised(const ATTR_VALUES& other)
{
    // Re-initialised variables come first in the own part, so one copy from its start restores
    // them and leaves the other variables alone.
    if (reinit_size_ != 0)
        std::memcpy(own_block_, other.own_block_, reinit_size_);
}

// Swaps the pointer without a new layout and returns the old table, so a caller can put it back;
// neither table is freed.
EVAL_EXPR_TAB* ATTR_VALUES::set_expressions(EVAL_EXPR_TAB* table)
{
    EVAL_EXPR_TAB* previous = expressions_;
    expressions_ = table;
    return previous;
}

// Reading clears the flag, which lets set_value compare watched attributes again.
bool ATTR_VALUES::take_modified()
{
    const bool m = modified_;
    modified_ = false;
    return m;
}

// Appends to `list` without clearing it. The pointers lead into the objects' attribute vectors and
// become invalid if those are resized.
void ATTR_VALUES::modified_attributes(std::vector<TLM_ATTRIBUTE*>& list, bool registered_only,
                                      ATTR_VALUES& other)
{
    for (TLM_OBJECT& o : *expressions_->objects())
        for (TLM_ATTRIBUTE& a : o.attributes) {
            if (registered_only && !a.registered)
                continue;
            TLM_VALUE here, there;
            attribute_value(here, a);
            other.attribute_value(there, a);
            if (here.differs(there, a.domain))
                list.push_back(&a);
        }
}

void ATTR_VALUES::trace_modifications(ATTR_VALUES& before)
{
    const SYMBOL_TAB* names = expressions_->names();
    bool any = false;
    for (TLM_OBJECT& o : *expressions_->objects())
        for (TLM_ATTRIBUTE& a : o.attributes) {
            TLM_VALUE here, there;
            attribute_value(here, a);
            before.attribute_value(there, a);
            if (!here.differs(there, a.domain))
                continue;
            any = true;
            std::ostringstream text;
            text << '\t' << tlm_symbol_text(names, a.name) << '(' << tlm_symbol_text(names, o.name) << ")\t";
            // The earlier value is printed first, so each line reads old -> new.
            there.print(text, a.domain, names);
            text << " -> ";
            here.print(text, a.domain, names);
            l0_report_plain(msg::TLM_free_info, text.str().c_str());
        }
    if (!any)
        l0_report_plain(msg::TLM_no_modified_attr);
}
