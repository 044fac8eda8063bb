// XML reader: the accepted subset, text decoding, errors with their lines,
// limits on bad input, files, and the list syntax.
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace {

// Runs the parser over text held in memory or in temporary files, then checks both the tree it
// built and the exact messages it printed. The parse helpers clear the parser, feed it a string
// stream and return its verdict, after which the tests walk the nodes from root(). Messages pass
// through the catalogue into one shared stream that messages() drains, so each comparison covers
// what was printed since the previous drain. Children and attributes are numbered from 1, and
// symbol 0 stands for no text.
struct Reader : ::testing::Test {
    DISPLAY_CATALOGUE display;
    std::ostringstream out;
    // Members are built in declaration order, so display and out exist before the catalogue
    // receives their addresses, and the catalogue exists before the parser receives its own.
    MESSAGE_CATALOGUE cat{&display, nullptr, &out};
    XML_PARSER parser{&cat};

    // The expected messages are compared word for word, so they depend on the language selected
    // here before each test.
    void SetUp() override { cat.set_language(2); }

    bool parse(const std::string& text)
    {
        // A parser that still holds a tree refuses to read another, so without this a second call
        // in the same test would fail.
        parser.clear();
        std::istringstream in(text);
        return parser.parse_stream(in, true);
    }
    bool parse_list(const std::string& text)
    {
        parser.clear();
        std::istringstream in(text);
        return parser.parse_list_stream(in, true);
    }
    std::string messages()
    {
        // The stream is emptied after it is copied; otherwise old messages would reappear in the
        // next comparison.
        std::string s = out.str();
        out.str("");
        return s;
    }
    XML_NODE* root() { return parser.root(); }
};

TEST_F(Reader, DocumentWithDeclarationCommentsAttributesAndChildren)
{
    // Reading ends with the closing tag of the root, so the stray '<' after it causes no error.
    ASSERT_TRUE(parse("<?xml version= \"1.0\" encoding=\"ISO-8859-1\" ?>\n"
                      "<!-- requests -->\n"
                      "<REQUESTS MODE=\"SIMU\" EMPTY=\"\">\n"
                      "  <LOAD FILE=\"a.tk\"/>\n"
                      "  <!-- skipped -->\n"
                      "  <NAME>  some text  </NAME>\n"
                      "  <STOP_PROCESS/>\n"
                      "</REQUESTS> trailing text is not read <"));
    EXPECT_EQ(messages(), "");
    XML_NODE* r = root();
    EXPECT_STREQ(r->name(), "REQUESTS");
    EXPECT_EQ(r->line, 3u);
    ASSERT_EQ(r->nb_attributes(), 2u);
    EXPECT_STREQ(r->attribute_text("MODE"), "SIMU");
    EXPECT_EQ(r->attribute(2)->value_symbol(), 0u); // empty value: no value
    // The comment between LOAD and NAME makes no node, so the children are LOAD, NAME and
    // STOP_PROCESS.
    ASSERT_EQ(r->nb_children(), 3u);
    EXPECT_STREQ(r->child(1)->name(), "LOAD");
    EXPECT_STREQ(r->child(1)->attribute_text("FILE"), "a.tk");
    EXPECT_EQ(r->child(1)->line, 4u);
    EXPECT_STREQ(r->child(2)->value(), "some text");
    EXPECT_EQ(r->child(2)->parent, r);
    EXPECT_STREQ(r->child(3)->name(), "STOP_PROCESS");
    EXPECT_EQ(r->child(3)->nb_children(), 0u);
}

TEST_F(Reader, TextDecoding)
{
    struct Case {
        const char* in;
        const char* value;
    };
    // A two-byte UTF-8 sequence led by C2 or C3 becomes one ISO-8859-1 byte: C3 A9 gives (3 << 6)
    // + 0x29 = E9. Longer sequences and other lead bytes pass through as they are. At the end of a
    // text a blank is dropped, but a tab, a line feed or the byte A0 stays.
    const Case cases[] = {
        {"<a>&amp;lt;</a>", "&lt;"}, // decoded once
        {"<a>&lt;b&gt; &quot;&apos;</a>", "<b> \"'"},
        {"<a>&nbsp;x&nbsp;</a>", " x"}, // the trailing blank goes
        {"<a>a & b &unknown;</a>", "a & b &unknown;"},
        {"<a>\n\t \"quoted\"\t\n</a>", "quoted\"\t\n"}, // leading blanks and quotes only
        {"<a>\xC3\xA9t\xC3\xA9 \xC2\xA0</a>", "\xE9t\xE9 \xA0"},
        {"<a>\xC5\x93uf \xE2\x82\xAC</a>", "\xC5\x93uf \xE2\x82\xAC"}, // not C2/C3: unchanged
        {"<a>\xFF\xFFz</a>", "\xFF\xFFz"},                             // 0xFF is a letter, not the end
        {"<\xE9t\xE9>v</\xE9t\xE9>", "v"},
        {"<a>x<![CDATA[ <b> & ]> ]]></a>", " <b> & ]> "}, // CDATA replaces the text before it
        {"<a><![CDATA[]]></a>", ""},
    };
    for (const Case& c : cases) {
        // A failure stops the loop because the next check needs a root. The streamed messages()
        // runs only on failure and adds the parser's own explanation.
        ASSERT_TRUE(parse(c.in)) << c.in << messages();
        EXPECT_STREQ(root()->value(), c.value) << c.in;
    }
    // Attribute values go through the same decoding as element text: the entities are replaced and
    // C3 A0 becomes E0.
    ASSERT_TRUE(parse("<a v=\"&lt;&amp;\xC3\xA0\"/>"));
    EXPECT_STREQ(root()->attribute_text("v"), "<&\xE0");
}

TEST_F(Reader, TextBeforeTheRootIsAWarning)
{
    // The three bytes of a UTF-8 byte order mark count as text before the root. They give a single
    // warning, and the parse still succeeds.
    EXPECT_TRUE(parse("\xEF\xBB\xBF<a/>"));
    EXPECT_EQ(messages(), "(1) : \nWarning : Unknown characters.\n");
    EXPECT_EQ(cat.warning_count, 1u);
    EXPECT_TRUE(parse(" \r\n\t<a/>"));
    EXPECT_EQ(messages(), "");
}

TEST_F(Reader, StructuralErrorsWithTheirLines)
{
    struct Case {
        const char* in;
        const char* message;
    };
    const Case cases[] = {
        {"<a x='1'/>", "(1) : \nError   : Attribute without value.\n"},
        {"<a\n x/>", "(2) : \nError   : Attribute without value.\n"},
        {"<a x=\"1\" / y>", "(1) : \nError   : The end of tag '>' doesn't exist in the XML file.\n"},
        {"<a>\n<b>\n</c></a>", "(3) : \nError   : Tags </c> and </b> doesn't match.\n"},
        {"<a v=\"line\nfeeds\ncount\">\ntext\n\n<b>",
         "(6) : \nError   : The tag </b> is lacking in the XML file.\n"},
        {"<a>", "(1) : \nError   : The tag </a> is lacking in the XML file.\n"},
        {"", "(1) : \nError   : The end of tag '>' doesn't exist in the XML file.\n"},
        {"<!-- only a comment -->", "(1) : \nError   : The end of tag '>' doesn't exist in the XML file.\n"},
        {"<a><![CDATA[ cut off", "(1) : \nError   : The tag </a> is lacking in the XML file.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parse(c.in)) << c.in;
        EXPECT_EQ(messages(), c.message) << c.in;
    }
    // The partial tree stays: the root and the complete children before the fault.
    EXPECT_FALSE(parse("<a><b/><c>x</c><d><e/></a>"));
    // When </a> arrives, d is still open, so the parse fails and only b and c are counted under
    // the root.
    ASSERT_NE(root(), nullptr);
    EXPECT_EQ(root()->nb_children(), 2u);
    messages();
}

TEST_F(Reader, DepthIsCapped)
{
    const int deep = 10001;
    std::string text;
    for (int i = 0; i < deep; ++i)
        text += "<n>";
    EXPECT_FALSE(parse(text));
    EXPECT_EQ(messages(), "(1) : \nError   : The tag </n> is lacking in the XML file.\n");

    text.clear();
    for (int i = 0; i < 10000; ++i)
        text += "<n>";
    for (int i = 0; i < 10000; ++i)
        text += "</n>";
    EXPECT_TRUE(parse(text));
    XML_NODE* n = root();
    int depth = 1;
    // Follows the single child of each level down to the innermost element. Counting starts at 1
    // for the root, so the result equals the number of opening tags.
    while (n->nb_children() == 1) {
        n = n->child(1);
        ++depth;
    }
    EXPECT_EQ(depth, 10000);
}

TEST_F(Reader, OneTreeAtATime)
{
    ASSERT_TRUE(parse("<a/>"));
    std::istringstream again("<b/>");
    // Calls the parser directly because the parse helper would clear it first. The refusal leaves
    // the first tree in place, and its message carries no line.
    EXPECT_FALSE(parser.parse_stream(again, true));
    EXPECT_EQ(messages(), "Error   : Parser hasn't been reinit.\n");
    EXPECT_STREQ(root()->name(), "a");
}

TEST_F(Reader, FilesAndRecordedPositions)
{
    test_common::TempDir dir("xml_reader_");
    std::string path = dir.file("doc.xml");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(path) << "<ROOT>\n  <ITEM A=\"1\"/>\n</ROOT>\n";

    // A null name is answered with false and no message, whereas a missing file is reported.
    EXPECT_FALSE(parser.file_exists(nullptr));
    EXPECT_EQ(messages(), "");
    EXPECT_TRUE(parser.file_exists(path.c_str()));
    std::string missing = dir.file("missing.xml");
    EXPECT_FALSE(parser.file_exists(missing.c_str()));
    EXPECT_EQ(messages(), "Error   : The file '" + missing + "' doesn't exist.\n");
    // A file that cannot be opened is reported once, with the reason.
    EXPECT_FALSE(parser.load(missing.c_str()));
    EXPECT_TRUE(parser.open_failed());
    EXPECT_EQ(messages(), "Error   : The file '" + missing + "' doesn't exist.\n");
    EXPECT_FALSE(parser.load(dir.path().c_str())); // a folder is not a file
    EXPECT_EQ(messages(), "Error   : The file '" + dir.path() + "' can't be read: Is a directory.\n");

    // No clear is needed here: the failed loads above left no tree behind.
    ASSERT_TRUE(parser.load(path.c_str()));
    XML_NODE* item = root()->child(1);
    // Nodes and attributes each record their own file, as a symbol, and their own line.
    EXPECT_STREQ(symbol_text(item->file), path.c_str());
    EXPECT_EQ(item->line, 2u);
    EXPECT_EQ(item->attribute(1)->line, 2u);
    EXPECT_STREQ(symbol_text(item->attribute(1)->file), path.c_str());

    // A fault in a file names the file.
    std::ofstream(path) << "<ROOT>\n<X></Y>\n";
    // The tree of the first load is still held, so it must be cleared before the parser accepts
    // the rewritten file.
    parser.clear();
    EXPECT_FALSE(parser.load(path.c_str()));
    EXPECT_EQ(messages(), path + "(2) : \nError   : Tags </Y> and </X> doesn't match.\n");
}

TEST_F(Reader, ListSyntax)
{
    // The comment runs from ';' to the line feed, so its '(' opens nothing and seven items remain.
    ASSERT_TRUE(parse_list("(point 1 2) (1 2) [word] \"a string\" 'quoted ; comment ( ignored\n"
                           "#[x] |pipe \"inside\"|"));
    XML_NODE* r = root();
    EXPECT_STREQ(r->name(), "ROOT");
    ASSERT_EQ(r->nb_children(), 7u);
    // A leading word becomes the name of a parenthesised list and is not counted among its
    // children. A list that starts with a number is named PARENTHESIS and keeps both numbers as
    // children.
    EXPECT_STREQ(r->child(1)->name(), "point");
    ASSERT_EQ(r->child(1)->nb_children(), 2u);
    EXPECT_STREQ(r->child(1)->child(1)->name(), "VALUE");
    EXPECT_STREQ(r->child(1)->child(2)->value(), "2");
    EXPECT_STREQ(r->child(2)->name(), "PARENTHESIS");
    EXPECT_EQ(r->child(2)->nb_children(), 2u);
    // Square brackets do not take their name from the first word: "word" stays a VALUE child.
    EXPECT_STREQ(r->child(3)->name(), "BRAQUET");
    ASSERT_EQ(r->child(3)->nb_children(), 1u);
    EXPECT_STREQ(r->child(3)->child(1)->name(), "VALUE");
    EXPECT_STREQ(r->child(3)->child(1)->value(), "word");
    EXPECT_STREQ(r->child(4)->name(), "STRING");
    EXPECT_STREQ(r->child(4)->value(), "a string");
    EXPECT_STREQ(r->child(5)->name(), "QUOT_VALUE");
    EXPECT_STREQ(r->child(5)->value(), "quoted");
    EXPECT_STREQ(r->child(6)->name(), "BRAQUET"); // "#[" drops the '#'
    // Bars delimit a string just as double quotes do, and double quotes inside them are ordinary
    // characters.
    EXPECT_STREQ(r->child(7)->name(), "STRING");
    EXPECT_STREQ(r->child(7)->value(), "pipe \"inside\"");

    struct Case {
        const char* in;
        const char* message;
    };
    const Case cases[] = {
        {")", "(1) : \nError   : Too many closing brackets.\n"},
        {"(a ]", "(1) : \nError   : Too many closing brackets.\n"},
        {"a''b", "(1) : \nError   : Too many quotes.\n"},
        {"\"open\nstring\"", "(2) : \nError   : End of line in a string.\n"},
        {"|open\npipe|", "(2) : \nError   : End of line in a string.\n"},
        {"(a (b c)", "Error   : End of file '' reached before end of reading.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parse_list(c.in)) << c.in;
        EXPECT_EQ(messages(), c.message) << c.in;
    }
}

} // namespace
