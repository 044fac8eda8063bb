// The files the built tlmp writes and delivers, when something fails: a
// write cut short or a treatment that fails leaves the old file as it was,
// a written file keeps the mode of the one it replaces, the answer reaches
// another file system whole, and an answer that cannot be delivered fails
// the run with its reason.
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string fixture = TLM_TEST_DATA "/kb/";
const std::string old_text = "the good file of an earlier run\n";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder with the cooling plant's base and study.
struct Plant : TlmpRunner {
    Plant()
    {
        for (const char* name : {"cooling.tk", "cooling.bdc", "cooling_study.tk"})
            write(name, test_common::slurp(fixture + name));
    }
    // The answers of the requests after the loads, on standard output; a
    // request that fails makes the run end with 1.
    std::string answers(const std::string& body, int exit_code = 0)
    {
        write("req.xml", requests("<LOAD_BDC_TK><FILE_TK>cooling.tk</FILE_TK></LOAD_BDC_TK>\n"
                                  "<LOAD_BDF_TK><FILE>cooling_study.tk</FILE></LOAD_BDF_TK>\n" +
                                  body));
        EXPECT_EQ(run({"-lang", "english", "-testxml", "req.xml", "-answer", "_"}), exit_code) << err();
        return out();
    }
    // The names in the folder that tlmp did not find there.
    std::set<std::string> left_over(const std::set<std::string>& known) const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir())) {
            const std::string name = entry.path().filename().string();
            if (known.count(name) == 0 && name != "process.log" && name != "req.xml")
                names.insert(name);
        }
        return names;
    }
};

mode_t mode_of(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::string treatment(const std::string& file, const std::string& more)
{
    return "<RUN_TREATMENT><TREATMENT>GENERER_TLM0</TREATMENT><FILE>" + file + "</FILE>" + more +
           "</RUN_TREATMENT>\n";
}

// Each writer on a disk that takes no more than a few pages, and each
// treatment that fails after its output was opened: the old file stays, no
// temporary is left beside it.
TEST(TlmpOutputs, AFailedWriteLeavesTheOldFileAsItWas)
{
    struct CASE {
        const char* file;
        std::string request;
        const char* message;
        size_t file_size_limit; // the loads fit, the file written does not; 0 for none
    };
    const CASE cases[] = {
        {"kb.xml", "<WRITE_BDC><FILE>kb.xml</FILE></WRITE_BDC>\n", "The file kb.xml can't be created.", 2600},
        {"study.xml", "<WRITE_BDF><FILE>study.xml</FILE></WRITE_BDF>\n",
         "The file study.xml can't be created.", 2600},
        // The group selection fails once the level-0 text is open.
        {"undeclared.l0",
         treatment("undeclared.l0",
                   "<LIST_GROUPS><GROUP>electric</GROUP></LIST_GROUPS><INST_RULE>VRAI</INST_RULE>"),
         "The group electric is not defined", 0},
        // The text is written, but the preprocessor pass over it fails.
        {"broken.l0", treatment("broken.l0", "<FILE_MACRO>broken.h</FILE_MACRO>"), "Precompiler error", 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.file);
        Plant p;
        // More pumps, so that the XML form of the study is longer than the
        // texts the loads write.
        std::string study = p.file("cooling_study.tk");
        for (int i = 3; i <= 30; ++i)
            study += "OBJECT p" + std::to_string(i) + " IS_A pump ; INTERFACE feeds = basin ;\n";
        p.write("cooling_study.tk", study);
        p.file_size_limit = c.file_size_limit;
        p.write("broken.h", "#include \"missing.h\"\n");
        p.write(c.file, old_text);
        const std::set<std::string> known{"cooling.tk", "cooling.bdc", "cooling_study.tk", "broken.h",
                                          c.file};
        const std::string said = p.answers(c.request, 1);
        EXPECT_TRUE(has(said, c.message)) << said;
        EXPECT_FALSE(has(said, "successfully generated")) << said;
        EXPECT_EQ(p.file(c.file), old_text);
        EXPECT_EQ(p.left_over(known), std::set<std::string>{});
    }
}

// A file written whole replaces the old one with the old one's mode; a new
// file gets the mode of a plain creation.
TEST(TlmpOutputs, AWrittenFileKeepsTheModeOfTheFileItReplaces)
{
    Plant p;
    p.write("kb.tk", old_text);
    fs::permissions(p.path("kb.tk"), static_cast<fs::perms>(0640));
    const std::string said = p.answers("<WRITE_BDC_TK><FILE>kb.tk</FILE></WRITE_BDC_TK>\n"
                                       "<WRITE_BDF_TK><FILE>new.tk</FILE></WRITE_BDF_TK>\n");
    EXPECT_FALSE(has(said, "<ERROR>")) << said;
    EXPECT_TRUE(has(p.file("kb.tk"), "CLASS pump")) << p.file("kb.tk");
    EXPECT_EQ(mode_of(p.path("kb.tk")), 0640u);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(mode_of(p.path("new.tk")), 0666u & ~mask);
    EXPECT_EQ(p.left_over({"cooling.tk", "cooling.bdc", "cooling_study.tk", "kb.tk", "new.tk"}),
              std::set<std::string>{});
}

// The level-0 text through the preprocessor pass: only the final text takes
// the name, and the printing of a base on a full disk keeps the old print.
TEST(TlmpOutputs, TheBatchPrintAndTheIncludedMacroFileReplaceTheirFilesWhole)
{
    Plant p;
    p.write("header.h", "#define MODEL_GLM(on, failure, gamma, lambda, mu, groups) (* model *)\n");
    p.write("header.l0", old_text);
    const std::string said = p.answers(treatment(
        "header.l0", "<FILE_MACRO>" + p.path("header.h") + "</FILE_MACRO><INST_RULE>VRAI</INST_RULE>"));
    EXPECT_TRUE(has(said, "TALMEK0 file successfully generated")) << said;
    EXPECT_FALSE(has(p.file("header.l0"), "#include")) << p.file("header.l0");
    EXPECT_TRUE(has(p.file("header.l0"), "(* model *)")) << p.file("header.l0");

    Plant full;
    full.file_size_limit = 2600;
    full.write("kb.xml", old_text);
    EXPECT_EQ(full.run({"-lang", "english", "cooling.tk", "-wX", "kb.xml"}), 0);
    EXPECT_TRUE(has(full.out() + full.err(), "The file kb.xml can't be created."))
        << full.out() << full.err();
    EXPECT_EQ(full.file("kb.xml"), old_text);
}

// The folder of a file system other than the one of the working file, or
// none when the machine has only one.
std::string other_file_system_folder(const std::string& here)
{
    struct stat a, b;
    if (stat(here.c_str(), &a) != 0)
        return "";
    for (const char* candidate : {"/dev/shm", "/run", "/var/tmp"})
        if (stat(candidate, &b) == 0 && S_ISDIR(b.st_mode) && b.st_dev != a.st_dev &&
            access(candidate, W_OK) == 0)
            return candidate;
    return "";
}

// -answer on another file system: the answer arrives whole under its name,
// the working file goes; an answer that cannot be delivered fails the run
// and says why.
TEST(TlmpOutputs, TheAnswerReachesAnotherFileSystemOrTheRunFails)
{
    TlmpRunner r;
    const std::string other = other_file_system_folder(r.dir());
    if (other.empty())
        GTEST_SKIP() << "no writable folder on a second file system (/dev/shm, /run, /var/tmp)";
    std::string folder = other + "/tlmp_answer_XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr) << folder;
    const std::string answer = folder + "/result.xml";
    test_common::spit(answer, "an older answer");

    r.write("req.xml", requests("  <VERSION_PROCESS/>\n"));
    EXPECT_EQ(r.run({"-lang", "english", "-testxml", "req.xml", "-answer", answer}), 0) << r.out();
    EXPECT_EQ(test_common::slurp(answer), answers_document({info("1.0.0.0")}));
    EXPECT_FALSE(r.exists("temp_xv.txt"));
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{"result.xml"});
    fs::remove_all(folder);

    // The answer's folder is gone: nothing to deliver into.
    EXPECT_EQ(r.run({"-lang", "english", "-testxml", "req.xml", "-answer", answer}), 1);
    // The trace texts are French before any knowledge base is read.
    EXPECT_TRUE(has(r.out(), "Reponse \"" + answer + "\" non livree : No such file or directory")) << r.out();
    EXPECT_TRUE(has(r.file("process.log"), "non livree : No such file or directory"))
        << r.file("process.log");
    EXPECT_FALSE(fs::exists(answer));
}

} // namespace
