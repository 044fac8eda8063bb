// Test helper: a fresh run-time context whose two streams go to temporary
// files, with read-back of what was printed.
#pragma once

#include <cstdio>
#include <string>

#include "simrun/context/runtime_context.h"
#include "simrun/locale/c_locale.h"
#include "simrun/messages/message_output.h"

// Construction resets the global run-time context and then points its streams at two temporary
// files, in that order because the reset would come over the settings. Destruction resets the
// context again before closing the files. One capture at a time, as the context is shared.
class MessageCapture {
public:
    MessageCapture()
    {
        initRuntimeState();
        RuntimeContext& c = *getRuntimeContext();
        c.programName = "mevrun";
        messages_ = std::tmpfile();
        errors_ = std::tmpfile();
        c.messageStream = messages_;
        c.errorStream = errors_;
    }
    ~MessageCapture()
    {
        initRuntimeState();
        std::fclose(messages_);
        std::fclose(errors_);
    }
    // A copy would close the same files twice.
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::string messages() { return readAll(messages_); }
    std::string errors() { return readAll(errors_); }

    static std::string readAll(FILE* f)
    {
        std::fflush(f);
        long end = std::ftell(f);
        std::string s(static_cast<size_t>(end), '\0');
        std::rewind(f);
        size_t n = std::fread(s.data(), 1, s.size(), f);
        s.resize(n);
        // Back to the end, so later output is appended and the next ftell again gives the whole
        // length; each call returns everything printed so far.
        std::fseek(f, 0, SEEK_END);
        return s;
    }

private:
    FILE* messages_;
    FILE* errors_;
};
