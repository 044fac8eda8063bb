// External functions: line reads, directory listings and the directory
// stream on temporary files and folders, the environment, the scanners, the
// smooth transition's derivative and the event flag.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "model/external/external_functions.h"
#include "model/frame/model_frame.h"
#include "model/strings/string_buffer.h"
#include "tests/model/service_fixture.h"

namespace {

// gtest builds a new fixture object for each test, so the files a test writes lie in a TempFolder
// of its own.
struct ExternalFunctionsTest : ServiceTest {
    TempFolder folder;
    std::string write(const std::string& name, const std::string& content)
    {
        const std::string path = folder.path(name);
        // Binary mode keeps the \r and \n of the content as given. The unnamed stream is destroyed
        // at the end of this statement, so the file is closed and complete before its path is
        // returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // Replaces the file by a new one of the same name (the open file stays).
    void replace(const std::string& path, const std::string& content)
    {
        std::ofstream(path + ".new", std::ios::binary) << content;
        // The rename gives the name to a new file, while a stream opened before goes on reading
        // the old one. Writing into path directly would cut the very file that stream has open.
        std::filesystem::rename(path + ".new", path);
    }
    ReadLineResult line(const std::string& path, int32_t k)
    {
        ReadLineResult r{nullptr, -1};
        EXPECT_EQ(error([&] { r = externalReadLine(path.c_str(), k); }), "");
        return r;
    }
};

TEST_F(ExternalFunctionsTest, LinesAsTheyStand)
{
    const std::string longLine(250, 'L');
    const std::string path = write("text.txt", "one\r\ntwo\r\r\n\n" + longLine + "\nlast");
    struct Case {
        int32_t k;
        std::string text;
        int32_t eof;
    } cases[] = {{1, "one", 0}, {2, "two\r", 0}, {3, "", 0},      {4, longLine, 0}, {5, "last", 0},
                 {6, "", 1},    {9, "", 1},      {2, "two\r", 0}, {1, "one", 0}};
    for (const Case& c : cases) {
        const ReadLineResult r = line(path, c.k);
        EXPECT_EQ(r.line, c.text) << c.k;
        EXPECT_EQ(r.endOfFile, c.eof) << c.k;
    }
    EXPECT_EQ(line(write("empty.txt", ""), 1).endOfFile, 1);
}

TEST_F(ExternalFunctionsTest, TheOpenFileContinuesForLaterLines)
{
    const std::string path = write("a.txt", "a1\na2\na3\n");
    EXPECT_STREQ(line(path, 1).line, "a1");
    replace(path, "b1\nb2\nb3\n");
    EXPECT_STREQ(line(path, 2).line, "a2"); // the cached file goes on
    EXPECT_STREQ(line(path, 3).line, "a3");
    EXPECT_STREQ(line(path, 2).line, "b2"); // an earlier line opens the file again
    EXPECT_STREQ(line(path, 1).line, "b1"); // line 1 always opens it

    // A path of 300 characters or more is never cached.
    std::string deep = folder.dir();
    // Each pass adds 61 characters until the folder alone reaches 300: a start of 20 needs five
    // passes and ends at 325. The parts stay at 60 characters because file systems limit the
    // length of a single name.
    while (deep.size() < 300)
        deep += "/" + std::string(60, 'd');
    std::filesystem::create_directories(deep);
    const std::string longPath = deep + "/f.txt";
    std::ofstream(longPath) << "c1\nc2\n";
    EXPECT_STREQ(line(longPath, 1).line, "c1");
    replace(longPath, "e1\ne2\n");
    EXPECT_STREQ(line(longPath, 2).line, "e2");
}

TEST_F(ExternalFunctionsTest, LineErrors)
{
    const std::string path = write("x.txt", "x\n");
    EXPECT_EQ(error([&] { externalReadLine(path.c_str(), 0); }),
              "Not possible to read line 0 from file \"" + path + "\":\nline numbers start at 1");
    const std::string missing = folder.path("missing.txt");
    EXPECT_EQ(error([&] { externalReadLine(missing.c_str(), 1); }),
              "Not possible to open file \"" + missing + "\" for reading:\nNo such file or directory\n");
}

TEST_F(ExternalFunctionsTest, DirectoryListings)
{
    const std::string dir = folder.path("list");
    std::filesystem::create_directory(dir);
    for (const char* name : {"b.txt", "a.txt", "c"})
        std::ofstream(dir + "/" + name) << "x";
    StringArray names{};
    EXPECT_EQ(error([&] { names = externalListDirectory(dir.c_str(), 3); }), "");
    ASSERT_EQ(names.ndims, 1);
    EXPECT_EQ(names.dims[0], 3);
    // Directories are read in no promised order, so the names are compared as a set. The count of
    // 3 has no place for "." and "..", which the directory stream below does deliver.
    EXPECT_EQ((std::set<std::string>(names.data, names.data + 3)),
              (std::set<std::string>{"a.txt", "b.txt", "c"}));
    // n has to match the number of files exactly: with three files, 2 is too few and 4 is too
    // many, and each has its own message. An empty name is reported as not being a directory, a
    // missing one as not existing.
    struct Case {
        std::string directory;
        int32_t n;
        std::string message;
    } cases[] = {
        {dir, 2,
         "Not possible to get file names of \"" + dir +
             "\":\nMore files in this directory as reported by nFiles (= 2)"},
        {dir, 4,
         "Not possible to get file names of \"" + dir +
             "\":\nLess files (= 3) found as defined by argument "
             "nNames (= 4)"},
        {dir + "/none", 1,
         "1: Not possible to get file names of \"" + dir + "/none\":\nNo such file or directory"},
        {dir + "/c", 1, "1: Not possible to get file names of \"" + dir + "/c\":\nNot a directory"},
        {"", 1, "1: Not possible to get file names of \"\":\nNot a directory"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error([&] { externalListDirectory(c.directory.c_str(), c.n); }), c.message) << c.n;
    const std::string empty = folder.path("empty");
    std::filesystem::create_directory(empty);
    EXPECT_EQ(error([&] { names = externalListDirectory(empty.c_str(), 0); }), "");
    EXPECT_EQ(names.dims[0], 0);
}

TEST_F(ExternalFunctionsTest, DirectoryStream)
{
    errno = 0;
    EXPECT_EQ(openDirectory(nullptr), nullptr);
    EXPECT_EQ(errno, 14);
    EXPECT_EQ(openDirectory(""), nullptr);
    EXPECT_EQ(errno, 20);
    EXPECT_EQ(openDirectory(folder.path("none").c_str()), nullptr);
    EXPECT_EQ(errno, 2);
    EXPECT_EQ(readDirectory(nullptr), nullptr);
    EXPECT_EQ(errno, 14);
    EXPECT_EQ(closeDirectory(nullptr), -1);
    EXPECT_EQ(errno, 14);

    std::ofstream(folder.path("one")) << "1";
    DirectoryStream* s = openDirectory(folder.dir().c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tellDirectory(s), 0);
    std::set<std::string> seen;
    while (const DirectoryEntry* e = readDirectory(s)) {
        seen.insert(e->name);
        EXPECT_EQ(e->nameLength, std::strlen(e->name));
    }
    // The end of the directory and a null stream both return null; errno tells them apart, 0 here
    // against the 14 above.
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(tellDirectory(s), -1);
    EXPECT_EQ(seen, (std::set<std::string>{".", "..", "one"}));
    seekDirectory(s, 2);
    EXPECT_EQ(tellDirectory(s), 2);
    rewindDirectory(s);
    EXPECT_EQ(tellDirectory(s), 0);
    EXPECT_NE(readDirectory(s), nullptr);
    // Seeking to -1 puts the stream at its end, the position tellDirectory reported after the last
    // entry, so the next read returns null.
    seekDirectory(s, -1);
    EXPECT_EQ(readDirectory(s), nullptr);
    EXPECT_EQ(closeDirectory(s), 0);
}

TEST_F(ExternalFunctionsTest, Environment)
{
    setenv("MEV_TEST_Path", "D:\\tmp\\x", 1);
    unsetenv("MEV_TEST_PATH");
    // The second argument 1 turns backslashes into slashes, 0 returns the value as stored.
    GetenvResult r = externalGetenv("MEV_TEST_Path", 1);
    EXPECT_STREQ(r.value, "D:/tmp/x");
    EXPECT_EQ(r.exists, 1);
    r = externalGetenv("MEV_TEST_Path", 0);
    EXPECT_STREQ(r.value, "D:\\tmp\\x");
    r = externalGetenv("MEV_TEST_PATH", 1); // names are case-sensitive
    EXPECT_STREQ(r.value, "");
    EXPECT_EQ(r.exists, 0);
    // A failure inside names the function on the stack.
    const std::string huge(kSimplestringSize, 'v');
    setenv("MEV_TEST_Path", huge.c_str(), 1);
    const std::string report = failure([] { externalGetenv("MEV_TEST_Path", 0); });
    EXPECT_NE(report.find("The stack of functions is:\nModelicaInternal_getenv\n"), std::string::npos)
        << report;
    // The environment belongs to the process and would carry the huge value into later tests.
    unsetenv("MEV_TEST_Path");
}

TEST_F(ExternalFunctionsTest, Scanners)
{
    // Positions count from 1, and next is the one after the token: in "  -42 x" the number takes 3
    // to 5, so next is 6. When nothing fits, next is start itself, not the place after skipped
    // blanks, and the value is 0. A fraction, an exponent or a value beyond int32_t makes the
    // whole scan fail.
    struct IntegerCase {
        const char* text;
        int32_t start, unsignedFlag, next, value;
    } integers[] = {
        {"  -42 x", 1, 0, 6, -42},  {"  -42 x", 1, 1, 1, 0},
        {"3.5", 1, 0, 1, 0},        {"7e2", 1, 0, 1, 0},
        {"ab 12", 3, 0, 6, 12},     {"+5", 1, 1, 1, 0},
        {"12", 0, 0, 0, 0},         {"12", 4, 0, 4, 0},
        {"12", 3, 0, 3, 0},         {"2147483647", 1, 0, 11, 2147483647},
        {"2147483648", 1, 0, 1, 0}, {"-99999999999999999999", 1, 0, 1, 0},
        {"", 1, 0, 1, 0},           {"-", 1, 0, 1, 0},
    };
    for (const IntegerCase& c : integers) {
        const ScanIntegerResult r = externalScanInteger(c.text, c.start, c.unsignedFlag);
        EXPECT_EQ(r.next, c.next) << c.text << " " << c.start;
        EXPECT_EQ(r.value, c.value) << c.text << " " << c.start;
    }
    // An unfinished exponent ("1.5e") or an overflow ("1e400") fails the scan as a whole instead
    // of returning the part that was readable, while ".5" and "3." are complete numbers.
    struct RealCase {
        const char* text;
        int32_t start, unsignedFlag, next;
        double value;
    } reals[] = {
        {"-2.5e-3,", 1, 0, 8, -0.0025},
        {"1.5e", 1, 0, 1, 0},
        {" 42", 1, 0, 4, 42},
        {"-1", 1, 1, 1, 0},
        {"1e400", 1, 0, 1, 0},
        {".5", 1, 0, 3, 0.5},
        {"x", 1, 0, 1, 0},
        {"3.", 1, 0, 3, 3},
        {"1", 3, 0, 3, 0},
        {"1E+2z", 1, 0, 5, 100},
    };
    for (const RealCase& c : reals) {
        const ScanRealResult r = externalScanReal(c.text, c.start, c.unsignedFlag);
        EXPECT_EQ(r.next, c.next) << c.text;
        EXPECT_EQ(r.value, c.value) << c.text;
    }
    // A string keeps its backslashes in the result and must be closed; an empty pair of quotes
    // gives the same answer as no string at all. An identifier has to begin with a letter, so "_x"
    // and "9a" are refused.
    struct TextCase {
        const char* text;
        int32_t start;
        bool identifier;
        int32_t next;
        const char* result;
    } texts[] = {
        {"\"a\\\"b\" ", 1, false, 7, "a\\\"b"},
        {"\"\"", 1, false, 1, ""},
        {"\"open", 1, false, 1, ""},
        {"  \"x y\"", 1, false, 8, "x y"},
        {"x\"y\"", 1, false, 1, ""},
        {" _x", 1, true, 1, ""},
        {"ab_1+", 1, true, 5, "ab_1"},
        {"  Z9", 2, true, 5, "Z9"},
        {"9a", 1, true, 1, ""},
        {"ab", 9, true, 9, ""},
    };
    for (const TextCase& c : texts) {
        const ScanTextResult r =
            c.identifier ? externalScanIdentifier(c.text, c.start) : externalScanString(c.text, c.start);
        EXPECT_EQ(r.next, c.next) << c.text;
        EXPECT_STREQ(r.text, c.result) << c.text;
    }
}

TEST_F(ExternalFunctionsTest, SmoothTransitionDerivative)
{
    const double halfPi = std::asin(1.0);
    // Here tan and tanh both have slope 1, so w changes at 1/2 * halfPi * 2 = halfPi, and times a
    // - b = 2 this gives about 3.14.
    EXPECT_NEAR(smoothTransitionDer(3, 1, 0, 1, 0, 0, 2, 0), halfPi / 2 * 2 * 2, 1e-12); // dw (a - b)
    EXPECT_EQ(smoothTransitionDer(3, 1, 0, 1, 4, 6, 0, 0), 5);                           // w = 1/2
    EXPECT_EQ(smoothTransitionDer(3, 1, 2, 1, 4, 6, 1, 0), 4);                           // w = 1
    EXPECT_EQ(smoothTransitionDer(3, 1, -2, 1, 4, 6, 1, 0), 6);                          // w = 0
    EXPECT_EQ(smoothTransitionDer(3, 1, -2, -1, 4, 6, 1, 0), 4);                         // negated: w = 1
    // Against a difference of y(x) = w a + (1 - w) b along x(t) = 0.3 + t.
    auto y = [](double x) {
        const double w = (std::tanh(std::tan(std::asin(1.0) * x / 0.8)) + 1) / 2;
        return w * 2 + (1 - w) * -1;
    };
    const double h = 1e-6;
    EXPECT_NEAR(smoothTransitionDer(2, -1, 0.3, 0.8, 0, 0, 1, 0), (y(0.3 + h) - y(0.3 - h)) / (2 * h), 1e-6);
}

TEST_F(ExternalFunctionsTest, EventFlagOfTheEvaluation)
{
    // The flag is read from the shared evaluation state on each call; ending with false leaves it
    // cleared for later tests.
    modelEvaluationState().event = true;
    EXPECT_EQ(modelEventFlag(), 1);
    modelEvaluationState().event = false;
    EXPECT_EQ(modelEventFlag(), 0);
}

} // namespace
