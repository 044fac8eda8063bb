// Symbol tables: texts interned as numbers.
//
// A symbol is 1 + the byte offset of its text in the table's one character
// pool, so reading a text is one addition; 0 means no symbol and the empty
// text is symbol 1 of every table built by the constructor.  Texts never move
// once written, and a table is saved as its pool alone and rebuilt from it.
//
// Saved form (through BINFILE, every number a little-endian 32-bit word):
//   pool size P | P bytes of pool (omitted when P = 0) | bucket count
// The pool holds the texts one after the other, each followed by its zero
// byte and by the zero bytes reserved for a later rename.
//
// Process-wide tables: `name_table` (names and values of XML documents) and
// the message-key table, created on first use through message_keys().
//
// Texts of one document: while a DOCUMENT_TEXTS scope is open, the values of
// XML items (texts of elements and attributes) that the table does not hold
// already go to a second pool of their own, whose symbols carry
// TRANSIENT_BIT; closing the scope empties that pool.  A server that reads
// documents for days so keeps only its tags, keywords and names.
//
// The pool has a limit (below 4 GiB; below 2 GiB for a table with document
// texts): a text that would pass it is not added, intern gives 0 and the
// table records the overflow until clear_overflow.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <vector>

#include "support/binfile/binfile.h"
#include "utils/dyntab.h"

struct SYMBOL_ENTRY {
    uint32_t next; // next entry of the same chain, from 1; 0 ends it
    uint32_t symbol;
};

class SYMBOL_TAB {
public:
    static constexpr uint32_t DEFAULT_BUCKETS = 1013;
    static constexpr uint32_t INITIAL_POOL = 4096;
    // A saved table with more buckets than this is taken as damaged.
    static constexpr uint32_t MAX_BUCKETS = 1u << 20;
    // The largest pool: every symbol (1 + an offset) fits in 32 bits.
    static constexpr uint32_t MAX_POOL = 0xFFFFFFFFu;
    // Symbols of the texts of the current document (see above).
    static constexpr uint32_t TRANSIENT_BIT = 0x80000000u;

    // Empty table with symbol 1 = the empty text.
    SYMBOL_TAB();
    SYMBOL_TAB(const SYMBOL_TAB& other);
    SYMBOL_TAB& operator=(const SYMBOL_TAB& other);
    ~SYMBOL_TAB();

    // Creates the buckets, gives the pool 4096 bytes, adds the empty text.
    void init_buckets();
    // Bucket of a text.
    uint32_t hash(const char* text) const;
    // Symbol of the text, 0 when absent (or when the table has no buckets).
    uint32_t find(const char* text) const;
    // Symbol of the text, added when absent, with `extra` zero bytes kept
    // after it for a later rename; 0 for a null text or a table without
    // buckets (cleared with stay_empty).
    uint32_t intern(const char* text, int extra = 0);
    // Appends the text as a new symbol even when present (recreating the
    // buckets of a table cleared with stay_empty); 0 for a null text.
    uint32_t add(const char* text);
    // Text of a symbol; the empty text for 0 and for a number beyond the
    // pool (a damaged file's symbol never reads outside the table).
    const char* text(uint32_t symbol) const
    {
        if (transient_ != nullptr && (symbol & TRANSIENT_BIT) != 0)
            return transient_->text(symbol & ~TRANSIENT_BIT);
        return symbol && symbol <= pool_.nb() ? text_unchecked(symbol) : "";
    }
    const char* text_unchecked(uint32_t symbol) const { return pool_.data() + (symbol - 1); }
    // Gives the symbol of old_text the text new_text in place.  False when
    // new_text exists already, old_text does not, or new_text is longer than
    // old_text's room.
    bool rename(const char* old_text, const char* new_text);
    // A point to come back to: the symbol count and the pool size.
    struct MARK {
        uint32_t symbols = 0;
        uint32_t pool = 0;
    };
    MARK mark() const { return {entries_.nb(), pool_.nb()}; }
    // Forgets the texts added since the mark (a text renamed since then
    // keeps its new text); their symbols read as the empty text again.
    void drop_since(const MARK& mark);
    // Frees everything; unless stay_empty the table is usable again.
    void clear(bool stay_empty);

    void write(BINFILE& f) const;
    void write(std::ostream& os) const;
    // Replaces the table by a saved one.  A damaged form (pool cut short or
    // not ending in a zero byte, a bucket count of 0 or above MAX_BUCKETS)
    // gives false and leaves a fresh empty table.
    bool read(BINFILE& f);
    bool read(std::istream& is);

    uint32_t nb_symbols() const { return entries_.nb(); }
    uint32_t nb_buckets() const { return nb_buckets_; }
    bool has_buckets() const { return buckets_ != nullptr; }
    // Bytes of the pool in use (the next text's symbol is this + 1).
    uint32_t pool_size() const { return pool_.nb(); }
    uint32_t pool_capacity() const { return pool_.capacity(); }

    // The pool limit in bytes (at most MAX_POOL; lowered for document texts).
    // Past it, RESERVE more bytes stay for the report that says so, while
    // use_reserve is on.
    static constexpr uint32_t RESERVE = 1u << 20;
    void set_pool_limit(uint32_t bytes);
    void use_reserve(bool on);
    uint32_t pool_limit() const { return pool_limit_; }
    // True once a text was refused for the limit (in either pool).
    bool overflowed() const { return overflowed_ || (transient_ != nullptr && transient_->overflowed_); }
    void clear_overflow();

    // Document texts (see above).  Opening makes intern_transient keep new
    // texts in the second pool; closing frees them, and their symbols read as
    // the empty text until the pool holds another text at that place.
    void open_document_texts();
    void close_document_texts();
    bool document_texts_open() const { return transient_open_; }
    // Symbol of a value text: the table's own symbol when it holds the text,
    // else, within a document, one of the second pool; outside a document as
    // intern.  0 for a null text or a refused one.
    uint32_t intern_transient(const char* text);
    // Bytes of the second pool in use (0 outside a document).
    uint32_t document_texts_size() const { return transient_ != nullptr ? transient_->pool_size() : 0; }

private:
    uint32_t lookup(const char* text, uint32_t length, uint32_t bucket) const;
    uint32_t append(const char* text, uint32_t length, uint32_t extra, uint32_t bucket);
    void ensure_pool(uint64_t bytes);
    void rebuild();
    bool finish_read(bool pool_ok, bool count_ok, uint32_t buckets);
    // The index of the texts: open addressing over the symbols, kept at most
    // half full, so that a lookup stays short however many symbols the
    // table's fixed buckets hold.
    static uint32_t index_hash(const char* text, uint32_t length);
    void index_insert(uint32_t symbol, uint32_t code);
    // Takes the symbol out of the index (code: the hash of its text); false
    // when it is not there.
    bool index_erase(uint32_t symbol, uint32_t code);
    void rebuild_index();
    // As clear(false) would leave the table, its storage kept.
    void empty_in_place();
    // The largest second pool and index that closing a document keeps.
    static constexpr uint32_t KEPT_DOCUMENT_POOL = 16 * INITIAL_POOL;
    static constexpr size_t KEPT_DOCUMENT_INDEX = 4096;

    DYNTAB<char> pool_;
    uint32_t nb_buckets_ = DEFAULT_BUCKETS;
    uint32_t* buckets_ = nullptr;
    DYNTAB<SYMBOL_ENTRY> entries_;
    uint32_t pool_limit_ = MAX_POOL - RESERVE;
    bool overflowed_ = false;
    bool reserve_ = false;
    bool transient_open_ = false;
    SYMBOL_TAB* transient_ = nullptr; // owned; created at the first document
    std::vector<uint32_t> index_;     // symbols, 0 for a free slot; a power of two long
};

// {name symbol of name_table, 32-bit value}.
class XML_ITEM;
class GLOBAL_NAME {
public:
    GLOBAL_NAME() = default;
    GLOBAL_NAME(uint32_t name, uint32_t value) : name_(name), value_(value) {}

    // Interns the text in name_table.
    void set(const char* text, uint32_t value);
    uint32_t name() const { return name_; }
    uint32_t value() const { return value_; }
    void set_name(uint32_t name) { name_ = name; }
    void set_value(uint32_t value) { value_ = value; }

    // The same text as a symbol of another table, with the same value.
    GLOBAL_NAME rekey(SYMBOL_TAB& other) const;
    // The source position {file symbol, line} of an XML item, with the file
    // name interned in another table.
    static GLOBAL_NAME rekey(const XML_ITEM& item, SYMBOL_TAB& other);

private:
    uint32_t name_ = 0;
    uint32_t value_ = 0;
};

// The process-wide name table, built before any other global object.
extern SYMBOL_TAB name_table;
// The message-key table: null until message_keys() first creates it.
extern SYMBOL_TAB* message_key_table;
SYMBOL_TAB& message_keys();

// The scope of one document's texts in name_table (see above); scopes do not
// nest: an inner one leaves the texts to the outer.
class DOCUMENT_TEXTS {
public:
    DOCUMENT_TEXTS();
    ~DOCUMENT_TEXTS();
    DOCUMENT_TEXTS(const DOCUMENT_TEXTS&) = delete;
    DOCUMENT_TEXTS& operator=(const DOCUMENT_TEXTS&) = delete;

private:
    bool opened_;
};
