// Test helpers of the model side: captured messages split into lines, and a
// fresh temporary folder.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/simrun/message_capture.h"

// Cuts text into lines with getline, so a final line feed adds no empty entry and empty text gives
// no lines. The folder class makes its directory when constructed, joins file names to it for the
// tests, and removes it with whatever is left inside when the object goes.
inline std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X in place, which needs a writable array.
        char pattern[] = "/tmp/modeltestXXXXXX";
        dir_ = mkdtemp(pattern);
    }
    ~TempFolder() { std::filesystem::remove_all(dir_); }
    // A copy would remove the folder while the first object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }
    std::string read(const std::string& name) const
    {
        // A file that can't be opened reads as "".
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    std::string dir_;
};
