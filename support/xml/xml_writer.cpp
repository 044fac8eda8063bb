// XML writer: node and document layouts, escaping, indentation, reals.
#include "support/xml/xml_writer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/xml/xml_node.h"

// Writes a node tree as text on a stream and turns reals into symbols that the tree can hold as
// values. write_document puts out the declaration and the optional headers, then write walks the
// tree with a stack of frames. One indentation number selects the layout all the way down: zero or
// more gives tabs and line ends, a negative one gives neither. write_document takes that choice
// from xml_pretty, while write obeys its argument.
bool xml_pretty = true;

namespace {

// The indentation line: at most XML_MAX_INDENT tabs.
const char* indent_line()
{
    static char line[XML_MAX_INDENT + 1];
    // Static storage starts as zeros, so a zero first byte means the tabs are not filled in yet.
    if (!line[0])
        std::memset(line, '\t', XML_MAX_INDENT);
    return line;
}

void line_end(std::ostream& os, int indentation)
{
    if (indentation >= 0)
        os.put('\n');
}

// Text of a non-finite value, null for a finite one.
const char* special_text(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+INF" : "-INF";
    return nullptr;
}

constexpr size_t NUMBER_BUFFER = 400; // at most 399 characters

} // namespace

// XML 1.0 carries no control character but tab, line feed and carriage return.
static bool is_forbidden_control(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Writes text, escaped or not, with every forbidden control character as a blank.
static void write_text(std::ostream& os, const char* text, bool escape)
{
    if (!text)
        return;
    // Start of the characters not yet written: "a<b" goes out as "a", the entity, then "b" when
    // the closing zero is met.
    const char* run = text;
    for (const char* p = text;; ++p) {
        const char* entity = nullptr;
        switch (*p) {
        case '"':
            entity = "&quot;";
            break;
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '\0':
            os.write(run, p - run);
            return;
        default:
            if (is_forbidden_control(static_cast<unsigned char>(*p)))
                entity = " ";
            break;
        }
        // Markup entities start with '&' and are skipped for raw text; the blank that replaces a
        // control character does not, so it applies in both modes.
        if (!entity || (!escape && *entity == '&')) // raw text keeps its markup
            continue;
        os.write(run, p - run);
        os << entity;
        run = p + 1;
    }
}

void write_escaped(std::ostream& os, const char* text) { write_text(os, text, true); }

void write_indent(std::ostream& os, int n)
{
    if (n <= 0)
        return;
    os.write(indent_line(), n < XML_MAX_INDENT ? n : XML_MAX_INDENT);
}

uint32_t number_symbol(double value, int digits)
{
    if (const char* special = special_text(value))
        return name_table.intern(special);
    double scaled = std::fabs(value);
    int exponent = 0;
    // Zero multiplied by 10 never reaches 1, so the loop below would not end.
    if (scaled != 0) {
        while (scaled < 1) {
            scaled *= 10;
            --exponent;
        }
        while (scaled > 10) {
            scaled /= 10;
            ++exponent;
        }
    }
    // More decimals than the text can hold would only be cut off.
    long long decimals = (long long)digits - exponent - 1;
    // For 1234.5 with 6 digits the exponent is 3, which leaves 2 decimals: "1234.50", later
    // trimmed to "1234.5". For 0.05 with 2 digits the exponent is -2, which gives 3 decimals.
    if (decimals < 0)
        decimals = 0;
    if (decimals > (long long)NUMBER_BUFFER)
        decimals = NUMBER_BUFFER;
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", int(decimals));
    char text[NUMBER_BUFFER];
    std::snprintf(text, sizeof text, format, value);
    // Zeros are trimmed only after a decimal point; those of "100" belong to the number.
    if (std::strchr(text, '.')) {
        size_t n = std::strlen(text);
        while (n > 1 && text[n - 1] == '0')
            text[--n] = '\0';
        if (n > 1 && text[n - 1] == '.')
            text[--n] = '\0';
    }
    return name_table.intern(text);
}

// The format must take exactly one double. The text is not trimmed, and is cut after 399
// characters.
uint32_t number_symbol(double value, const char* format)
{
    if (const char* special = special_text(value))
        return name_table.intern(special);
    if (!format)
        format = "%g";
    char text[NUMBER_BUFFER];
    std::snprintf(text, sizeof text, format, value);
    return name_table.intern(text);
}

void XML_NODE::write(std::ostream& os, int indentation) const
{
    // A work list in place of recursion: each frame is a node being written,
    // its indentation and the next child to write.
    struct Frame {
        const XML_NODE* node;
        int indentation;
        uint32_t next;
    };
    std::vector<Frame> frames{{this, indentation, 0}};
    while (!frames.empty()) {
        Frame& f = frames.back();
        const XML_NODE* node = f.node;
        int n = f.indentation;
        bool named = node->name_symbol() != 0;
        if (f.next == 0) {
            // Marks the start tag as done, so that when this frame is on top again after a child,
            // only the child step and the end tag remain.
            f.next = 1;
            // An unnamed node has no tags: without children it writes its value as raw markup,
            // with children it writes just these, at its own indentation.
            if (!named) {
                if (node->nb_children() == 0) {
                    if (node->value_symbol()) {
                        write_indent(os, n);
                        write_text(os, node->value(), false);
                        line_end(os, n);
                    }
                    frames.pop_back();
                    continue;
                }
            } else {
                write_indent(os, n);
                os << '<' << node->name();
                for (uint32_t i = 1; i <= node->nb_attributes(); ++i) {
                    const XML_ATTRIBUTE* a = node->attribute(i);
                    os << ' ' << a->name() << "=\"";
                    if (a->value_symbol())
                        write_escaped(os, a->value());
                    os << '"';
                }
                // Tests the symbol, so a value that is the empty text still gets a start and an
                // end tag instead of the short form.
                if (!node->value_symbol() && node->nb_children() == 0) {
                    os << "/>";
                    line_end(os, n);
                    frames.pop_back();
                    continue;
                }
                os << '>';
                if (node->value_symbol()) {
                    write_escaped(os, node->value());
                    os << "</" << node->name() << '>';
                    line_end(os, n);
                    frames.pop_back();
                    continue;
                }
                line_end(os, n);
            }
        }
        if (f.next <= node->nb_children()) {
            // The counter must advance before push_back, which may move the frames and leave f
            // dangling.
            const XML_NODE* child = node->child(f.next++);
            // A negative number is passed on unchanged: -1 plus 1 would switch the children to the
            // indented layout.
            int child_indentation = named && n >= 0 ? n + 1 : n;
            frames.push_back({child, child_indentation, 0}); // f is not used after this
            continue;
        }
        if (named) {
            write_indent(os, n);
            os << "</" << node->name() << '>';
            line_end(os, n);
        }
        frames.pop_back();
    }
}

void XML_NODE::write_document(std::ostream& os, const char* doctype, const char* stylesheet) const
{
    os << "<?xml version= \"1.0\" encoding=\"ISO-8859-1\" ?>";
    if (stylesheet)
        os << "<?xml-stylesheet type=\"text/xsl\" href=\"file:///" << stylesheet << "\"?>";
    if (xml_pretty)
        os << '\n';
    // The document type repeats the root's tag, so an unnamed root gets none.
    if (doctype && *doctype && name_symbol())
        os << "<!DOCTYPE " << name() << " SYSTEM \"" << doctype << "\">\n";
    write(os, xml_pretty ? 0 : -1);
}
