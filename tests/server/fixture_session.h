// Test helper: request sessions of the built tlmp in a folder that holds the
// cooling-plant fixture (or the files of it named) in kb/.  Each serve is one
// batch run on one requests document, English messages, the answers document
// on standard output.
#pragma once

#include "tests/common/temp_dir.h"
#include "tests/server/tlmp_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace server_test {

class FixtureSession : public ::testing::Test {
protected:
    // The fixture files named (all of them by default) copied into kb/.
    explicit FixtureSession(std::initializer_list<const char*> names = {
                                "cooling.tk", "cooling.bdc", "cooling_study.tk", "cooling_macros.h",
                                "cooling_models.tk"})
    {
        std::filesystem::create_directory(tlmp_.path("kb"));
        for (const char* name : names)
            tlmp_.write(std::string("kb/") + name,
                        test_common::slurp(std::string(TLM_TEST_DATA "/kb/") + name));
    }

    // The answers document of the requests (the body of REQUESTS).
    std::string serve(const std::string& body, std::vector<std::string> args = {})
    {
        tlmp_.write("req.xml", requests(body));
        args.insert(args.begin(), {"-lang", "english"});
        args.insert(args.end(), {"-testxml", "req.xml", "-answer", "_"});
        // 1 when a request failed, which many of these sessions mean to do.
        exit_code_ = tlmp_.run(args);
        EXPECT_TRUE(exit_code_ == 0 || exit_code_ == 1) << exit_code_ << tlmp_.err();
        return tlmp_.out();
    }
    // The same with the knowledge base and the study loaded first.
    std::string serve_loaded(const std::string& body)
    {
        return serve(body, {"kb/cooling.tk", "-bdf", "kb/cooling_study.tk"});
    }

    // The names in the session's folder.
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tlmp_.dir()))
            names.insert(entry.path().filename().string());
        return names;
    }

    static bool has(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }
    // The answer of STATUS in a status of those words.
    static std::string status_answer(const std::string& mode,
                                     const std::string& knowledge_base = "BDC_VERIFIED")
    {
        return "\t\t<STATUS>\n\t\t\t<LABEL>\n\t\t\t Mode Status : " + mode +
               ", \n\t\t\t BDC status : " + knowledge_base + "</LABEL>\n\t\t</STATUS>\n";
    }
    // The guard's refusal in a status of those words; a mode error when the
    // status or the one required is a mode status.
    static std::string status_error(const std::string& mode, const std::string& knowledge_base,
                                    bool mode_error = false)
    {
        mode_error = mode_error || mode != "NO_MODE";
        return error(std::string(mode_error ? " STATUS MODE ERROR : " : " STATUS ERROR : ") +
                         "\n\t\t\t Mode Status : " + mode + ", \n\t\t\t BDC status : " + knowledge_base,
                     "Error   : ");
    }

    TlmpRunner tlmp_;
    int exit_code_ = 0; // of the last serve
};

} // namespace server_test
