// Keyed bilingual messages: message keys, display catalogues, message
// catalogues with their stack of contexts, and the output of messages.
//
// Every message of the processor is a key (a symbol of message_key_table)
// registered with a severity and a French and an English text.  Reporting code
// names the key and passes printf arguments; the catalogue picks the text in the
// language of its display catalogue, counts it by severity and writes it under
// the current context entries, as text on its stream or as an XML element
// (INFO / ERROR) in the current answer.  A display catalogue holds records
// without severity: keywords and the severity words.
//
// Registration: each component keeps its table of rows next to its code.  The
// catalogues enter the foundation's tables when they are built, the other
// tables entered at start-up are entered from one list
// (level1/study/message_tables.cpp), the rest with add_records / add_texts
// when their component is set up.  Texts are written in UTF-8 in the sources; they are converted to
// ISO-8859-1 once, when registered, and kept for the life of the process.
#pragma once

#include "support/messages/message_names.h"
#include "support/messages/message_row.h"
#include "support/text/tlm_symbol.h"
#include "support/text/zstring.h"
#include "utils/bloctab.h"
#include "utils/corresp.h"

#include <cstdarg>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <vector>

class XML_NODE;

// Text of a key symbol ("" for 0).
const char* message_key_text(uint32_t symbol);

// A key's text held at run time: a character pointer (a string literal is an
// array, and no run-time text).
template <class T>
concept RUN_TIME_KEY_TEXT =
    std::is_pointer_v<std::remove_cvref_t<T>> || std::is_null_pointer_v<std::remove_cvref_t<T>>;

// A message key: the symbol of its text in the message-key table.
struct MESSAGE_KEY {
    uint32_t symbol = 0;

    MESSAGE_KEY() = default;
    // The key of a name of the tables, msg::KEY (interned as its text).
    MESSAGE_KEY(MESSAGE_NAME name) : MESSAGE_KEY(name.text, false, 0) {}
    // The key of a text known at run time (a key read from a file or held in
    // a variable): interns the text (with add, a new symbol without lookup);
    // null gives 0.  A string literal is refused: name the key msg::KEY.
    template <RUN_TIME_KEY_TEXT TEXT>
    explicit MESSAGE_KEY(TEXT&& text, bool add = false) : MESSAGE_KEY(static_cast<const char*>(text), add, 0)
    {
    }
    static MESSAGE_KEY from_symbol(uint32_t symbol)
    {
        MESSAGE_KEY k;
        k.symbol = symbol;
        return k;
    }
    const char* text() const { return message_key_text(symbol); }
    bool operator==(const MESSAGE_KEY& o) const { return symbol == o.symbol; }
    bool operator!=(const MESSAGE_KEY& o) const { return symbol != o.symbol; }

private:
    MESSAGE_KEY(const char* text, bool add, int);
};

// Languages: 0 unset (prints French), 1 French, 2 English.
enum : uint32_t {
    LANGUAGE_UNSET = 0,
    LANGUAGE_FRENCH = 1,
    LANGUAGE_ENGLISH = 2,
};

// Index of the text of a language in a {French, English} pair.
inline uint32_t language_index(uint32_t language) { return language - (language != 0 ? 1 : 0); }

// A registered error record; the default is the record of unknown keys.
struct ERROR_MESSAGE {
    int32_t severity = SEVERITY_ERROR;
    const char* texts[2] = {"Undefined message", "Undefined message"};
};

// A registered display record; the default is the record of unknown keys.
struct DISPLAY_MESSAGE {
    const char* texts[2] = {"Undefined message", "Undefined message"};
};

// The text of the unknown keys.
extern const char* const undefined_message_text;

// Converts a UTF-8 text to ISO-8859-1 (sequences of lead byte C2 or C3; other
// bytes stay) and keeps it for the life of the process; equal texts share one copy.
const char* registered_text(const char* utf8);

class DISPLAY_CATALOGUE {
public:
    explicit DISPLAY_CATALOGUE(const DISPLAY_ROW* table = nullptr);
    DISPLAY_CATALOGUE(const DISPLAY_CATALOGUE&) = delete;
    DISPLAY_CATALOGUE& operator=(const DISPLAY_CATALOGUE&) = delete;

    // Enters each row as a new record: the latest registration of a key is found.
    void add_texts(const DISPLAY_ROW* table);
    // Text of a key in a language (0: the catalogue's own); unknown: "Undefined message".
    const char* text(MESSAGE_KEY key, uint32_t language = 0) const;
    // 3: the text is the key's own text; 1 / 2: its French / English text
    // (only the current language's when asked, none for language 0); 0: no match.
    int match(MESSAGE_KEY key, const char* text, bool only_current_language) const;
    // The key's text in the current language formatted into one static buffer
    // of 1024 bytes, overwritten by the next call.
    const char* format(MESSAGE_KEY key, ...);

    uint32_t language = LANGUAGE_UNSET;
    CORRESP_TAB<DISPLAY_MESSAGE, unsigned> records;
};

// One entry of the context stack of a message catalogue.
struct MESSAGE_CONTEXT {
    MESSAGE_CONTEXT();
    // Copies (cut to the field sizes); null texts give empty ones.
    MESSAGE_CONTEXT(const char* file_name, uint32_t line, const char* text);

    // "file(line) : text\n", or "text\n" when the line is 0.
    ZSTRING line_text() const;

    char file_name[260];
    uint32_t line;
    char text[1124];
};

// The context stack of a catalogue: entries addressed from 1, added and
// removed at the top.  Removed entries keep their room, so that a stack that
// goes up and down allocates nothing once it has been as deep.
class MESSAGE_CONTEXT_STACK {
public:
    uint32_t nb_cur() const { return depth_; }
    MESSAGE_CONTEXT* element(uint32_t index_from_1) { return &entries_[index_from_1 - 1]; }
    const MESSAGE_CONTEXT* element(uint32_t index_from_1) const { return &entries_[index_from_1 - 1]; }
    // Appends a copy (the entry may be one of the stack's); returns the new depth.
    uint32_t add(const MESSAGE_CONTEXT& entry)
    {
        const MESSAGE_CONTEXT copy = entry;
        add_slot() = copy;
        return depth_;
    }
    // Appends an entry whose fields the caller sets, every one of them (the
    // slot may hold an entry removed before).
    MESSAGE_CONTEXT& add_slot()
    {
        if (depth_ == entries_.size())
            entries_.emplace_back();
        return entries_[depth_++];
    }
    // Removes the top entry (a no-op on an empty stack).
    void remove_top()
    {
        if (depth_ > 0)
            --depth_;
    }

private:
    std::vector<MESSAGE_CONTEXT> entries_;
    uint32_t depth_ = 0;
};

// How a message is presented: full (with its severity word), plain, progress
// (the text line ends with a carriage return).
enum MESSAGE_FORM { MESSAGE_FULL, MESSAGE_PLAIN, MESSAGE_PROGRESS };

class MESSAGE_CATALOGUE {
public:
    // Registers the severity words into display and the catalogue's own four
    // records, then the table when one is given.
    MESSAGE_CATALOGUE(DISPLAY_CATALOGUE* display, const MESSAGE_ROW* table, std::ostream* stream);
    // The same with two tables, entered in their order.
    MESSAGE_CATALOGUE(DISPLAY_CATALOGUE* display, const MESSAGE_ROW* table, const MESSAGE_ROW* second_table,
                      std::ostream* stream);
    MESSAGE_CATALOGUE(const MESSAGE_CATALOGUE&) = delete;
    MESSAGE_CATALOGUE& operator=(const MESSAGE_CATALOGUE&) = delete;

    // Enters each row; the record of a key already present is replaced.  A
    // table entered again with the same rows while every record it entered
    // still stands as it entered it (no later table replaced one, no
    // severity was set since) would change nothing, and is passed over.
    void add_records(const MESSAGE_ROW* table);
    // Overwrites the severity of a registered key (unregistered keys: nothing).
    void set_severity(MESSAGE_KEY key, int32_t severity);
    // The record of a key, or the default record.
    const ERROR_MESSAGE& record(MESSAGE_KEY key) const;

    void set_language(uint32_t language);
    uint32_t language() const;
    // Null or "": 0; 'f': French; 'a' or 'e': English; otherwise false, unchanged.
    bool set_language_text(const char* text);
    void set_minimum_severity(int32_t severity) { minimum_severity_ = severity; }
    int32_t minimum_severity() const { return minimum_severity_; }
    // Marks keep at most their first 4 characters.
    void set_error_mark(const char* mark);
    void set_warning_mark(const char* mark);
    void set_info_mark(const char* mark);
    void set_indent_mark(const char* mark);

    // Report a key with printf arguments; true exactly when its severity is 6 or
    // more (also when the message is below the minimum severity and dropped).
    bool report(MESSAGE_KEY key, ...);
    bool report_plain(MESSAGE_KEY key, ...);
    bool report_progress(MESSAGE_KEY key, ...);
    bool report_v(MESSAGE_FORM form, MESSAGE_KEY key, va_list args);
    // Reports a ready-made text as it stands (never read as a format), plain form.
    bool report_text(int32_t severity, const char* text);
    // Reports the key under a context entry {file, line, no text}, popped at once.
    bool report_at(const char* file_name, uint32_t line, MESSAGE_KEY key, ...);

    // Pushes an entry whose text is the key's text formatted with the
    // arguments; with a null file and at least two entries, the entry takes the
    // file and line of the second entry from the top.  Returns its 0-based index.
    uint32_t push_context(const char* file_name, uint32_t line, MESSAGE_KEY key, ...);
    uint32_t push_context_unlocated(MESSAGE_KEY key, ...);
    // Pushes an entry with exactly the given location (none taken from below).
    uint32_t push_context_at_v(const char* file_name, uint32_t line, MESSAGE_KEY key, va_list args);
    // Removes the top entry; returns the new depth.
    uint32_t pop_context();
    // Removes top entries while the depth exceeds the given one.
    void pop_context_to(uint32_t depth);
    uint32_t context_depth() const { return contexts.nb_cur(); }
    const MESSAGE_CONTEXT& context(uint32_t index_from_1) const { return *contexts.element(index_from_1); }

    // Writes one message (severity below the minimum: dropped); returns severity >= 6.
    bool output(MESSAGE_FORM form, int32_t severity, const char* format, va_list args);

    DISPLAY_CATALOGUE* display;
    CORRESP_TAB<ERROR_MESSAGE, unsigned> records;
    MESSAGE_CONTEXT_STACK contexts;

private:
    // A table entered whose records all stand as it entered them: its
    // address and a copy of its rows, for the check that a table met again
    // at that address is the same.
    struct STANDING_TABLE {
        const MESSAGE_ROW* table;
        std::vector<std::string> texts; // key, French, English of each row
        std::vector<int32_t> severities;
        std::vector<uint8_t> present; // which of the French and English texts were given
    };
    static STANDING_TABLE copy_of(const MESSAGE_ROW* table);
    static bool same_rows(const STANDING_TABLE& standing, const MESSAGE_ROW* table);
    std::vector<STANDING_TABLE> standing_tables_;
    int32_t minimum_severity_ = 1;
    char error_mark_[5] = "";
    char warning_mark_[5] = "";
    char info_mark_[5] = "";
    char indent_mark_[5] = "";

    void write_text_form(MESSAGE_FORM form, const char* mark, const char* prefix, char* text);
    void write_xml_form(MESSAGE_FORM form, int32_t severity, const char* prefix, const char* text);

public:
    uint32_t error_count = 0;
    uint32_t warning_count = 0;
    // Every message handed to output, of any severity, written or dropped.
    uint32_t output_count = 0;
    std::ostream* stream;
    std::ostream* xml_stream = nullptr;
    XML_NODE* answer_node = nullptr; // takes precedence over xml_stream
    uint32_t last_key = 0;
};

// Pushes a context entry and pops back to the depth it found when destroyed.
class MESSAGE_CONTEXT_GUARD {
public:
    MESSAGE_CONTEXT_GUARD(MESSAGE_CATALOGUE& catalogue, const char* file_name, uint32_t line, MESSAGE_KEY key,
                          ...);
    MESSAGE_CONTEXT_GUARD(MESSAGE_CATALOGUE& catalogue, MESSAGE_KEY key, ...);
    ~MESSAGE_CONTEXT_GUARD();
    MESSAGE_CONTEXT_GUARD(const MESSAGE_CONTEXT_GUARD&) = delete;
    MESSAGE_CONTEXT_GUARD& operator=(const MESSAGE_CONTEXT_GUARD&) = delete;

    void push(const char* file_name, uint32_t line, MESSAGE_KEY key, ...);
    void push(MESSAGE_KEY key, ...);
    void pop();

private:
    MESSAGE_CATALOGUE* catalogue_;
    uint32_t depth_;
};

// Bounded printf into a caller buffer: the text is cut to size - 1 characters
// and always terminated.  Returns the number of characters written.
uint32_t format_to_buffer(char* buffer, uint32_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
uint32_t format_to_buffer_v(char* buffer, uint32_t size, const char* format, va_list args);
// The same for a buffer of fixed size (1024 bytes in the callers).
template <uint32_t N>
uint32_t format_to_buffer(char (&buffer)[N], const char* format, ...) __attribute__((format(printf, 2, 3)));
template <uint32_t N> uint32_t format_to_buffer(char (&buffer)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    uint32_t n = format_to_buffer_v(buffer, N, format, args);
    va_end(args);
    return n;
}
// The same operation under the name of the callers of 100-character buffers.
template <uint32_t N, typename... Args>
uint32_t format_text_100(char (&buffer)[N], const char* format, Args... args)
{
    return format_to_buffer(buffer, format, args...);
}

// The catalogues of the processor, built before main.
extern DISPLAY_CATALOGUE message_display; // language of the messages
extern DISPLAY_CATALOGUE level0_display;
extern DISPLAY_CATALOGUE spare_display;
extern DISPLAY_CATALOGUE keyword_catalogue;        // level-1 keywords and server texts
extern DISPLAY_CATALOGUE level0_keyword_catalogue; // level-0 keywords
extern MESSAGE_CATALOGUE main_catalogue;           // knowledge base, server, XML
extern MESSAGE_CATALOGUE level0_catalogue;         // level-0 parser, engine, simulation
extern MESSAGE_CATALOGUE spare_catalogue;          // nothing reports through it

// The foundation's message tables, entered by the construction of
// main_catalogue (after the XML reader's rows) and of level0_catalogue.
extern const MESSAGE_ROW main_table[];
extern const MESSAGE_ROW level0_table[];
