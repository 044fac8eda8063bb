// Process, path and time utilities.
#include "support/system/sysutil.h"

#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A fresh folder per test, made current while the test runs.
class InFreshFolder : public ::testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the folder has to exist before
    // here_ makes it current, and here_ is gone before dir_ is destroyed.
    test_common::TempDir dir_{"tlm_sysutil_"};
    test_common::CurrentFolder here_{dir_.path()};
    const std::string folder_ = dir_.path();
};

} // namespace

TEST(SysUtil, FormattingIsBoundedAndDoesNotMoveThePosition)
{
    // The eight bytes beyond the bound are filled with a known letter, so a write past
    // FORMAT_INTO_SIZE shows.
    char buffer[FORMAT_INTO_SIZE + 8];
    memset(buffer, 'z', sizeof buffer);
    std::string long_text(2000, 'a');
    // The result is the number of characters kept, 519, not the 2000 that snprintf would report
    // for the whole text.
    EXPECT_EQ(format_into(buffer, "%s", long_text.c_str()), 519);
    EXPECT_EQ(strlen(buffer), 519u);
    EXPECT_EQ(buffer[FORMAT_INTO_SIZE], 'z');

    char text[16];
    char* position = text;
    int n = format_at(&position, sizeof text, "%d-%s", 42, "x");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(position, text);
    position += n;
    // The caller advances the position itself and passes the room that is left: 16 - 4 = 12 bytes,
    // which hold 11 characters and the final zero.
    n = format_at(&position, sizeof text - 4, "%s", "0123456789abcdef");
    EXPECT_EQ(n, 11);
    EXPECT_STREQ(text, "42-x0123456789a");
}

TEST(SysUtil, DurationDirectives)
{
    // This is 3723004 ms. The largest unit named in the format takes the whole amount: with %H
    // present %M gives 02, without it %M gives 62, and 61500 ms under %S alone gives 61.
    const int64_t ms = 3600000 + 2 * 60000 + 3 * 1000 + 4;
    EXPECT_STREQ(format_duration("%H:%M:%S.%Y", ms), "01:02:03.004");
    EXPECT_STREQ(format_duration("%M min", ms), "62 min");
    // %Q yields -1, and the %% of the next case stays two characters, unlike in printf.
    EXPECT_STREQ(format_duration("%S s %Q", 61500), "61 s -1");
    EXPECT_STREQ(format_duration("100%% %S", 2000), "100%% 02");
}

TEST(SysUtil, TextHelpers)
{
    char path[] = "a/b\\c/d";
    EXPECT_STREQ(to_backslashes(path), "a\\b\\c\\d");
    char buffer[32] = "one";
    EXPECT_STREQ(append_text(buffer, "two"), "onetwo");
    char* position = buffer + 3;
    // The position points at "two" inside "onetwo", yet the mark lands after it: append_at looks
    // for the end of the text from there, writes, and returns the position unchanged.
    EXPECT_EQ(append_at(&position, "!"), buffer + 3);
    EXPECT_STREQ(buffer, "onetwo!");
    memset(buffer, 'z', sizeof buffer);
    position = buffer;
    // With a count of 3 no final zero is written, so the fourth byte keeps its z. The next call
    // starts at the same place, which shows that copy_at does not advance the position; its text
    // is shorter than the count of 5 and does get a zero.
    copy_at(&position, "abcdef", 3);
    EXPECT_EQ(std::string(buffer, 4), "abcz");
    copy_at(&position, "ab", 5);
    EXPECT_STREQ(buffer, "ab");
}

TEST_F(InFreshFolder, CanonicalPathIsAbsoluteAndKeepsCaseAndSlashes)
{
    ASSERT_EQ(mkdir("Sub", 0755), 0);
    char out[TLM_PATH_MAX + 1];
    char expected_base[4096];
    // realpath resolves links, so the expected base is right even if the path of the temporary
    // folder goes through one.
    ASSERT_NE(realpath(".", expected_base), nullptr);
    std::string base = expected_base;
    EXPECT_EQ(std::string(canonical_path(out, "Sub/Base.TK")), base + "/Sub/Base.TK");
    // Neither Other nor x.tk exists: the dots are resolved without needing the target to be there.
    EXPECT_EQ(std::string(canonical_path(out, "./Sub/../Other/./x.tk")), base + "/Other/x.tk");
    EXPECT_EQ(std::string(canonical_path(out, ".")), base);
    EXPECT_EQ(std::string(canonical_path(out, "/")), "/");
    // Comparing two names of one file in canonical form.
    char other[TLM_PATH_MAX + 1];
    // Each call gets its own buffer, otherwise the second result could overwrite the first before
    // they are compared. The trailing slash is dropped.
    EXPECT_STREQ(canonical_path(out, "Sub"), canonical_path(other, (base + "/Sub/").c_str()));
}

TEST_F(InFreshFolder, ShortPathAndReadWriteChecks)
{
    char out[TLM_PATH_MAX + 1];
    EXPECT_EQ(short_path_name("missing.tk", out), 0u);
    FILE* f = fopen("present.tk", "w");
    fclose(f);
    // The result is the length of the name written to out, 10 characters here, and 0 stands for a
    // missing file.
    EXPECT_EQ(short_path_name("present.tk", out), 10u);
    EXPECT_STREQ(out, "present.tk");
    EXPECT_TRUE(file_exists("present.tk"));
    EXPECT_FALSE(file_exists("."));
    EXPECT_TRUE(file_is_read_write("present.tk"));
    // Tests run as the superuser: the mode bits decide, not access().
    chmod("present.tk", 0444);
    EXPECT_FALSE(file_is_read_write("present.tk"));
    // The mode 0444 had no write bit and 0200 has no read bit; a file needs both to count as
    // read-write.
    chmod("present.tk", 0200);
    EXPECT_FALSE(file_is_read_write("present.tk"));
    EXPECT_FALSE(file_is_read_write("missing.tk"));
}

TEST(SysUtil, TemporaryFolderIsPrivateAndFilesAreNew)
{
    std::string folder = temp_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // Later calls give the same folder again, so the prefix taken above still holds for the names
    // made below.
    EXPECT_EQ(temp_folder(), temp_folder());

    std::string a = temp_file_name("xv_");
    std::string b = temp_file_name("xv_");
    EXPECT_NE(a, b);
    for (const std::string& name : {a, b}) {
        EXPECT_EQ(name.rfind(folder + "xv_", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
        // temp_file_name creates the file, empty, and does not just propose a name, so the test
        // has to unlink it.
        ASSERT_EQ(stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 0);
        unlink(name.c_str());
    }
}

TEST(SysUtil, ProgramFileAndFolder)
{
    std::string file = program_file_name();
    std::string folder = program_folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The file name starts with the folder and has no slash after it, so the folder is exactly the
    // part up to the last slash.
    EXPECT_EQ(file.rfind(folder, 0), 0u);
    EXPECT_EQ(file.find('/', folder.size()), std::string::npos);
    EXPECT_STREQ(base_folder(), folder.c_str());
    // Null empties the base folder. The setting outlives this test, so the program's folder is put
    // back afterwards.
    set_base_folder(nullptr);
    EXPECT_STREQ(base_folder(), "");
    set_base_folder(folder.c_str());
    unsigned a, b, c, d;
    char end;
    EXPECT_EQ(std::sscanf(process_version(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &end), 4) << process_version();
    char version[TLM_PATH_MAX + 1], legal[TLM_PATH_MAX + 1];
    // Even when it fails, the call fills in the version text, so a caller can print it without
    // checking the result.
    EXPECT_FALSE(file_version_info(nullptr, version, legal));
    EXPECT_STREQ(version, "unknown");
}

TEST(SysUtil, WorkbenchVariableInAnyCase)
{
    for (const char* name : {"MMI_Simu", "MMI_SIMU", "mmi_simu"}) {
        // The value is empty on purpose: the presence of the variable decides, not its content.
        ASSERT_EQ(set_environment(name, "", true), 0);
        EXPECT_TRUE(workbench_environment()) << name;
        unset_environment(name);
        EXPECT_FALSE(workbench_environment()) << name;
    }
    ASSERT_EQ(set_environment("MMI_SIMULATION", "1", true), 0); // another name
    EXPECT_FALSE(workbench_environment());
    unset_environment("MMI_SIMULATION");
}

TEST(SysUtil, EnvironmentAndErrorTexts)
{
    ASSERT_EQ(set_environment("TLM_TEST_VAR", "first", true), 0);
    // Keeping an existing value counts as success: the result is 0 although "second" is not
    // stored.
    EXPECT_EQ(set_environment("TLM_TEST_VAR", "second", false), 0);
    EXPECT_STREQ(getenv("TLM_TEST_VAR"), "first");
    EXPECT_EQ(set_environment("TLM_TEST_VAR", "third", true), 0);
    EXPECT_STREQ(getenv("TLM_TEST_VAR"), "third");
    EXPECT_EQ(unset_environment("TLM_TEST_VAR"), 0);
    EXPECT_EQ(getenv("TLM_TEST_VAR"), nullptr);
    // An equals sign cannot be part of a name, because it separates name and value in the
    // environment.
    EXPECT_EQ(set_environment("A=B", "x", true), -1);

    EXPECT_STREQ(error_text(ENOENT), strerror(ENOENT));
    // A code of 0 stands for the current errno, which is set right before the call so that nothing
    // in between changes it.
    errno = EACCES;
    EXPECT_STREQ(error_text(0), strerror(EACCES));
}

TEST(SysUtil, TimesAndThreads)
{
    uint64_t before = now_ms();
    sleep_ms(20);
    uint64_t after = now_ms();
    EXPECT_GE(after - before, 19u);
    // 2020-01-01 lies 13 040 640 000 000 ms after 1601-01-01.
    EXPECT_GT(before, 13040640000000ULL);
    EXPECT_GE(cpu_count(), 1u);
    EXPECT_EQ(process_cpu_ms(-12345), 0u);

    struct Counter : WORKER_THREAD {
        int runs = 0;
        void run() override { ++runs; }
    };
    Counter inline_worker;
    // With run_inline, start() has run the body by the time it returns, so runs and state are read
    // without a wait.
    inline_worker.run_inline = true;
    EXPECT_TRUE(inline_worker.start());
    EXPECT_EQ(inline_worker.runs, 1);
    EXPECT_EQ(inline_worker.state, 3);
    Counter worker;
    EXPECT_TRUE(worker.start());
    // runs is a plain int written by the other thread; it may be read only once the wait has
    // succeeded.
    EXPECT_TRUE(worker.wait(UINT32_MAX));
    EXPECT_EQ(worker.runs, 1);
    EXPECT_EQ(worker.state, 3);
    EXPECT_NE(worker.thread_id, 0u);

    // The body ends in state 3 whatever lower state run() left, and keeps a
    // higher one.
    struct Setter : WORKER_THREAD {
        int32_t leave = 0;
        void run() override { __atomic_store_n(&state, leave, __ATOMIC_SEQ_CST); }
    };
    for (int32_t leave : {1, 2, 5}) {
        Setter setter;
        setter.leave = leave;
        setter.run_inline = true;
        EXPECT_TRUE(setter.start());
        EXPECT_EQ(setter.state, leave > 3 ? leave : 3) << leave;
    }
}
