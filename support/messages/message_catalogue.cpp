// Message keys, display catalogues, registration of record tables and the
// report operations of message catalogues.  The context stack and the output
// of messages are in message_output.cpp.
#include "support/messages/message_catalogue.h"

#include "support/text/tlm_symbol.h"

#include <cassert>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

// Turns static tables of bilingual rows into catalogue records looked up by key symbol, and feeds
// the chosen record to the message output. Texts are converted to ISO-8859-1 and pooled for the
// life of the process, so records hold plain pointers and equal texts share one address. A message
// catalogue keeps severities and texts, and relies on its display catalogue for the language. The
// report operations all pass through report_v(), which picks the text and hands it to output(),
// except report_text(), which has no key. Tables may be added repeatedly, and an unchanged one
// still in force is skipped.
const char* const undefined_message_text = "Undefined message";

const char* message_key_text(uint32_t symbol) { return symbol == 0 ? "" : message_keys().text(symbol); }

MESSAGE_KEY::MESSAGE_KEY(const char* text, bool add, int)
{
    // A null text leaves symbol at its default. The unnamed int takes no part in the work.
    if (text != nullptr)
        symbol = add ? message_keys().add(text) : message_keys().intern(text);
}

// ---------------------------------------------------------------- texts

namespace {

// Appends the ISO-8859-1 form of a UTF-8 text: a lead byte C2 or C3 with its
// continuation byte becomes one byte; every other byte is kept.
std::string to_latin1(const char* text)
{
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        // The byte after the lead can be read even at the end of the text: it is then the final
        // zero, which fails the continuation test.
        if ((p[0] == 0xC2 || p[0] == 0xC3) && (p[1] & 0xC0) == 0x80) {
            // The low two bits of the lead become the top of the result: C3 A9 gives C0 | 29 = E9,
            // and C2 B0 gives 80 | 30 = B0.
            out.push_back(static_cast<char>(((p[0] & 0x03) << 6) | (p[1] & 0x3F)));
            ++p;
        } else {
            out.push_back(static_cast<char>(*p));
        }
    }
    return out;
}

std::unordered_set<std::string>& text_pool()
{
    // Lives as long as the process: records of every catalogue point into it.
    static auto* pool = new std::unordered_set<std::string>();
    return *pool;
}

} // namespace

const char* registered_text(const char* utf8)
{
    if (utf8 == nullptr)
        return nullptr;
    // Rehashing an unordered_set does not move its elements, so the pointer stays valid as long as
    // nothing is erased from the pool. Equal texts return the same pointer, which add_records()
    // uses to compare texts by address.
    return text_pool().insert(to_latin1(utf8)).first->c_str();
}

// ---------------------------------------------------------------- bounded formatting

uint32_t format_to_buffer_v(char* buffer, uint32_t size, const char* format, va_list args)
{
    if (buffer == nullptr || size == 0)
        return 0;
    int n = std::vsnprintf(buffer, size, format ? format : "", args);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // vsnprintf returns the length the whole text would need. With size 10 and a 12-character
    // result, 9 characters and the zero are stored and 9 is returned, so the result is always the
    // length really in the buffer.
    return static_cast<uint32_t>(n) < size ? static_cast<uint32_t>(n) : size - 1;
}

uint32_t format_to_buffer(char* buffer, uint32_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    uint32_t n = format_to_buffer_v(buffer, size, format, args);
    va_end(args);
    return n;
}

// ---------------------------------------------------------------- DISPLAY_CATALOGUE

DISPLAY_CATALOGUE::DISPLAY_CATALOGUE(const DISPLAY_ROW* table) { add_texts(table); }

void DISPLAY_CATALOGUE::add_texts(const DISPLAY_ROW* table)
{
    if (table == nullptr)
        return;
    for (const DISPLAY_ROW* row = table; row->key != nullptr; ++row) {
        CORRESP<DISPLAY_MESSAGE, unsigned> entry;
        entry.key = MESSAGE_KEY(row->key).symbol;
        // A missing French text is replaced by the undefined message and a missing English one by
        // the French, so neither pointer of a record is null.
        const char* french = row->french ? registered_text(row->french) : undefined_message_text;
        entry.record.texts[0] = french;
        entry.record.texts[1] = row->english ? registered_text(row->english) : french;
        records.add(entry); // new entry at the head of its chain: the latest is found
    }
}

const char* DISPLAY_CATALOGUE::text(MESSAGE_KEY key, uint32_t lang) const
{
    const DISPLAY_MESSAGE* r = records.get(key.symbol);
    uint32_t l = lang == 0 ? language : lang;
    // An index above 1 falls back to the second text, the English one.
    return r->texts[language_index(l) > 1 ? 1 : language_index(l)];
}

// The result tells what matched: 3 the key's own text, 1 the French word, 2 the English word, 0
// nothing. The key text is tried first and in any language. When both words are identical and both
// languages are allowed, the answer is 1.
int DISPLAY_CATALOGUE::match(MESSAGE_KEY key, const char* candidate, bool only_current_language) const
{
    if (candidate == nullptr)
        return 0;
    if (std::strcmp(candidate, key.text()) == 0)
        return 3;
    const DISPLAY_MESSAGE* r = records.get(key.symbol);
    bool french = !only_current_language || language == LANGUAGE_FRENCH;
    bool english = !only_current_language || language == LANGUAGE_ENGLISH;
    if (french && std::strcmp(candidate, r->texts[0]) == 0)
        return 1;
    if (english && std::strcmp(candidate, r->texts[1]) == 0)
        return 2;
    return 0;
}

const char* DISPLAY_CATALOGUE::format(MESSAGE_KEY key, ...)
{
    // One buffer serves all catalogues: the result holds only until the next call, and an argument
    // must not point into an earlier result.
    static char buffer[1024];
    const char* templ = text(key, 0);
    // A template of 923 characters still leaves 100 for what the arguments add, besides the final
    // zero. From 924 on the arguments are ignored and the conversions appear as written.
    if (std::strlen(templ) >= 924) {
        format_to_buffer(buffer, sizeof buffer, "%s", templ); // copied, not formatted
        return buffer;
    }
    va_list args;
    va_start(args, key);
    format_to_buffer_v(buffer, sizeof buffer, templ, args);
    va_end(args);
    return buffer;
}

// ---------------------------------------------------------------- MESSAGE_CATALOGUE

namespace {

// Entered first in every message catalogue, so a table given to the constructor can replace one of
// these by reusing its key. The French and English texts of a row must take the same arguments in
// the same order, since one argument list serves both.
const MESSAGE_ROW own_records[] = {
    {"ALL_file_cant_be_open", SEVERITY_ERROR, "Ouverture du fichier %s impossible.",
     "The file %s can't be open."},
    {"ALL_error_in_create_file", SEVERITY_ERROR, "Creation du fichier %s impossible.",
     "The file %s can't be created."},
    {"ALL_parameter_error", SEVERITY_ERROR, "Erreur sur le %dème paramètre : %s",
     "Error in the %dth parameter : %s"},
    {"ALL_waiting_for_parameter", SEVERITY_ERROR, "On attend un paramètre supplémentaire après %s",
     "Wainting for another parameter after %s"},
    {nullptr, 0, nullptr, nullptr},
};

// Each word is padded to seven characters, so that whatever follows it lines up in both languages.
const DISPLAY_ROW severity_words[] = {
    {"ERR_info_keyword", "Info   ", "Info   "},
    {"ERR_warning_keyword", "Warning", "Warning"},
    {"ERR_error_keyword", "Erreur ", "Error  "},
    {nullptr, nullptr, nullptr},
};

// Keeps at most four characters and the zero; a longer mark is cut, and null gives an empty mark.
void set_mark(char (&mark)[5], const char* text) { std::snprintf(mark, sizeof mark, "%s", text ? text : ""); }

} // namespace

MESSAGE_CATALOGUE::MESSAGE_CATALOGUE(DISPLAY_CATALOGUE* display_catalogue, const MESSAGE_ROW* table,
                                     std::ostream* out)
    : MESSAGE_CATALOGUE(display_catalogue, table, nullptr, out)
{
}

MESSAGE_CATALOGUE::MESSAGE_CATALOGUE(DISPLAY_CATALOGUE* display_catalogue, const MESSAGE_ROW* table,
                                     const MESSAGE_ROW* second_table, std::ostream* out)
    : display(display_catalogue), stream(out)
{
    assert(display != nullptr);
    display->add_texts(severity_words);
    // The order sets the precedence: for a key present in several tables, the row added last
    // stays.
    add_records(own_records);
    add_records(table);
    add_records(second_table);
}

void MESSAGE_CATALOGUE::add_records(const MESSAGE_ROW* table)
{
    if (table == nullptr)
        return;
    // Same address and same rows as at the last addition: its records are still in place and there
    // is nothing to do. The rows are compared as well, because the memory at that address may have
    // changed since.
    for (const STANDING_TABLE& standing : standing_tables_)
        if (standing.table == table && same_rows(standing, table))
            return;
    bool replaced = false;
    for (const MESSAGE_ROW* row = table; row->key != nullptr; ++row) {
        CORRESP<ERROR_MESSAGE, unsigned> entry;
        entry.key = MESSAGE_KEY(row->key).symbol;
        const char* french = row->french ? registered_text(row->french) : undefined_message_text;
        entry.record.severity = row->severity;
        entry.record.texts[0] = french;
        entry.record.texts[1] = row->english ? registered_text(row->english) : french;
        if (CORRESP<ERROR_MESSAGE, unsigned>* present = records.find(&entry)) {
            // Comparing pointers is enough, as registered_text() gives equal texts one address.
            replaced = replaced || present->record.severity != entry.record.severity ||
                       present->record.texts[0] != entry.record.texts[0] ||
                       present->record.texts[1] != entry.record.texts[1];
            present->record = entry.record;
        } else {
            records.add(entry);
        }
    }
    // A record replaced by another text may be one an earlier table entered.
    if (replaced)
        standing_tables_.clear();
    for (size_t i = 0; i < standing_tables_.size(); ++i)
        if (standing_tables_[i].table == table) {
            // Reached when the table changed since it was listed; removing the old copy keeps one
            // entry per address. The loop stops at once because the erase shifts the remaining
            // entries.
            standing_tables_.erase(standing_tables_.begin() + std::ptrdiff_t(i));
            break;
        }
    standing_tables_.push_back(copy_of(table));
}

MESSAGE_CATALOGUE::STANDING_TABLE MESSAGE_CATALOGUE::copy_of(const MESSAGE_ROW* table)
{
    STANDING_TABLE copy{table, {}, {}, {}};
    for (const MESSAGE_ROW* row = table; row->key != nullptr; ++row) {
        copy.texts.emplace_back(row->key);
        copy.texts.emplace_back(row->french ? row->french : "");
        copy.texts.emplace_back(row->english ? row->english : "");
        copy.severities.push_back(row->severity);
        // Bit 1 marks a French text and bit 2 an English one, so a null text, stored as an empty
        // string, stays distinct from a text that is really empty.
        copy.present.push_back(uint8_t((row->french ? 1 : 0) | (row->english ? 2 : 0)));
    }
    return copy;
}

bool MESSAGE_CATALOGUE::same_rows(const STANDING_TABLE& standing, const MESSAGE_ROW* table)
{
    size_t n = 0;
    for (const MESSAGE_ROW* row = table; row->key != nullptr; ++row, ++n) {
        // Row n owns texts 3n to 3n + 2, so row 2 uses 6, 7 and 8. The size test comes first, to
        // keep a table that has grown from reading past the copy.
        if (n >= standing.severities.size() || standing.severities[n] != row->severity ||
            standing.present[n] != uint8_t((row->french ? 1 : 0) | (row->english ? 2 : 0)) ||
            standing.texts[3 * n] != row->key || (row->french && standing.texts[3 * n + 1] != row->french) ||
            (row->english && standing.texts[3 * n + 2] != row->english))
            return false;
    }
    // Catches a table that has become shorter than its copy.
    return n == standing.severities.size();
}

void MESSAGE_CATALOGUE::set_severity(MESSAGE_KEY key, int32_t severity)
{
    CORRESP<ERROR_MESSAGE, unsigned> probe;
    probe.key = key.symbol;
    if (CORRESP<ERROR_MESSAGE, unsigned>* present = records.find(&probe)) {
        present->record.severity = severity;
        // The record no longer agrees with its table, so the list is emptied; adding that table
        // again then restores its severity. A key without a record is ignored.
        standing_tables_.clear();
    }
}

const ERROR_MESSAGE& MESSAGE_CATALOGUE::record(MESSAGE_KEY key) const { return *records.get(key.symbol); }

// The language belongs to the display catalogue, so the change reaches every message catalogue
// built on the same one.
void MESSAGE_CATALOGUE::set_language(uint32_t lang) { display->language = lang; }

uint32_t MESSAGE_CATALOGUE::language() const { return display->language; }

bool MESSAGE_CATALOGUE::set_language_text(const char* text)
{
    if (text == nullptr || text[0] == '\0') {
        set_language(LANGUAGE_UNSET);
        return true;
    }
    // Only the first character counts, in lower case: "fr" gives French, "anglais" and "english"
    // both give English. "F" is refused and the language stays as it was.
    switch (text[0]) {
    case 'f':
        set_language(LANGUAGE_FRENCH);
        return true;
    case 'a':
    case 'e':
        set_language(LANGUAGE_ENGLISH);
        return true;
    default:
        return false;
    }
}

void MESSAGE_CATALOGUE::set_error_mark(const char* mark) { set_mark(error_mark_, mark); }
void MESSAGE_CATALOGUE::set_warning_mark(const char* mark) { set_mark(warning_mark_, mark); }
void MESSAGE_CATALOGUE::set_info_mark(const char* mark) { set_mark(info_mark_, mark); }
void MESSAGE_CATALOGUE::set_indent_mark(const char* mark) { set_mark(indent_mark_, mark); }

bool MESSAGE_CATALOGUE::report_v(MESSAGE_FORM form, MESSAGE_KEY key, va_list args)
{
    // Set before the output, so the key is already known while the message is being written.
    last_key = key.symbol;
    const ERROR_MESSAGE& r = record(key);
    uint32_t index = language_index(display->language);
    return output(form, r.severity, r.texts[index > 1 ? 1 : index], args);
}

bool MESSAGE_CATALOGUE::report(MESSAGE_KEY key, ...)
{
    va_list args;
    va_start(args, key);
    bool result = report_v(MESSAGE_FULL, key, args);
    va_end(args);
    return result;
}

bool MESSAGE_CATALOGUE::report_plain(MESSAGE_KEY key, ...)
{
    va_list args;
    va_start(args, key);
    bool result = report_v(MESSAGE_PLAIN, key, args);
    va_end(args);
    return result;
}

bool MESSAGE_CATALOGUE::report_progress(MESSAGE_KEY key, ...)
{
    va_list args;
    va_start(args, key);
    bool result = report_v(MESSAGE_PROGRESS, key, args);
    va_end(args);
    return result;
}

namespace {
// Calls output with a fixed argument list.
bool output_fixed(MESSAGE_CATALOGUE& c, MESSAGE_FORM form, int32_t severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    bool result = c.output(form, severity, format, args);
    va_end(args);
    return result;
}
} // namespace

bool MESSAGE_CATALOGUE::report_text(int32_t severity, const char* text)
{
    // The text goes in as an argument of "%s", so a percent sign in it is printed, not read as a
    // conversion.
    return output_fixed(*this, MESSAGE_PLAIN, severity, "%s", text ? text : "");
}

bool MESSAGE_CATALOGUE::report_at(const char* file_name, uint32_t line, MESSAGE_KEY key, ...)
{
    // The depth is taken before the file and line are pushed, so returning to it removes this
    // context and leaves the caller's contexts in place.
    uint32_t depth = context_depth();
    contexts.add(MESSAGE_CONTEXT(file_name, line, ""));
    va_list args;
    va_start(args, key);
    bool result = report_v(MESSAGE_FULL, key, args);
    va_end(args);
    pop_context_to(depth);
    return result;
}
