// "C"-locale layer: conversions ignore the user's locale; bounded scans.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "simrun/locale/c_locale.h"
#include "tests/common/temp_dir.h"

namespace {

// Switches to a locale with a decimal comma: an installed one, or one
// compiled into a temporary folder with localedef when none is installed.
class CommaLocale {
public:
    // The constructor does not fail when no locale can be had: active() then stays false and the
    // test skips itself.
    CommaLocale()
    {
        if (tryInstalled())
            return;
        try {
            dir_.emplace("mevloc");
        } catch (const std::runtime_error&) {
            return;
        }
        // The compiled locale is a folder named like the locale, placed directly in the folder
        // that LOCPATH will point to; setlocale finds it by that name.
        std::string target = dir_->file("de_DE.UTF-8");
        pid_t child = fork();
        if (child == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(),
                   static_cast<char*>(nullptr));
            // Reached only if localedef could not be started. _exit ends the child without running
            // the exit handlers and buffer flushes inherited from the test program.
            _exit(127);
        }
        int status = 0;
        // A failed fork gives -1 and there is nothing to wait for. The exit status is not
        // evaluated; whether setlocale succeeds decides.
        if (child > 0)
            waitpid(child, &status, 0);
        setenv("LOCPATH", dir_->path().c_str(), 1);
        active_ = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        setlocale(LC_ALL, "C");
        if (dir_)
            unsetenv("LOCPATH"); // the folder goes with dir_
    }
    bool active() const { return active_; }

private:
    // A successful setlocale leaves the locale switched on, so the search stops at the first hit;
    // a failed one changes nothing.
    bool tryInstalled()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (setlocale(LC_ALL, name) != nullptr)
                return active_ = true;
        return false;
    }
    bool active_ = false;
    std::optional<test_common::TempDir> dir_;
};

// Turns a plain argument list into the va_list that vsnprintfC takes.
int vsnCall(char* buffer, size_t n, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = vsnprintfC(buffer, n, format, args);
    va_end(args);
    return r;
}

} // namespace

TEST(CLocale, NumbersUseAPointWhateverTheUserLocale)
{
    CommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no locale with a decimal comma could be set up";
    char buffer[32];
    EXPECT_EQ(sprintfC(buffer, "%g", 0.5), 3);
    EXPECT_STREQ(buffer, "0.5");
    EXPECT_EQ(atofC("2.5"), 2.5);
    double d = 0;
    EXPECT_EQ(sscanfDoubleC(" 1.25", &d), 1);
    EXPECT_EQ(d, 1.25);
    // The control: the ordinary snprintf writes a comma, which shows that the user locale really
    // is in effect during the checks above.
    char plain[32];
    snprintf(plain, sizeof plain, "%g", 0.5);
    EXPECT_STREQ(plain, "0,5"); // the default conversion follows the user
    EXPECT_EQ(fprintfC(stdout, "%s", ""), 0);
}

TEST(CLocale, BoundedFormattingReportsCutOutput)
{
    // Room for four characters and the terminator. Cut output gives a negative result, unlike the
    // standard vsnprintf, which would return the full length of 10.
    char buffer[5];
    EXPECT_LT(vsnCall(buffer, 5, "%s", "0123456789"), 0);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(vsnCall(buffer, 5, "%d", 12), 2);
}

TEST(CLocale, ScansWithPrefixesAndWidths)
{
    int a, b, c, d;
    // The prefix selects the base: 0x10 is 16 and 010 is octal, hence 8.
    EXPECT_EQ(sscanf4IntListC("8,0x10,010,-1,", &a, &b, &c, &d), 4);
    EXPECT_EQ(a, 8);
    EXPECT_EQ(b, 16);
    EXPECT_EQ(c, 8);
    EXPECT_EQ(d, -1);
    char word[4];
    EXPECT_EQ(sscanfWordC("abcdefgh", word, sizeof word), 1);
    EXPECT_STREQ(word, "abc");
    int consumed = 0;
    // The buffer would take 299 characters and the word has 400, yet the scan stops at 255, a
    // limit of its own.
    char big[300];
    std::string longWord(400, 'w');
    EXPECT_EQ(sscanfWordCountC(longWord.c_str(), big, sizeof big, &consumed), 1);
    EXPECT_EQ(consumed, 255);
    char name[8];
    EXPECT_EQ(sscanfIncludeC("#include \"file.h\"", name, sizeof name), 1);
    EXPECT_STREQ(name, "file.h");
    // Two characters and the terminator just hold "<=". With a size of 1, as below, no character
    // fits and nothing is scanned.
    char rel[3], w[8];
    EXPECT_EQ(sscanfRelationC(" <= abc)", rel, sizeof rel, w, sizeof w), 2);
    EXPECT_STREQ(rel, "<=");
    EXPECT_EQ(sscanfRelationC(" <= abc)", rel, 1, w, sizeof w), 0);
    float f = 0;
    EXPECT_EQ(sscanf1C("3.5", "%g", &f), 1);
    EXPECT_EQ(f, 3.5f);
}

TEST(CLocale, ClassificationIsUnsignedAndAsciiOnly)
{
    EXPECT_NE(isalphaC('a'), 0);
    EXPECT_EQ(isalphaC(0xE9), 0); // a letter above the ASCII range
    EXPECT_EQ(isalphaC(-23), 0);  // a signed char is not an index
    EXPECT_EQ(isalphaC(100000), 0);
    EXPECT_NE(isspaceC('\v'), 0);
    EXPECT_NE(isspaceC('\r'), 0);
    EXPECT_EQ(isspaceC(0xA0), 0);
    EXPECT_EQ(toupperC('q'), 'Q');
    // Values outside ASCII come back unchanged.
    EXPECT_EQ(toupperC(0xE9), 0xE9);
    EXPECT_NE(isdigitC('7'), 0);
    EXPECT_NE(getCLocale(), (locale_t)0);
}
