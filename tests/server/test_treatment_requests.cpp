// The treatments through the built tlmp: the write requests and their
// statuses, RUN_TREATMENT with its configurations, event tree, macro files,
// groups and flags, the study file, and the batch steps -w and -W.
#include "tests/server/tlmp_runner.h"

#include "tests/server/level0_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string fixture = TLM_TEST_DATA "/kb/";

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t count_of(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A folder holding the cooling plant's knowledge base and study.
struct Plant : TlmpRunner {
    Plant()
    {
        for (const char* name : {"cooling.tk", "cooling.bdc", "cooling_study.tk"})
            write(name, test_common::slurp(fixture + name));
    }
    // The answers document of the requests after the loads of the base and
    // the study, on standard output.
    std::string answers(const std::string& body, bool with_study = true)
    {
        std::string loads = "<LOAD_BDC_TK><FILE_TK>cooling.tk</FILE_TK></LOAD_BDC_TK>\n";
        if (with_study)
            loads += "<LOAD_BDF_TK><FILE>cooling_study.tk</FILE></LOAD_BDF_TK>\n";
        write("req.xml", requests(loads + body));
        EXPECT_EQ(run({"-testxml", "req.xml", "-answer", "_"}), 0);
        return out();
    }
    // The answer of the request: the ANSWER elements after those of the loads.
    std::string answer(const std::string& request, bool with_study = true)
    {
        const std::string all = answers(request, with_study);
        size_t at = all.find("<ANSWER");
        for (int loads = with_study ? 2 : 1; loads > 0 && at != std::string::npos; --loads)
            at = all.find("<ANSWER", at + 1);
        return at == std::string::npos ? all : all.substr(at);
    }
};

std::string treatment(const std::string& word, const std::string& file, const std::string& more = "")
{
    return "<RUN_TREATMENT><TREATMENT>" + word + "</TREATMENT><FILE>" + file + "</FILE>" + more +
           "</RUN_TREATMENT>\n";
}

TEST(TreatmentRequests, WriteRequestsCheckTheStatusFirstAndNeedAFile)
{
    Plant p;
    // Before any load: the status error alone, no request error.
    p.write("req.xml", requests("<WRITE_BDC><FILE>kb.xml</FILE></WRITE_BDC>\n<WRITE_BDF/>\n"));
    EXPECT_EQ(p.run({"-testxml", "req.xml", "-answer", "_"}), 0);
    EXPECT_EQ(count_of(p.out(), "STATUS ERROR"), 2u) << p.out();
    EXPECT_FALSE(has(p.out(), "requete")) << p.out();
    EXPECT_FALSE(p.exists("kb.xml"));

    const std::string missing = p.answer("<WRITE_BDC/><WRITE_BDC_TK/><WRITE_BDF/><WRITE_BDF_TK/>");
    EXPECT_EQ(count_of(missing, "Node 'FILE' not found."), 4u) << missing;
    EXPECT_EQ(count_of(missing, "Error in reading the request"), 4u) << missing;

    const std::string nowhere = p.answer("<WRITE_BDC><FILE>no/kb.xml</FILE></WRITE_BDC>");
    EXPECT_TRUE(has(nowhere, "The file no/kb.xml can't be created.")) << nowhere;
}

} // namespace
