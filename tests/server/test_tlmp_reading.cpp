// What the built tlmp says about what it reads: number literals beyond the
// range of their type refused with their line, a file that cannot be read
// reported once with the real reason, a listed name with a NUL byte refused.
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A base of one constant of the domain with the default text, line 3.
std::string base_with(const std::string& domain, const std::string& value)
{
    return "GLOBAL\n"
           "  (* the constant *)\n"
           "  CONSTANT c DOMAIN " +
           domain + " DEFAULT " + value + " ;\nSYSTEM_OBJECT plant IS_A TALMEK ;\n";
}

TEST(TlmpReading, NumberLiteralsBeyondTheirRangeAreRefusedWithTheirLine)
{
    struct CASE {
        const char* domain;
        std::string value;
        std::string refusal; // "" when the base loads
        const char* printed; // the default as the base prints again
    };
    const std::string many_digits(300, '9');
    const CASE cases[] = {
        {"INTEGER", "2147483647", "", "DEFAULT 2147483647;"},
        {"INTEGER", "-2147483648", "", "-2147483648"},
        {"INTEGER", "2147483648", "kb.tk(3) : The integer 2147483648 is greater than 2147483647.", ""},
        {"INTEGER", "3000000000 + 1", "kb.tk(3) : The integer 3000000000 is greater than 2147483647.", ""},
        {"INTEGER", many_digits, "kb.tk(3) : The integer " + many_digits.substr(0, 200) + " is greater", ""},
        {"REAL", "1.0e308", "", "DEFAULT 1e+308;"},
        {"REAL", "1.0e999", "kb.tk(3) : The real 1.0e999 is beyond the largest real.", ""},
        {"REAL", std::string(400, '9') + ".5", "is beyond the largest real.", ""},
        {"REAL", "1.0e-999", "", "DEFAULT 0;"}, // an underflow reads as 0
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.value);
        TlmpRunner r;
        r.write("kb.tk", base_with(c.domain, c.value));
        EXPECT_EQ(r.run({"-lang", "english", "kb.tk", "-wF", "out.tk"}), c.refusal.empty() ? 0 : 1);
        const std::string said = r.out() + r.err();
        if (c.refusal.empty()) {
            EXPECT_TRUE(has(said, "Knowledge base successfully loaded and verified")) << said;
            EXPECT_TRUE(has(r.file("out.tk"), c.printed)) << r.file("out.tk");
        } else {
            EXPECT_EQ(count_of(said, c.refusal), 1u) << said;
            EXPECT_TRUE(has(said, "Error during the loading of the knowledge base kb.tk.")) << said;
            EXPECT_FALSE(has(said, "inf")) << said;
        }
    }

    // A level-0 configuration text reads its numbers with the same scanner.
    TlmpRunner r;
    for (const char* name : {"cooling.tk", "cooling.bdc", "cooling_study.tk"})
        r.write(name, test_common::slurp(std::string(TLM_TEST_DATA "/kb/") + name));
    r.write("hot.cfg", "CONFIGURATION hot\nVALUES rate OF p1 = 1.0e999 ;\n");
    r.write("req.xml", requests("<LOAD_BDC_TK><FILE_TK>cooling.tk</FILE_TK></LOAD_BDC_TK>\n"
                                "<LOAD_BDF_TK><FILE>cooling_study.tk</FILE></LOAD_BDF_TK>\n"
                                "<RUN_TREATMENT><TREATMENT>GENERER_TLM0</TREATMENT><FILE>x.l0</FILE>"
                                "<FILE_CONFIG_TK>hot.cfg</FILE_CONFIG_TK></RUN_TREATMENT>\n"));
    EXPECT_EQ(r.run({"-lang", "english", "-testxml", "req.xml", "-answer", "_"}), 1);
    EXPECT_EQ(count_of(r.out(), "hot.cfg(2) : The real 1.0e999 is beyond the largest real."), 1u) << r.out();
    EXPECT_FALSE(r.exists("x.l0"));
}

// A socket file exists but does not open for reading.
bool make_socket_file(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path)
        return false;
    path.copy(address.sun_path, path.size());
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

TEST(TlmpReading, AFileThatCannotBeReadIsReportedOnceWithItsReason)
{
    struct CASE {
        const char* name;
        const char* kind; // "missing", "folder", "socket"
        const char* reason;
    };
    const CASE cases[] = {
        {"kb.tk", "missing", "The file 'kb.tk' doesn't exist."},
        {"kb.tk", "folder", "The file 'kb.tk' can't be read: Is a directory."},
        {"kb.tk", "socket", "The file 'kb.tk' can't be read: No such device or address."},
        {"req.xml", "missing", "The file 'req.xml' doesn't exist."},
        {"req.xml", "folder", "The file 'req.xml' can't be read: Is a directory."},
        {"req.xml", "socket", "The file 'req.xml' can't be read: No such device or address."},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.kind);
        TlmpRunner r;
        const std::string kind = c.kind;
        if (kind == "folder") {
            std::filesystem::create_directory(r.path(c.name));
        } else if (kind == "socket") {
            ASSERT_TRUE(make_socket_file(r.path(c.name)));
        }
        const bool requests_file = std::string(c.name) == "req.xml";
        r.run(requests_file
                  ? std::vector<std::string>{"-lang", "english", "-testxml", "req.xml", "-answer", "_"}
                  : std::vector<std::string>{"-lang", "english", "kb.tk"});
        const std::string said = r.out() + r.err();
        EXPECT_EQ(count_of(said, c.reason), 1u) << said;
        EXPECT_EQ(count_of(said, "Error during the loading of the file"), 0u) << said;
        if (requests_file) {
            EXPECT_EQ(r.out(), answers_document({error(c.reason, "Error   : ")}));
        }
    }
}

// A name of a requests list with a NUL byte names no file: it is refused
// whole, shown with its NUL, and the other names are served.
TEST(TlmpReading, AListedNameWithANulByteIsRefusedWhole)
{
    TlmpRunner r;
    r.write("req.xml", requests("<VERSION_PROCESS/>"));
    r.write("list.txt", std::string("req.xml\nreq.xml\0.bad\n", 21));
    r.run({"-lang", "english", "-testsxml", "list.txt"});
    // The trace texts are French before any knowledge base is read.
    EXPECT_EQ(
        count_of(r.out(), "Le nom de fichier \"req.xml\\0.bad\" contient un octet nul : fichier ignore"), 1u)
        << r.out();
    EXPECT_EQ(count_of(r.file("result.xml"), "1.0.0.0"), 1u) << r.file("result.xml");

    // A NUL byte in a name of a requests document: the document is refused
    // at its line, before the cut name could be taken for another file.
    TlmpRunner document;
    document.write("nul.xml",
                   requests(std::string("<LOAD_BDC_TK><FILE_TK>cool\0ing.tk</FILE_TK></LOAD_BDC_TK>\n", 58)));
    document.run({"-lang", "english", "-testxml", "nul.xml", "-answer", "_"});
    EXPECT_EQ(count_of(document.out(), "NUL byte in a text of the XML file."), 1u) << document.out();
    EXPECT_TRUE(has(document.out(), "<LINE>3</LINE>")) << document.out();
    EXPECT_FALSE(has(document.out(), "'cool'")) << document.out();
}

} // namespace
