// XML_PARSER: the reader of XML documents and of the list syntax.
//
// The reader keeps one current character, taken from the stream buffer as a
// byte value 0..255 or END at the real end of the stream (a byte 0xFF is a
// letter, not an end).  Every line feed read increases the line counter.
// Elements are read without recursion, with an explicit stack of open
// elements limited to max_depth; an element joins its parent once its end tag
// has been read, so a failed parse leaves the root and the complete elements
// read before the fault.
#include "support/xmlreader/xml_reader.h"

#include "support/messages/message_names.h"
#include "support/system/sysutil.h"
#include "support/xml/xml_node.h"

#include <cerrno>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int END = -1;

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_name_char(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || (c >= 0xC0 && c <= 0xFE);
}

// Decodes a text in place: leading blanks and double quotes dropped, the
// entities decoded once, two-byte UTF-8 sequences of lead byte C2 or C3 folded
// into one ISO-8859-1 byte, trailing blanks dropped.
void decode(std::string& t)
{
    static const struct {
        const char* name;
        char c;
    } entities[] = {{"&lt;", '<'},   {"&gt;", '>'},    {"&amp;", '&'},
                    {"&quot;", '"'}, {"&apos;", '\''}, {"&nbsp;", ' '}};
    size_t i = 0;
    while (i < t.size() && (is_blank(static_cast<unsigned char>(t[i])) || t[i] == '"'))
        ++i;
    std::string out;
    out.reserve(t.size() - i);
    while (i < t.size()) {
        unsigned char b = static_cast<unsigned char>(t[i]);
        if (b == '&') {
            bool done = false;
            for (const auto& e : entities) {
                size_t n = std::strlen(e.name);
                if (t.compare(i, n, e.name) == 0) {
                    out.push_back(e.c);
                    i += n;
                    done = true;
                    break;
                }
            }
            if (!done)
                out.push_back(t[i++]);
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < t.size() &&
                   (static_cast<unsigned char>(t[i + 1]) & 0xC0) == 0x80) {
            out.push_back(
                static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(t[i + 1]) & 0x3F)));
            i += 2;
        } else {
            out.push_back(t[i++]);
        }
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    t.swap(out);
}

} // namespace

// The state of one parse: the stream, the current character and the work text.
class XML_PARSER::READER {
public:
    READER(XML_PARSER& parser, std::istream& in)
        : p(parser), buf(in.rdbuf()), file(name_table.intern(parser.file_name_))
    {
    }

    struct NAME {
        uint32_t symbol = 0;
        bool cdata = false; // a CDATA text rather than a name
    };

    int peek() { return buf ? buf->sgetc() : END; }
    int bump() { return buf ? buf->sbumpc() : END; }
    int read()
    {
        c = bump();
        if (c == '\n')
            ++p.line_;
        return c;
    }
    void skip_blanks()
    {
        do
            read();
        while (is_blank(c));
    }
    uint32_t intern(const std::string& t) { return name_table.intern(t.c_str()); }
    // Texts and values belong to the document (see DOCUMENT_TEXTS).
    uint32_t intern_value(const std::string& t) { return name_table.intern_transient(t.c_str()); }

    // Reports a fault at the current line and stops the parse.
    template <class... A> bool fail(MESSAGE_NAME key, A... args)
    {
        reported = p.catalogue_->report_at(p.file_name_, p.line_, MESSAGE_KEY(key), args...);
        stopped = true;
        return false;
    }
    // The result of the parse: false exactly when a stopping report returned true.
    bool result() const { return !(stopped && reported); }

    XML_NODE* new_node(uint32_t name)
    {
        XML_NODE* n = new XML_NODE(name);
        n->file = file;
        n->line = p.line_;
        return n;
    }

    // Reads the pieces of a markup section up to '>', keeping a CDATA text.
    NAME markup()
    {
        std::string& t = work;
        t.clear();
        bool closed = read_piece(t);
        if (t.compare(0, 7, "[CDATA[") != 0) {
            c = '>'; // comment, declaration or processing instruction: skipped
            return {};
        }
        t.erase(0, 7);
        size_t piece = 0;
        for (;;) {
            size_t end = t.find("]]", piece);
            if (end != std::string::npos) {
                t.resize(end);
                c = '!';
                return {intern_value(t), true};
            }
            if (!closed) {
                c = '>'; // cut off by the end of the stream
                return {};
            }
            t.push_back('>');
            piece = t.size();
            closed = read_piece(t);
        }
    }

    // Appends the characters up to the next '>' (consumed); false at the end of the stream.
    bool read_piece(std::string& t)
    {
        for (;;) {
            read();
            if (c == END)
                return false;
            if (c == '>')
                return true;
            t.push_back(static_cast<char>(c));
        }
    }

    NAME read_name()
    {
        skip_blanks();
        if (c == '<')
            read();
        if (c == '!' || c == '?')
            return markup();
        std::string& t = work;
        t.clear();
        while (is_name_char(c)) {
            t.push_back(static_cast<char>(c));
            read();
        }
        if (t.empty())
            return {};
        NAME n{intern(t), false};
        if (c == '/') { // an empty element: up to its '>', '/' stays current
            while (c != '>' && c != END)
                read();
            c = '/';
        }
        return n;
    }

    // The text up to the delimiter, left in the stream; 0 when it decodes empty.
    // A NUL byte, which no XML text holds and which would cut the text (a
    // file name, say), stops the parse.
    uint32_t read_text(int delimiter)
    {
        std::string& t = work;
        t.clear();
        for (;;) {
            int n = peek();
            if (n == END || n == delimiter)
                break;
            bump();
            if (n == '\n')
                ++p.line_;
            t.push_back(static_cast<char>(n));
        }
        decode(t);
        if (t.find('\0') != std::string::npos) {
            fail(msg::XML_nul_byte);
            return 0;
        }
        return t.empty() ? 0 : intern_value(t);
    }

    bool read_attributes(XML_NODE* node)
    {
        for (;;) {
            NAME n = read_name();
            if (n.symbol == 0) {
                if (c == '>')
                    return true;
                if (c == '/') {
                    int s;
                    do {
                        s = bump();
                        if (s == '\n')
                            ++p.line_;
                    } while (is_blank(s));
                    if (s == '>')
                        return true;
                    return fail(msg::XML_no_tag_ending);
                }
            }
            if (c != '/' && c != '>' && c != '=')
                skip_blanks();
            if (c != '=')
                return fail(msg::XML_attr_without_value);
            skip_blanks();
            if (c != '"')
                return fail(msg::XML_attr_without_value); // single quotes are not accepted
            uint32_t value = read_text('"');
            if (stopped)
                return false;
            read();
            XML_ATTRIBUTE a;
            a.file = file;
            a.line = p.line_;
            a.set_name_symbol(n.symbol);
            a.set_value_symbol(value);
            node->add_attribute_record(a);
        }
    }

    // Reads the content of top (whose start tag is complete) up to its end tag.
    // The elements opened below top belong to the stack until their end tag
    // joins them to their parent, so that every way out, a fault or an
    // exception of the stream (a socket error), frees them.
    bool read_content(XML_NODE* top)
    {
        std::vector<std::unique_ptr<XML_NODE>> open;
        top->set_value_symbol(read_text('<'));
        for (;;) {
            if (stopped)
                return false;
            XML_NODE* node = open.empty() ? top : open.back().get();
            NAME n = read_name();
            if (n.cdata) {
                node->set_value_symbol(n.symbol);
                continue;
            }
            if (n.symbol != 0 && open.empty() && p.root_children_limit_ != 0 &&
                top->nb_children() >= p.root_children_limit_)
                return fail(msg::XML_too_many_elements, p.root_children_limit_, top->name());
            if (n.symbol != 0 && c == '/') {
                node->append_child(new_node(n.symbol));
                continue;
            }
            if (n.symbol != 0) {
                std::unique_ptr<XML_NODE> child(new_node(n.symbol));
                if (c != '>' && !read_attributes(child.get()))
                    return false;
                if (c == '/') {
                    node->append_child(child.release());
                    continue;
                }
                if (open.size() + 1 >= max_depth)
                    return fail(msg::XML_no_ending_tag, child->name());
                open.push_back(std::move(child));
                open.back()->set_value_symbol(read_text('<'));
                continue;
            }
            if (c == '/') {
                NAME end = read_name();
                if (c != '>')
                    skip_blanks();
                if (end.symbol == node->name_symbol() && c == '>') {
                    if (open.empty())
                        return true;
                    XML_NODE* done = open.back().release();
                    open.pop_back();
                    (open.empty() ? top : open.back().get())->append_child(done);
                    continue;
                }
                return fail(msg::XML_no_good_ending_tag, symbol_text(end.symbol), node->name());
            }
            if (c == '>')
                continue; // a skipped comment or declaration
            return fail(msg::XML_no_ending_tag, node->name());
        }
    }

    // ---- list syntax

    struct TOKEN_END {
        int c;
        bool ok;
    };

    void name_if_unnamed(XML_NODE* list)
    {
        if (list->name_symbol() == 0)
            list->set_name("PARENTHESIS");
    }

    void add_value_child(XML_NODE* list, const char* tag, const std::string& value)
    {
        name_if_unnamed(list);
        XML_NODE* child = new_node(name_table.intern(tag));
        child->set_value_symbol(intern_value(value));
        list->append_child(child);
    }

    bool read_list(XML_NODE* list, XML_NODE* root, uint32_t depth)
    {
        bool comment = false;
        for (;;) {
            int quotes = 0;
            bool in_string = false, in_pipe = false, quoted = false;
            std::string t;
            int end = END;
            for (;;) {
                read();
                if (c == END)
                    break;
                if (c == '\n') {
                    if (in_string)
                        return fail(msg::XML_end_of_line_in_string);
                    if (in_pipe)
                        return fail(msg::XML_end_of_line_in_pipe_string);
                    comment = false;
                }
                if (comment)
                    continue;
                if (in_string) {
                    if (c == '"') {
                        end = c;
                        break;
                    }
                    t.push_back(static_cast<char>(c));
                    continue;
                }
                if (in_pipe) {
                    if (c == '|') {
                        end = c;
                        break;
                    }
                    if (c == ';') {
                        comment = true;
                        continue;
                    }
                    t.push_back(static_cast<char>(c));
                    continue;
                }
                if (is_blank(c) || c == '(' || c == ')' || c == ';' || c == '[' || c == ']') {
                    end = c;
                    break;
                }
                if (c == '\'') {
                    if (++quotes >= 2)
                        return fail(msg::XML_to_many_quotes);
                    continue;
                }
                if (c == '"') {
                    in_string = quoted = true;
                    continue;
                }
                if (c == '|') {
                    in_pipe = quoted = true;
                    continue;
                }
                t.push_back(static_cast<char>(c));
            }
            if (c == END) { // the token being read is dropped
                if (list == root)
                    return true;
                reported = p.catalogue_->report(msg::XML_end_of_file, p.file_name_);
                stopped = true;
                return false;
            }
            if (end == '[' && !t.empty() && t.back() == '#')
                t.pop_back();
            if (!t.empty()) {
                if (quoted) {
                    add_value_child(list, "STRING", t);
                } else if (quotes == 1) {
                    add_value_child(list, "QUOT_VALUE", t);
                } else if (list->name_symbol() == 0 && !(t[0] >= '0' && t[0] <= '9')) {
                    list->set_name(t.c_str());
                } else {
                    decode(t);
                    if (!t.empty())
                        add_value_child(list, "VALUE", t);
                }
            }
            switch (end) {
            case '(':
            case '[': {
                name_if_unnamed(list);
                if (depth + 1 >= max_depth)
                    return fail(msg::XML_no_ending_tag, list->name());
                XML_NODE* child = new_node(end == '[' ? name_table.intern("BRAQUET") : 0);
                list->append_child(child);
                if (!read_list(child, root, depth + 1))
                    return false;
                break;
            }
            case ')':
                if (list == root || list->has_name("BRAQUET"))
                    return fail(msg::XML_to_many_closing_parenthesis);
                name_if_unnamed(list);
                return true;
            case ']':
                if (list == root || !list->has_name("BRAQUET"))
                    return fail(msg::XML_to_many_closing_braquets);
                return true;
            case ';':
                comment = true;
                break;
            default:
                break;
            }
        }
    }

    XML_PARSER& p;
    std::streambuf* buf;
    uint32_t file;
    int c = END;
    std::string work;
    bool stopped = false;
    bool reported = false;
};

// ---------------------------------------------------------------- XML_PARSER

XML_PARSER::XML_PARSER(MESSAGE_CATALOGUE* catalogue) : catalogue_(catalogue)
{
    catalogue_->add_records(xml_reader_table);
}

XML_PARSER::~XML_PARSER() { clear(); }

void XML_PARSER::clear()
{
    delete root_;
    root_ = nullptr;
}

static bool openable(const char* file_name, std::ifstream& in)
{
    std::error_code ec;
    if (std::filesystem::is_directory(file_name, ec))
        return false;
    in.open(file_name, std::ios::binary);
    return in.is_open();
}

bool readable_file(MESSAGE_CATALOGUE* catalogue, const char* file_name)
{
    const int error = file_read_error(file_name);
    if (error == ENOENT)
        catalogue->report(msg::XML_file_does_not_exist, file_name);
    else if (error != 0)
        catalogue->report(msg::XML_file_not_readable, file_name, error_text(static_cast<uint32_t>(error)));
    return error == 0;
}

bool XML_PARSER::file_exists(const char* file_name)
{
    return file_name != nullptr && readable_file(catalogue_, file_name);
}

bool XML_PARSER::load(const char* file_name, bool list_syntax)
{
    std::snprintf(file_name_, sizeof file_name_, "%s", file_name ? file_name : "");
    open_failed_ = false;
    std::ifstream in;
    if (file_name == nullptr) {
        catalogue_->report(msg::XML_error_on_loading_file, file_name_);
        open_failed_ = true;
        return false;
    }
    if (!file_exists(file_name)) {
        open_failed_ = true;
        return false;
    }
    // A device is never read: one like /dev/zero has no end.
    if (is_device(file_name)) {
        catalogue_->report(msg::XML_file_is_device, file_name);
        open_failed_ = true;
        return false;
    }
    if (!openable(file_name, in)) {
        open_failed_ = true;
        return false;
    }
    return list_syntax ? parse_list_stream(in, false) : parse_stream(in, false);
}

bool XML_PARSER::parse_stream(std::istream& in, bool clear_file_name)
{
    if (clear_file_name)
        file_name_[0] = '\0';
    if (root_ != nullptr)
        return !catalogue_->report(msg::XML_parser_not_empty);
    READER r(*this, in);
    line_ = 1;

    // Text before the first element is only a warning (its line feeds are not counted).
    bool visible = false;
    for (int n = r.peek(); n != END && n != '<'; n = r.peek()) {
        r.bump();
        visible = visible || !is_blank(n);
    }
    if (visible)
        catalogue_->report_at(file_name_, line_, msg::XML_unknown_char);

    READER::NAME name;
    for (;;) {
        name = r.read_name();
        if (name.symbol != 0 && !name.cdata)
            break;
        if (r.c == END) {
            r.fail(msg::XML_no_tag_ending);
            return r.result();
        }
    }
    root_ = r.new_node(name.symbol);
    bool ok = true;
    if (r.c != '/' && r.c != '>')
        ok = r.read_attributes(root_);
    if (ok && r.c != '/')
        r.read_content(root_);
    return r.result();
}

bool XML_PARSER::parse_list_stream(std::istream& in, bool clear_file_name)
{
    if (clear_file_name)
        file_name_[0] = '\0';
    if (root_ != nullptr)
        return !catalogue_->report(msg::XML_parser_not_empty);
    READER r(*this, in);
    line_ = 1;
    root_ = r.new_node(name_table.intern("ROOT"));
    r.read_list(root_, root_, 1);
    return r.result();
}
