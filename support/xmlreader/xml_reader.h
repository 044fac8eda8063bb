// XML_PARSER: reads XML documents into a tree of XML_NODE.
//
// The reader takes the subset of XML that the workbench and the processor
// exchange: elements with attributes in double quotes, text, CDATA sections,
// comments and declarations (skipped), the five predefined entities and
// "&nbsp;", and two-byte UTF-8 sequences of lead byte C2 or C3 folded into
// single ISO-8859-1 bytes.  Names and texts are symbols of name_table; every
// node and attribute records the file and the line where it was read.  Faults
// are reported through the parser's catalogue with their file and line.
//
// A second path reads a list syntax (parentheses, brackets, quoted strings,
// values, ';' comments) into the same kind of tree under a node ROOT.
//
// Derived readers (parameter files, configurations, knowledge bases) walk the
// tree that a load leaves in root().
#pragma once

#include "support/messages/message_catalogue.h"

#include <cstdint>
#include <iosfwd>

class XML_NODE;

// The reader's messages.
extern const MESSAGE_ROW xml_reader_table[];

// True when the file can be read; otherwise false after
// XML_file_does_not_exist (nothing there) or XML_file_not_readable with the
// reason (a folder, a refused opening) on the catalogue, which holds
// xml_reader_table.
bool readable_file(MESSAGE_CATALOGUE* catalogue, const char* file_name);

class XML_PARSER {
public:
    // Enters xml_reader_table into the catalogue.
    explicit XML_PARSER(MESSAGE_CATALOGUE* catalogue);
    virtual ~XML_PARSER();
    XML_PARSER(const XML_PARSER&) = delete;
    XML_PARSER& operator=(const XML_PARSER&) = delete;

    // Deletes the tree; a parser reads again only after this.
    void clear();
    XML_NODE* root() const { return root_; }

    // False for a null name (no message) or a file that cannot be opened for
    // reading: XML_file_does_not_exist when nothing is there, else
    // XML_file_not_readable with the reason (a folder, a refused opening).
    bool file_exists(const char* file_name);
    // Reads a whole file (XML, or the list syntax with the flag); false after
    // the message of file_exists when it cannot be opened, or after
    // XML_file_is_device for a device, which is never read (open_failed()
    // then tells so), or on a parse error.
    bool load(const char* file_name, bool list_syntax = false);
    // True when the last load failed because its file could not be opened.
    bool open_failed() const { return open_failed_; }
    // Reads one document from the stream; true when read without error (a
    // warning does not count).  clear_file_name empties the file name first.
    bool parse_stream(std::istream& in, bool clear_file_name);
    bool parse_list_stream(std::istream& in, bool clear_file_name);

    // Elements nested deeper than this are refused (XML_no_ending_tag).
    static constexpr uint32_t max_depth = 10000;
    // A document whose root has more children than this is refused
    // (XML_too_many_elements) as soon as the reader meets the one too many;
    // 0, the default, sets no limit.
    void set_root_children_limit(uint32_t limit) { root_children_limit_ = limit; }

    uint32_t line() const { return line_; }
    const char* file_name() const { return file_name_; }

protected:
    XML_NODE* root_ = nullptr;
    uint32_t line_ = 0;
    MESSAGE_CATALOGUE* catalogue_;
    char file_name_[1024] = "";
    bool open_failed_ = false;
    uint32_t root_children_limit_ = 0;

private:
    class READER;
    friend class READER;
};
