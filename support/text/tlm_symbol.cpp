// Symbol tables: interning, renaming, saving and rebuilding from the pool.
#include "support/text/tlm_symbol.h"

#include "support/binfile/dyntab_file.h"
#include "support/system/startup_priority.h"

#include <algorithm>
#include <cassert>
#include <cstring>

// Gives texts numbers, 1 plus their offset in one pool, and keeps two ways from text to number:
// bucket chains through entries_, and an open-addressing index. Searches go through the index
// alone; the chains serve rename and drop_since, so a change must keep both in step with the pool.
// A new text passes from intern or add to append, which extends pool, entry list, chain and index
// in that order. Only the pool and bucket count are saved; rebuild derives the rest. While a
// document is open, new value texts go to a second table owned by the first.
SYMBOL_TAB name_table TLM_STARTUP(STARTUP_NAME_TABLE);
SYMBOL_TAB* message_key_table = nullptr;

SYMBOL_TAB& message_keys()
{
    // The pointer is null before any constructor runs, so another global object's constructor may
    // call this whatever the order of initialisation.
    if (!message_key_table)
        message_key_table = new SYMBOL_TAB;
    return *message_key_table;
}

SYMBOL_TAB::SYMBOL_TAB() { init_buckets(); }

SYMBOL_TAB::SYMBOL_TAB(const SYMBOL_TAB& other) { *this = other; }

SYMBOL_TAB::~SYMBOL_TAB()
{
    delete[] buckets_;
    delete transient_;
}

SYMBOL_TAB& SYMBOL_TAB::operator=(const SYMBOL_TAB& other)
{
    if (this == &other)
        return *this;
    // A copy holds the table's own texts; document texts stay with the original.
    pool_limit_ = other.pool_limit_;
    overflowed_ = other.overflowed_;
    pool_ = other.pool_; // the used bytes only
    // Entries, chains and index hold entry numbers and symbols, not pointers, so they stay right
    // when copied as they are.
    entries_ = other.entries_;
    index_ = other.index_;
    if (!other.buckets_) {
        delete[] buckets_;
        buckets_ = nullptr;
        nb_buckets_ = other.nb_buckets_;
        return *this;
    }
    if (!buckets_ || nb_buckets_ != other.nb_buckets_) {
        delete[] buckets_;
        buckets_ = new uint32_t[other.nb_buckets_];
        nb_buckets_ = other.nb_buckets_;
    }
    std::memcpy(buckets_, other.buckets_, sizeof(uint32_t) * nb_buckets_);
    return *this;
}

// The bucket array must exist before add(""), which calls back here when it finds none.
// nb_buckets_ is used as it stands, so a caller that wants another count sets it first.
void SYMBOL_TAB::init_buckets()
{
    delete[] buckets_;
    buckets_ = new uint32_t[nb_buckets_]();
    pool_.resize(INITIAL_POOL);
    add("");
}

uint32_t SYMBOL_TAB::hash(const char* text) const
{
    uint32_t h = 0;
    for (const char* p = text; *p; ++p) {
        // Bytes from 128 up count as negative values, sign-extended.
        uint32_t c = uint32_t(int32_t(static_cast<signed char>(*p)));
        // With 1013 buckets, "ab" gives 97, then 97 * 16 + (1 ^ 98) = 1651, so bucket 638.
        h = (h << 4) + ((h & 15) ^ c);
    }
    return h % nb_buckets_;
}

// FNV-1a over the bytes. It does not depend on the bucket count, so the index can grow while the
// chains keep their fixed number of buckets.
uint32_t SYMBOL_TAB::index_hash(const char* text, uint32_t length)
{
    uint32_t h = 2166136261u;
    for (uint32_t i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char>(text[i])) * 16777619u;
    return h;
}

void SYMBOL_TAB::index_insert(uint32_t symbol, uint32_t code)
{
    // append has already added the entry, so it is counted twice over with one spare: 64 slots
    // take 31 entries, and the 32nd (2 * 33 > 64) makes the index grow to 128.
    if (2 * (size_t(entries_.nb()) + 1) > index_.size()) {
        rebuild_index(); // holds every entry, this one included
        return;
    }
    const size_t mask = index_.size() - 1;
    size_t slot = code & mask;
    while (index_[slot] != 0)
        slot = (slot + 1) & mask;
    index_[slot] = symbol;
}

// A slot in the middle of a run cannot simply be zeroed: searches stop at the first zero and would
// miss the symbols after it. The pool must still hold the texts, since their hashes are computed
// again here.
bool SYMBOL_TAB::index_erase(uint32_t symbol, uint32_t code)
{
    if (index_.empty())
        return false;
    const size_t mask = index_.size() - 1;
    size_t hole = code & mask;
    while (index_[hole] != symbol) {
        if (index_[hole] == 0)
            return false;
        hole = (hole + 1) & mask;
    }
    // The symbols after the hole in its run move back into it unless their
    // own slot lies after the hole (cyclically, up to where they are).
    const char* pool = pool_.data();
    for (size_t slot = (hole + 1) & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
        const char* text = pool + (index_[slot] - 1);
        const size_t home = index_hash(text, uint32_t(std::strlen(text))) & mask;
        // With 8 slots, hole 2 and a symbol at slot 3: home 3 stays, home 2 moves back. Wrapped
        // round, with hole 7 and a symbol at slot 0: home 0 stays, home 7 moves.
        const bool stays = hole <= slot ? (home > hole && home <= slot) : (home > hole || home <= slot);
        if (!stays) {
            index_[hole] = index_[slot];
            hole = slot;
        }
    }
    index_[hole] = 0;
    return true;
}

void SYMBOL_TAB::rebuild_index()
{
    size_t size = 64;
    // The size stays a power of two, as the mask needs, and at least half the slots stay free, so
    // each probe loop meets a zero and ends.
    while (size < 2 * (size_t(entries_.nb()) + 1))
        size *= 2;
    index_.assign(size, 0);
    const size_t mask = size - 1;
    const char* pool = pool_.data();
    for (uint32_t e = 1; e <= entries_.nb(); ++e) {
        const uint32_t symbol = entries_.item(e).symbol;
        const char* text = pool + (symbol - 1);
        size_t slot = index_hash(text, uint32_t(std::strlen(text))) & mask;
        while (index_[slot] != 0)
            slot = (slot + 1) & mask;
        index_[slot] = symbol;
    }
}

// The symbol of the last entry added with that text (a text added twice
// through add() is found as its latest symbol, as the chains found it).
uint32_t SYMBOL_TAB::lookup(const char* text, uint32_t length, uint32_t) const
{
    if (index_.empty())
        return 0;
    const char* pool = pool_.data();
    uint32_t used = pool_.nb();
    const size_t mask = index_.size() - 1;
    uint32_t found = 0;
    for (size_t slot = index_hash(text, length) & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
        uint32_t offset = index_[slot] - 1;
        // The bounds test comes first, in 64 bits, so neither the byte read nor memcmp leaves the
        // used pool. The zero test refuses longer texts: a search for "ab" meets "abc" and finds
        // 'c' there.
        if (uint64_t(offset) + length < used && pool[offset + length] == '\0' &&
            std::memcmp(pool + offset, text, length) == 0 && offset + 1 > found)
            found = offset + 1;
    }
    return found;
}

uint32_t SYMBOL_TAB::find(const char* text) const
{
    if (!buckets_ || !text)
        return 0;
    const size_t length = std::strlen(text);
    if (length >= MAX_POOL)
        return 0;
    const uint32_t own = lookup(text, uint32_t(length), hash(text));
    if (own != 0 || !transient_open_)
        return own;
    // The second table numbers its texts from 1 as well; the bit tells them apart, so its symbol 5
    // is returned as 0x80000005.
    const uint32_t document = transient_->find(text);
    return document != 0 ? document | TRANSIENT_BIT : 0;
}

uint32_t SYMBOL_TAB::intern(const char* text, int extra)
{
    if (!text || !buckets_)
        return 0;
    const size_t full_length = std::strlen(text);
    if (full_length >= MAX_POOL) {
        overflowed_ = true;
        return 0;
    }
    uint32_t length = uint32_t(full_length);
    uint32_t bucket = hash(text);
    uint32_t symbol = lookup(text, length, bucket);
    // A text already present keeps the room it was first given; extra counts only for a new one.
    if (symbol)
        return symbol;
    return append(text, length, extra > 0 ? uint32_t(extra) : 0, bucket);
}

uint32_t SYMBOL_TAB::add(const char* text)
{
    if (!text)
        return 0;
    if (!buckets_)
        init_buckets();
    const size_t length = std::strlen(text);
    if (length >= MAX_POOL) {
        overflowed_ = true;
        return 0;
    }
    return append(text, uint32_t(length), 0, hash(text));
}

// The cap leaves RESERVE bytes below MAX_POOL, so that limit plus reserve still fits in 32 bits.
void SYMBOL_TAB::set_pool_limit(uint32_t bytes) { pool_limit_ = std::min(bytes, MAX_POOL - RESERVE); }

void SYMBOL_TAB::use_reserve(bool on)
{
    reserve_ = on;
    if (transient_ != nullptr)
        transient_->reserve_ = on;
}

void SYMBOL_TAB::clear_overflow()
{
    overflowed_ = false;
    if (transient_ != nullptr)
        transient_->overflowed_ = false;
}

void SYMBOL_TAB::open_document_texts()
{
    // Own symbols must never carry the bit of the document texts.
    const uint32_t largest = TRANSIENT_BIT - 1 - RESERVE;
    // The limit stays lowered after the document closes, since the table may open another.
    if (pool_limit_ > largest)
        pool_limit_ = largest;
    if (pool_.nb() > pool_limit_)
        return; // too late for a second pool: values stay in the table
    if (transient_ == nullptr)
        transient_ = new SYMBOL_TAB;
    // The same limit keeps the second pool's own symbols below TRANSIENT_BIT, so setting the bit
    // loses nothing.
    transient_->pool_limit_ = pool_limit_;
    transient_->reserve_ = reserve_;
    transient_open_ = true;
}

void SYMBOL_TAB::close_document_texts()
{
    if (!transient_open_)
        return;
    transient_open_ = false;
    const uint32_t limit = transient_->pool_limit_;
    const bool overflowed = transient_->overflowed_;
    // A small second pool is emptied where it is, for the next document;
    // one that a large document grew is freed.
    if (transient_->pool_.capacity() <= KEPT_DOCUMENT_POOL &&
        transient_->index_.size() <= KEPT_DOCUMENT_INDEX)
        transient_->empty_in_place();
    else
        transient_->clear(false);
    // The overflow mark outlives the document, so a caller can still learn after closing that a
    // text was refused.
    transient_->pool_limit_ = limit;
    transient_->overflowed_ = overflowed;
}

uint32_t SYMBOL_TAB::intern_transient(const char* text)
{
    if (!transient_open_)
        return intern(text);
    if (!text || !buckets_)
        return 0;
    // find looks in both pools, so a value repeated within the document gets its first symbol
    // again, bit included.
    const uint32_t own = find(text);
    if (own != 0)
        return own;
    const uint32_t document = transient_->intern(text);
    return document != 0 ? document | TRANSIENT_BIT : 0;
}

// Doubles the capacity until the bytes fit: from 4096, a need of 9000 gives 16384. The 64-bit
// arithmetic keeps the doubling from wrapping before the cap is applied.
void SYMBOL_TAB::ensure_pool(uint64_t bytes)
{
    uint64_t capacity = pool_.capacity();
    if (bytes <= capacity)
        return;
    while (capacity < bytes)
        capacity = capacity ? capacity * 2 : 1;
    pool_.resize(uint32_t(capacity < 0xFFFFFFFFull ? capacity : 0xFFFFFFFFull));
}

// Adds a text after the used bytes. With only the empty text present, "ab" with 3 extra bytes
// starts at offset 1, ends at 1 + 2 + 1 + 3 = 7 and gets symbol 2; the next text gets symbol 8. A
// refusal comes before anything is changed.
uint32_t SYMBOL_TAB::append(const char* text, uint32_t length, uint32_t extra, uint32_t bucket)
{
    uint32_t offset = pool_.nb();
    uint64_t end = uint64_t(offset) + length + 1 + extra;
    if (end > uint64_t(pool_limit_) + (reserve_ ? RESERVE : 0)) {
        overflowed_ = true;
        return 0;
    }
    ensure_pool(end);
    char* pool = pool_.data();
    std::memcpy(pool + offset, text, length);
    std::memset(pool + offset + length, 0, size_t(extra) + 1);
    pool_.set_nb(uint32_t(end));
    uint32_t symbol = offset + 1;
    // The new entry becomes the head of its chain. It must be in entries_ before index_insert,
    // which may rebuild the index from that list.
    uint32_t e = entries_.add({buckets_[bucket], symbol});
    buckets_[bucket] = e;
    index_insert(symbol, index_hash(text, length));
    return symbol;
}

// The symbol and its offset stay the same, so holders of the symbol read the new text; only the
// entry's chain and index place change. The old chain is searched before the bytes are
// overwritten.
bool SYMBOL_TAB::rename(const char* old_text, const char* new_text)
{
    if (!old_text || !new_text || !buckets_)
        return false;
    if (find(new_text))
        return false;
    uint32_t old_length = uint32_t(std::strlen(old_text));
    uint32_t old_bucket = hash(old_text);
    uint32_t symbol = lookup(old_text, old_length, old_bucket);
    if (!symbol)
        return false;
    uint32_t before = 0, e = buckets_[old_bucket];
    while (e && entries_.item(e).symbol != symbol) {
        before = e;
        e = entries_.item(e).next;
    }
    assert(e);

    // Room: the text, its zero and the zeros after it, less the new zero.
    char* pool = pool_.data();
    uint32_t used = pool_.nb();
    uint32_t offset = symbol - 1;
    uint32_t stop = offset + old_length;
    // For "ab" at offset 1 with 3 extra bytes, the next text starts at 7: stop is 7 and room 7 - 1
    // - 1 = 5, the longest new text that fits.
    while (stop < used && pool[stop] == '\0')
        ++stop;
    uint32_t room = stop - offset - 1;
    uint32_t new_length = uint32_t(std::strlen(new_text));
    if (new_length > room)
        return false;
    std::memcpy(pool + offset, new_text, new_length);
    // Clearing the whole remainder keeps the room for a later rename and leaves no tail of the old
    // text for rebuild to take as another text.
    std::memset(pool + offset + new_length, 0, room + 1 - new_length);

    SYMBOL_ENTRY& entry = entries_.item(e);
    if (before)
        entries_.item(before).next = entry.next;
    else
        buckets_[old_bucket] = entry.next;
    uint32_t new_bucket = hash(new_text);
    entry.next = buckets_[new_bucket];
    buckets_[new_bucket] = e;
    // The symbol sits in the index where its old text's hash put it, so the index is made again
    // for the new text.
    rebuild_index();
    return true;
}

void SYMBOL_TAB::drop_since(const MARK& mark)
{
    if (!buckets_ || mark.symbols >= entries_.nb() || mark.pool > pool_.nb())
        return;
    // Each dropped entry leaves the chain of its text's bucket and the index
    // (the index may not keep the dropped texts: their room takes new ones),
    // the latest first, so that a chain is mostly cut at its head.
    const char* pool = pool_.data();
    bool all_found = true;
    for (uint32_t e = entries_.nb(); e > mark.symbols; --e) {
        const uint32_t symbol = entries_.item(e).symbol;
        const char* text = pool + (symbol - 1);
        uint32_t* link = &buckets_[hash(text)];
        while (*link != 0 && *link != e)
            link = &entries_.item(*link).next;
        if (*link == e)
            *link = entries_.item(e).next;
        else
            all_found = false;
        // The erase stands before && so that it runs even when an earlier entry was not found.
        all_found = index_erase(symbol, index_hash(text, uint32_t(std::strlen(text)))) && all_found;
    }
    if (!all_found) {
        // Not where its text puts it: every chain is searched, and the
        // index is made again.
        for (uint32_t b = 0; b < nb_buckets_; ++b) {
            uint32_t* link = &buckets_[b];
            while (*link != 0) {
                // Entry numbers grow with each addition, so a number above the mark tells a
                // dropped entry without reading its text.
                if (*link > mark.symbols)
                    *link = entries_.item(*link).next;
                else
                    link = &entries_.item(*link).next;
            }
        }
    }
    entries_.set_nb(mark.symbols);
    // The pool is cleared only now, because the loop above hashes the dropped texts.
    std::memset(pool_.data() + mark.pool, 0, pool_.nb() - mark.pool);
    pool_.set_nb(mark.pool);
    if (!all_found)
        rebuild_index();
}

// Needs a table that has its buckets. Chains and index are zeroed before add(""), which links into
// both; left as they were, they would name entries and offsets that are gone.
void SYMBOL_TAB::empty_in_place()
{
    std::memset(pool_.data(), 0, pool_.nb());
    pool_.set_nb(0);
    entries_.set_nb(0);
    std::memset(buckets_, 0, sizeof *buckets_ * nb_buckets_);
    if (!index_.empty())
        std::memset(index_.data(), 0, sizeof index_[0] * index_.size());
    add("");
}

// The bucket count, the pool limit, the overflow mark and the second table are left as they are.
void SYMBOL_TAB::clear(bool stay_empty)
{
    pool_.clear();
    entries_.clear();
    delete[] buckets_;
    buckets_ = nullptr;
    index_.clear();
    if (!stay_empty)
        init_buckets();
}

void SYMBOL_TAB::write(BINFILE& f) const
{
    write_dyntab(f, pool_);
    f.write_u32(nb_buckets_);
}

void SYMBOL_TAB::write(std::ostream& os) const
{
    write_dyntab(os, pool_);
    uint32_t n = nb_buckets_;
    // The count goes out in the machine's own byte order, and the stream form of read takes it
    // back the same way.
    os.write(reinterpret_cast<const char*>(&n), sizeof n);
}

bool SYMBOL_TAB::read(BINFILE& f)
{
    clear(true);
    bool pool_ok = read_dyntab(f, pool_);
    uint32_t buckets = 0;
    bool count_ok = pool_ok && f.read_u32(buckets).ok();
    bool done = finish_read(pool_ok, count_ok, buckets);
    if (!done)
        f.set_failed();
    return done;
}

bool SYMBOL_TAB::read(std::istream& is)
{
    clear(true);
    bool pool_ok = read_dyntab(is, pool_);
    uint32_t buckets = 0;
    bool count_ok = pool_ok && is.read(reinterpret_cast<char*>(&buckets), sizeof buckets);
    bool done = finish_read(pool_ok, count_ok, buckets);
    if (!done)
        is.setstate(std::ios::failbit);
    return done;
}

// The final zero byte is what keeps strlen inside the pool in rebuild. An empty pool is accepted
// and gives a table without even the empty text.
bool SYMBOL_TAB::finish_read(bool pool_ok, bool count_ok, uint32_t buckets)
{
    uint32_t used = pool_.nb();
    bool valid = pool_ok && count_ok && buckets >= 1 && buckets <= MAX_BUCKETS &&
                 (used == 0 || pool_.item(used) == '\0');
    if (valid) {
        // rebuild sizes the bucket array and hashes with this count, so it is set first.
        nb_buckets_ = buckets;
        rebuild();
        return true;
    }
    // Set before clear(false), whose init_buckets allocates that many buckets.
    nb_buckets_ = DEFAULT_BUCKETS;
    clear(false);
    return false;
}

// Finds the texts by walking the pool: a text starts at offset 0 and at each nonzero byte that
// follows a zero. A pool of "", "ab" with 3 extra zeros and "c" gives 3 entries with symbols 1, 2
// and 8, the same as before saving.
void SYMBOL_TAB::rebuild()
{
    const char* pool = pool_.data();
    uint32_t used = pool_.nb();
    uint32_t count = 0;
    if (used > 0 && pool[0] == '\0')
        count = 1;
    // Counts the ends of nonempty texts; the zeros kept for a rename follow another zero and are
    // not counted.
    for (uint32_t i = 1; i < used; ++i)
        if (pool[i] == '\0' && pool[i - 1] != '\0')
            ++count;
    entries_.init(count);
    entries_.set_nb(count);
    delete[] buckets_;
    buckets_ = new uint32_t[nb_buckets_]();
    uint32_t k = 0, o = 0;
    while (o < used) {
        ++k;
        const char* text = pool + o;
        uint32_t bucket = hash(text);
        entries_.item(k) = {buckets_[bucket], o + 1};
        buckets_[bucket] = k;
        if (pool[o] == '\0') {
            ++o; // the empty text at offset 0
        } else {
            o += uint32_t(std::strlen(text));
        }
        while (o < used && pool[o] == '\0')
            ++o;
    }
    assert(k == count);
    rebuild_index();
}

void GLOBAL_NAME::set(const char* text, uint32_t value)
{
    // intern, unlike intern_transient, puts the name in the table itself, so it outlives an open
    // document. A refused text leaves name 0, with the value still set.
    name_ = name_table.intern(text);
    value_ = value;
}

DOCUMENT_TEXTS::DOCUMENT_TEXTS() : opened_(!name_table.document_texts_open())
{
    if (opened_)
        name_table.open_document_texts();
}

DOCUMENT_TEXTS::~DOCUMENT_TEXTS()
{
    // Only the scope that opened the document closes it, so an inner scope cannot empty texts the
    // outer one still uses.
    if (opened_)
        name_table.close_document_texts();
}

GLOBAL_NAME GLOBAL_NAME::rekey(SYMBOL_TAB& other) const
{
    // Name 0 stays 0: interning its text, the empty one, would turn "no name" into a real symbol.
    // A document text becomes an own symbol of the other table.
    return GLOBAL_NAME(name_ ? other.intern(name_table.text(name_)) : 0, value_);
}
