// XML writer: both layouts written exactly, escaping, indentation, reals.
#include "support/xml/xml_node.h"
#include "support/xml/xml_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace {

// Writes small trees to strings and compares them byte for byte with the expected XML. An
// indentation of 0 or more gives the indented layout starting at that level, and -1 gives the
// compact one. For whole documents the layout comes from the global xml_pretty flag, which the
// document helper changes for one call and then puts back. The sample tree is shared by the two
// layout tests, while the others build their own nodes or call the escaping and number functions
// directly.
std::string written(const XML_NODE& n, int indentation)
{
    std::ostringstream os;
    n.write(os, indentation);
    return os.str();
}

std::string document(const XML_NODE& n, bool pretty, const char* doctype, const char* stylesheet)
{
    // The flag is global, so it is saved and restored around the call; otherwise the layout chosen
    // here would carry over into later tests.
    bool saved = xml_pretty;
    xml_pretty = pretty;
    std::ostringstream os;
    n.write_document(os, doctype, stylesheet);
    xml_pretty = saved;
    return os.str();
}

// ANSWERS with attributes, an empty element, a value, a nested list, an
// element with both value and children, and a bare text node.
XML_NODE* sample()
{
    // The caller owns the returned root, and both tests that use it hold it in a unique_ptr.
    XML_NODE* root = new XML_NODE("ANSWERS", nullptr);
    root->add_attribute("ID", "a<&\"'b");
    // An attribute with a null value is still written, as EMPTY="".
    root->add_attribute("EMPTY", static_cast<const char*>(nullptr));
    root->add_child("OK", nullptr)->add_attribute("X", "1");
    root->add_child("V", "1 < 2 & \xe9");
    XML_NODE* list = root->add_child("LIST", nullptr);
    list->add_child("ITEM", "a");
    // Symbol 0 makes a child without a name. Its value is written as it stands, so the angle
    // brackets are not escaped.
    list->add_child_symbol(0)->set_value("raw <text>");
    XML_NODE* both = root->add_child("BOTH", "value");
    // A named element that has a value writes only that value, so HIDDEN must not appear in either
    // layout.
    both->add_child("HIDDEN", "h");
    // An empty string differs from null: it gives an opening and a closing tag, where a null value
    // gives the short form used for OK.
    root->add_child("EMPTY_TEXT", "");
    return root;
}

TEST(XmlWriter, IndentedLayout)
{
    std::unique_ptr<XML_NODE> root(sample());
    EXPECT_EQ(written(*root, 0), "<ANSWERS ID=\"a&lt;&amp;&quot;'b\" EMPTY=\"\">\n"
                                 "\t<OK X=\"1\"/>\n"
                                 "\t<V>1 &lt; 2 &amp; \xe9</V>\n"
                                 "\t<LIST>\n"
                                 "\t\t<ITEM>a</ITEM>\n"
                                 "\t\traw <text>\n"
                                 "\t</LIST>\n"
                                 "\t<BOTH>value</BOTH>\n"
                                 "\t<EMPTY_TEXT></EMPTY_TEXT>\n"
                                 "</ANSWERS>\n");
    // The second argument is the starting level, so a child written alone gets two tabs whatever
    // its depth in the tree.
    EXPECT_EQ(written(*root->child(1), 2), "\t\t<OK X=\"1\"/>\n");
}

TEST(XmlWriter, CompactLayout)
{
    std::unique_ptr<XML_NODE> root(sample());
    EXPECT_EQ(written(*root, -1),
              "<ANSWERS ID=\"a&lt;&amp;&quot;'b\" EMPTY=\"\"><OK X=\"1\"/><V>1 &lt; 2 &amp; \xe9</V>"
              "<LIST><ITEM>a</ITEM>raw <text></LIST><BOTH>value</BOTH><EMPTY_TEXT></EMPTY_TEXT></ANSWERS>");
}

TEST(XmlWriter, NamelessNodes)
{
    // A nameless node with children writes them at its own level with no tag around them. Its
    // value is then ignored, the reverse of a named element, where the value wins over the
    // children.
    XML_NODE group(0u);
    group.add_child("A", nullptr);
    group.add_child("B", "b");
    group.set_value("ignored");
    EXPECT_EQ(written(group, 1), "\t<A/>\n\t<B>b</B>\n");
    XML_NODE text(0u);
    text.set_value("x & y");
    EXPECT_EQ(written(text, 2), "\t\tx & y\n");
    EXPECT_EQ(written(text, -1), "x & y");
    // With no name, value or children nothing is written, not even a line feed.
    EXPECT_EQ(written(XML_NODE(0u), 0), "");
}

TEST(XmlWriter, Documents)
{
    XML_NODE root("REQUESTS", nullptr);
    root.add_child("STOP_PROCESS", nullptr);
    const char* decl = "<?xml version= \"1.0\" encoding=\"ISO-8859-1\" ?>";
    EXPECT_EQ(document(root, true, nullptr, nullptr),
              std::string(decl) + "\n<REQUESTS>\n\t<STOP_PROCESS/>\n</REQUESTS>\n");
    EXPECT_EQ(document(root, false, nullptr, nullptr),
              std::string(decl) + "<REQUESTS><STOP_PROCESS/></REQUESTS>");
    EXPECT_EQ(document(root, false, "req.dtd", "c:/s.xsl"),
              std::string(decl) +
                  "<?xml-stylesheet type=\"text/xsl\" href=\"file:///c:/s.xsl\"?>"
                  "<!DOCTYPE REQUESTS SYSTEM \"req.dtd\">\n<REQUESTS><STOP_PROCESS/></REQUESTS>");
    EXPECT_EQ(document(root, true, "", nullptr), document(root, true, nullptr, nullptr));
    XML_NODE nameless(0u);
    // A root without a name has nothing to put in a DOCTYPE, so the given one is left out and only
    // the declaration remains.
    EXPECT_EQ(document(nameless, true, "x.dtd", nullptr), std::string(decl) + "\n");
    EXPECT_TRUE(xml_pretty);
}

TEST(XmlWriter, DeepTreesStayAtTheLastIndentation)
{
    XML_NODE root("L", nullptr);
    XML_NODE* n = &root;
    // Makes 71 nested elements: 70 opening lines, one short tag for the innermost and 70 closing
    // lines, 141 in all.
    for (int i = 0; i < 70; ++i)
        n = n->add_child("L", nullptr);
    std::istringstream lines(written(root, 0));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        size_t tabs = line.find_first_not_of('\t');
        int depth = number <= 70 ? number : 140 - number;
        ASSERT_EQ(tabs, size_t(depth < XML_MAX_INDENT ? depth : XML_MAX_INDENT)) << "line " << number;
        ++number;
    }
    EXPECT_EQ(number, 141);

    std::ostringstream os;
    // A level that is too large is cut to the limit and a negative one writes nothing, so the two
    // calls together give 63 tabs.
    write_indent(os, 1000);
    write_indent(os, -3);
    EXPECT_EQ(os.str(), std::string(63, '\t'));

    // Far deeper than any stack would hold in recursion.
    XML_NODE deep("D", nullptr);
    n = &deep;
    for (int i = 0; i < 200000; ++i)
        n = n->add_child("D", nullptr);
    std::string compact = written(deep, -1);
    // Each of the 200000 outer elements costs 7 characters, <D> and </D>, and the innermost <D/>
    // costs 4.
    EXPECT_EQ(compact.size(), 200000 * 7 + 4u);
}

TEST(XmlWriter, Escaping)
{
    std::ostringstream os;
    write_escaped(os, "<a href=\"x\">&'\xe9</a>");
    write_escaped(os, nullptr);
    EXPECT_EQ(os.str(), "&lt;a href=&quot;x&quot;&gt;&amp;'\xe9&lt;/a&gt;");
}

TEST(XmlWriter, ControlCharactersXmlCannotCarryAreWrittenAsBlanks)
{
    // Every byte from 1 to 31, and 127 and the ISO-8859-1 range above it,
    // in an element value, an attribute value and a bare text: only tab,
    // line feed and carriage return stay.
    std::string all;
    // Starts at 1 because the text is passed as a C string, which a zero byte would end.
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    std::string expected;
    for (int b = 1; b < 256; ++b) {
        // The byte is compared as an int: in a signed char, values from 128 up would be negative
        // and wrongly count as control characters.
        bool kept = b >= 0x20 || b == '\t' || b == '\n' || b == '\r';
        expected.push_back(kept ? static_cast<char>(b) : ' ');
    }
    auto escaped = [](const std::string& t) {
        std::ostringstream os;
        write_escaped(os, t.c_str());
        return os.str();
    };
    // The expected text goes through the same escaping, so markup characters change alike on both
    // sides and only the treatment of control characters can make them differ.
    std::string expected_escaped = escaped(expected);
    EXPECT_EQ(escaped(all), expected_escaped);
    EXPECT_EQ(expected_escaped.find_first_of("\x01\x08\x0b\x0c\x0e\x1f"), std::string::npos);

    XML_NODE root("ANSWER", nullptr);
    // The literal is split because a hexadecimal escape takes every hex digit that follows, and
    // 'b' is one.
    root.add_attribute("NAME", "a\x01"
                               "b\tc");
    root.add_child("VALUE", "x\x1b[0m\x0cy\r\nz");
    // Bare text keeps its markup unescaped, but its control characters still become blanks.
    root.add_child_symbol(0)->set_value("raw\x07<b/>");
    EXPECT_EQ(written(root, -1), "<ANSWER NAME=\"a b\tc\"><VALUE>x [0m y\r\nz</VALUE>raw <b/></ANSWER>");
}

TEST(XmlWriter, NumberTexts)
{
    struct Case {
        double value;
        int digits;
        const char* text;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The second number counts significant digits: 0.00123456 with 3 gives 0.00123. Digits of the
    // integer part are kept even beyond that count, as with 1234.5. Zeros at the end of the
    // decimals go, but those of 100 stay. 0.15 gives 0.1 because the nearest double lies just
    // below 0.15.
    const Case cases[] = {
        {3.14159, 3, "3.14"},
        {0.00123456, 3, "0.00123"},
        {1234.5, 3, "1234"},
        {2.5, 3, "2.5"},
        {100, 3, "100"},
        {10, 3, "10"},
        {0, 3, "0"},
        {-0.5, 2, "-0.5"},
        {1e-5, 1, "0.00001"},
        {123456789, 2, "123456789"},
        {0.1, 0, "0"},
        {0.15, 1, "0.1"},
        {inf, 3, "+INF"},
        {-inf, 3, "-INF"},
        {std::nan(""), 3, "NaN"},
        {1e308, 3, nullptr},
        {5e-324, 29, nullptr},
        {0.5, 2147483647, nullptr},
        {12.5, -2147483647, "12"},
    };
    for (const Case& c : cases) {
        const char* t = name_table.text(number_symbol(c.value, c.digits));
        // Rows without a text only bound the length. Written without an exponent, 1e308 already
        // needs 309 digits.
        if (c.text)
            EXPECT_STREQ(t, c.text) << c.value;
        else
            EXPECT_LT(std::strlen(t), 400u) << c.value;
    }
    EXPECT_STREQ(name_table.text(number_symbol(1e-7, "%g")), "1e-07");
    EXPECT_STREQ(name_table.text(number_symbol(2.0, "%.3f")), "2.000");
    // Infinities do not go through the format, which would print "inf" for %g.
    EXPECT_STREQ(name_table.text(number_symbol(inf, "%g")), "+INF");
    EXPECT_STREQ(name_table.text(number_symbol(-inf, "%.3f")), "-INF");
}

} // namespace
