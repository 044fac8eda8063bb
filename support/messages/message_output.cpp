// Context stack of message catalogues and the output of messages, as text on
// the catalogue's stream or as INFO / ERROR elements of the answer.
//
// Every formatting goes into a fixed buffer with a bound: a long message is cut
// to 1123 characters, a context file name to 259, a prefix or an indentation to
// 99; none overflows.
#include "support/messages/message_catalogue.h"

#include "support/text/console_text.h"
#include "support/xml/xml_node.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Must equal the size of MESSAGE_CONTEXT::text: format_context takes its output as a reference to
// an array of exactly this size, so changing only one of the two does not compile.
constexpr uint32_t text_size = 1124;
constexpr uint32_t small_size = 100;

// Cuts to size - 1 characters; null gives an empty text. The size must be at least 1, since size -
// 1 is unsigned and the terminator is written in any case.
void copy_bounded(char* dest, uint32_t size, const char* text)
{
    const size_t length = text != nullptr ? strnlen(text, size - 1) : 0;
    if (length > 0)
        std::memcpy(dest, text, length);
    dest[length] = '\0';
}

// The template of a context entry with its arguments: "%s" and "%d" are
// expanded by hand; any other conversion formats the whole template again
// with the standard formatter.
void format_context(char (&out)[text_size], const char* templ, va_list args)
{
    va_list again;
    // Taken before the loop reads any argument, because the fallback has to format the whole
    // template from the first argument on.
    va_copy(again, args);
    uint32_t n = 0;
    bool plain = true;
    for (const char* p = templ; *p && plain; ++p) {
        if (*p != '%') {
            if (n + 1 < text_size)
                out[n++] = *p;
            continue;
        }
        char piece[24];
        const char* add = nullptr;
        if (p[1] == 's') {
            add = va_arg(args, const char*);
            if (add == nullptr)
                add = "";
        } else if (p[1] == 'd') {
            std::snprintf(piece, sizeof piece, "%d", va_arg(args, int));
            add = piece;
        } else {
            // Also reached by "%%", by a width as in "%5d" and by a lone '%' at the end of the
            // template, where p[1] is the terminator.
            plain = false;
            break;
        }
        // Steps onto the conversion letter; the loop's own increment then passes it.
        ++p;
        for (; *add && n + 1 < text_size; ++add)
            out[n++] = *add;
    }
    out[n] = '\0';
    // Starts again at out[0], so the part expanded by hand is overwritten, not continued.
    if (!plain)
        format_to_buffer_v(out, text_size, templ, again);
    va_end(again);
}

// Compares addresses: another stream object that shares a console's buffer does not count as a
// console.
bool console_stream(const std::ostream* s) { return s == &std::cerr || s == &std::cout || s == &std::clog; }

} // namespace

// ---------------------------------------------------------------- MESSAGE_CONTEXT

MESSAGE_CONTEXT::MESSAGE_CONTEXT() : file_name{}, line(0), text{} {}

MESSAGE_CONTEXT::MESSAGE_CONTEXT(const char* file, uint32_t l, const char* t) : line(l)
{
    copy_bounded(file_name, sizeof file_name, file);
    copy_bounded(text, sizeof text, t);
}

ZSTRING MESSAGE_CONTEXT::line_text() const
{
    // Made whole first, then copied once.
    std::string s;
    if (line != 0) {
        s += file_name;
        s += '(';
        s += std::to_string(line);
        s += ") : ";
    }
    s += text;
    s += '\n';
    return ZSTRING(s.c_str());
}

// ---------------------------------------------------------------- context stack

uint32_t MESSAGE_CATALOGUE::push_context_at_v(const char* file_name, uint32_t line, MESSAGE_KEY key,
                                              va_list args)
{
    const ERROR_MESSAGE& r = record(key);
    uint32_t index = language_index(display->language);
    // The file name may be one of the stack's own entries: copied first.
    char file[sizeof MESSAGE_CONTEXT::file_name];
    // add_slot may grow the vector and move its entries, which would leave a file_name taken from
    // the stack by push_context dangling.
    copy_bounded(file, sizeof file, file_name);
    MESSAGE_CONTEXT& entry = contexts.add_slot();
    std::memcpy(entry.file_name, file, sizeof file);
    entry.line = line;
    // Languages 0 and 1 give index 0 (French), 2 gives 1 (English); a higher value is held at 1 to
    // stay inside the pair.
    format_context(entry.text, r.texts[index > 1 ? 1 : index], args);
    return contexts.nb_cur() - 1;
}

uint32_t MESSAGE_CATALOGUE::push_context(const char* file_name, uint32_t line, MESSAGE_KEY key, ...)
{
    const char* file = file_name;
    // element counts from 1, so at depth 3 this reads element 2. The caller's line is replaced
    // along with the file; with fewer than two entries the line is kept and the file name is
    // empty.
    if (file_name == nullptr && contexts.nb_cur() >= 2) {
        const MESSAGE_CONTEXT& below = *contexts.element(contexts.nb_cur() - 1); // second from the top
        file = below.file_name;
        line = below.line;
    }
    va_list args;
    va_start(args, key);
    uint32_t index = push_context_at_v(file, line, key, args);
    va_end(args);
    return index;
}

uint32_t MESSAGE_CATALOGUE::push_context_unlocated(MESSAGE_KEY key, ...)
{
    va_list args;
    va_start(args, key);
    uint32_t index = push_context_at_v(nullptr, 0, key, args);
    va_end(args);
    return index;
}

uint32_t MESSAGE_CATALOGUE::pop_context()
{
    contexts.remove_top();
    return contexts.nb_cur();
}

void MESSAGE_CATALOGUE::pop_context_to(uint32_t depth)
{
    while (contexts.nb_cur() > depth)
        contexts.remove_top();
}

// ---------------------------------------------------------------- output

bool MESSAGE_CATALOGUE::output(MESSAGE_FORM form, int32_t severity, const char* format, va_list args)
{
    ++output_count;
    // A dropped message changes neither the error nor the warning count, but the caller still
    // learns whether it was an error.
    if (severity < minimum_severity_)
        return severity >= SEVERITY_ERROR;

    char text[text_size];
    format_to_buffer_v(text, text_size, format, args);

    // Interned once, at the first message that passes the severity test.
    static const MESSAGE_KEY info_key(msg::ERR_info_keyword);
    static const MESSAGE_KEY warning_key(msg::ERR_warning_keyword);
    static const MESSAGE_KEY error_key(msg::ERR_error_keyword);
    // Stays null for severities outside 2 to 6, which therefore get no prefix, no mark and no
    // count.
    const char* word = nullptr;
    const char* mark = "";
    if (severity == SEVERITY_INFO) {
        word = display->text(info_key);
        mark = info_mark_;
    } else if (severity >= SEVERITY_WARNING && severity <= SEVERITY_HIGH_WARNING) {
        word = display->text(warning_key);
        mark = warning_mark_;
        ++warning_count;
    } else if (severity == SEVERITY_ERROR) {
        word = display->text(error_key);
        mark = error_mark_;
        ++error_count;
    }
    char prefix[small_size] = "";
    if (word != nullptr)
        format_to_buffer(prefix, small_size, "%s : ", word);

    // An XML destination replaces the text stream: the message is not written to both.
    if (answer_node != nullptr || xml_stream != nullptr)
        write_xml_form(form, severity, prefix, text);
    else
        write_text_form(form, mark, prefix, text);
    return severity >= SEVERITY_ERROR;
}

void MESSAGE_CATALOGUE::write_text_form(MESSAGE_FORM form, const char* mark, const char* prefix, char* text)
{
    // The message has already been counted by output at this point.
    if (stream == nullptr)
        return;
    std::ostream& out = *stream;
    const bool convert = console_stream(stream) && console_converts();
    auto put = [&](const char* t) {
        if (convert)
            out << utf8_from_latin1(t);
        else
            out << t;
    };

    // Grows by one indent mark per context entry, so the message stands deepest. With mark "E",
    // indent mark "--" and two entries, the lines start with "E", "E--" and "E----".
    char indentation[small_size] = "";
    for (uint32_t i = 1; i <= contexts.nb_cur(); ++i) {
        ZSTRING line = contexts.element(i)->line_text();
        out << mark << indentation;
        put(line.text() ? line.text() : "");
        size_t used = std::strlen(indentation);
        // Appends at the terminator. The room left is never below 1, as used is at most 99; once
        // full, the indentation stops growing.
        copy_bounded(indentation + used, small_size - static_cast<uint32_t>(used), indent_mark_);
    }
    out << mark << indentation;
    // Only the full form flushes the stream and shows the severity word.
    switch (form) {
    case MESSAGE_FULL:
        out << prefix;
        put(text);
        out << std::endl;
        break;
    case MESSAGE_PLAIN:
        put(text);
        out << '\n';
        break;
    case MESSAGE_PROGRESS:
        put(text);
        out << '\r';
        break;
    }
}

void MESSAGE_CATALOGUE::write_xml_form(MESSAGE_FORM form, int32_t severity, const char* prefix,
                                       const char* text)
{
    // Warnings become ERROR elements too, told apart by CRITICITY: MAJOR for 3 to 5, FATAL from 6.
    const bool error = severity > SEVERITY_INFO;
    XML_NODE element(error ? "ERROR" : "INFO", nullptr);
    std::string label = form == MESSAGE_FULL ? std::string(prefix) + text : std::string(text);
    if (error)
        element.add_child("CODE", "-1");
    element.add_child("LABEL", label.c_str());
    if (error) {
        element.add_child("CRITICITY", severity >= SEVERITY_ERROR ? "FATAL" : "MAJOR");
        // Outermost context first. INFO elements carry no context.
        for (uint32_t i = 1; i <= contexts.nb_cur(); ++i) {
            const MESSAGE_CONTEXT* c = contexts.element(i);
            XML_NODE* item = element.add_child("ERROR_ITEM", nullptr);
            if (c->file_name[0] != '\0')
                item->add_child("FILENAME", c->file_name);
            if (c->line != 0) {
                char line[12]; // the unsigned line, as in the text form
                format_to_buffer(line, "%u", c->line);
                item->add_child("LINE", line);
            }
            item->add_child("TEXT_ERROR", c->text);
        }
    }
    // The element is local to this call, so the answer receives a copy.
    if (answer_node != nullptr)
        answer_node->add_child_copy(&element);
    else
        element.write(*xml_stream, 1);
}

// ---------------------------------------------------------------- MESSAGE_CONTEXT_GUARD

MESSAGE_CONTEXT_GUARD::MESSAGE_CONTEXT_GUARD(MESSAGE_CATALOGUE& catalogue, const char* file_name,
                                             uint32_t line, MESSAGE_KEY key, ...)
    : catalogue_(&catalogue), depth_(catalogue.context_depth())
{
    // depth_ was read before this push, so the destructor removes this entry as well. A null file
    // stays empty here, unlike in push_context, which may take the location from below.
    va_list args;
    va_start(args, key);
    catalogue.push_context_at_v(file_name, line, key, args);
    va_end(args);
}

MESSAGE_CONTEXT_GUARD::MESSAGE_CONTEXT_GUARD(MESSAGE_CATALOGUE& catalogue, MESSAGE_KEY key, ...)
    : catalogue_(&catalogue), depth_(catalogue.context_depth())
{
    va_list args;
    va_start(args, key);
    catalogue.push_context_at_v(nullptr, 0, key, args);
    va_end(args);
}

// Also removes entries that others pushed above and left there. The catalogue must outlive the
// guard.
MESSAGE_CONTEXT_GUARD::~MESSAGE_CONTEXT_GUARD() { catalogue_->pop_context_to(depth_); }

// depth_ is left unchanged, so entries added here go with the guard too.
void MESSAGE_CONTEXT_GUARD::push(const char* file_name, uint32_t line, MESSAGE_KEY key, ...)
{
    va_list args;
    va_start(args, key);
    catalogue_->push_context_at_v(file_name, line, key, args);
    va_end(args);
}

void MESSAGE_CONTEXT_GUARD::push(MESSAGE_KEY key, ...)
{
    va_list args;
    va_start(args, key);
    catalogue_->push_context_at_v(nullptr, 0, key, args);
    va_end(args);
}

// Removes whatever entry is on top. If the stack is already back at depth_ or lower, the
// destructor removes nothing.
void MESSAGE_CONTEXT_GUARD::pop() { catalogue_->pop_context(); }
