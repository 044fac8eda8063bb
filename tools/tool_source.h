// The source text a developer program reads: the file itself, or with -p the
// file after the C preprocessor, written to a private temporary file that
// the holder removes when it goes; and the options that say how to read it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/runner/program_runner.h"
#include "support/system/sysutil.h"

// Takes -f (French keywords), -e (English) and -p (preprocess first); false
// for any other argument.
inline bool tool_source_option(const char* arg, uint32_t& language, bool& precompile)
{
    if (std::strcmp(arg, "-f") == 0)
        language = LANGUAGE_FRENCH;
    else if (std::strcmp(arg, "-e") == 0)
        language = LANGUAGE_ENGLISH;
    else if (std::strcmp(arg, "-p") == 0)
        precompile = true;
    else
        return false;
    return true;
}

// The keyword tables filled, keywords and messages in that language (0: found
// from the first item keyword read).
inline void tool_set_language(uint32_t language)
{
    fill_keyword_tables();
    keyword_catalogue.language = language;
    message_display.language = language;
}

class TOOL_SOURCE {
public:
    TOOL_SOURCE() = default;
    TOOL_SOURCE(const TOOL_SOURCE&) = delete;
    TOOL_SOURCE& operator=(const TOOL_SOURCE&) = delete;
    ~TOOL_SOURCE()
    {
        if (temporary_)
            std::remove(path_.c_str());
    }

    // The file to read for `input`; false (reported) when the preprocessor failed.
    bool open(const char* input, bool precompile)
    {
        path_ = input;
        if (!precompile)
            return true;
        const char* destination = temp_file_name("kb");
        if (*destination == '\0' || !precompile_file(&main_catalogue, input, destination, "")) {
            // The preprocessor says nothing of a missing source.
            if (*destination == '\0' || access(input, R_OK) != 0)
                main_catalogue.report(msg::ALL_error_in_open_file, input);
            return false;
        }
        path_ = destination;
        temporary_ = true;
        return true;
    }
    const char* path() const { return path_.c_str(); }

private:
    std::string path_;
    bool temporary_ = false;
};
