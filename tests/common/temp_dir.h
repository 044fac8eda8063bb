// Shared test helpers for tests that work on files: a fresh temporary folder
// per test (removed with all it holds when the test ends), a guard that makes
// a folder current for the length of a scope, one that restores an
// environment variable, and whole-file read and write.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unistd.h>

namespace test_common {

// A new folder below the system's temporary folder (TMPDIR when it names an
// existing folder, else /tmp), named `prefix` plus a unique suffix by mkdtemp,
// so tests running in parallel never share one. The folder and everything in
// it are removed when the object is destroyed. Throws std::runtime_error when
// the folder cannot be made.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "tlm_test_")
    {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec)
            base = "/tmp";
        std::string pattern = (base / (prefix + "XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder from " + pattern);
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder's absolute path, without a trailing slash.
    const std::string& path() const { return path_; }
    // The path of `name` inside the folder (the file is not made).
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Makes `folder` the current folder until the end of the scope, then makes
// the previous one current again (a failure to go back is a test failure).
// Throws std::runtime_error when either folder cannot be reached.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder)
    {
        char here[4096];
        if (::getcwd(here, sizeof here) == nullptr)
            throw std::runtime_error("cannot read the current folder");
        previous_ = here;
        if (::chdir(folder.c_str()) != 0)
            throw std::runtime_error("cannot change to " + folder);
    }
    ~CurrentFolder()
    {
        if (::chdir(previous_.c_str()) != 0)
            ADD_FAILURE() << "cannot change back to " << previous_;
    }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string previous_;
};

// Keeps the value of an environment variable (or its absence) and puts it
// back at the end of the scope, so that a test may change it freely.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : name_(name)
    {
        const char* value = std::getenv(name);
        set_ = value != nullptr;
        if (set_)
            value_ = value;
    }
    ~SavedVariable()
    {
        if (set_)
            ::setenv(name_.c_str(), value_.c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    std::string name_;
    std::string value_;
    bool set_ = false;
};

// The whole content of a file as bytes ("" when it cannot be read).
inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes `bytes` as the whole content of a file, replacing what it held.
inline void spit(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace test_common
