// The RPG_ messages of the program runner and the way the runner reports.
//
// Every report of the runner goes through these few calls, so that the
// runner itself needs nothing of the catalogue but a pointer. A null
// catalogue reports nothing.
#pragma once

#include "support/messages/message_name.h"

#include <cstdint>

class MESSAGE_CATALOGUE;

// Enters the RPG_ records into the catalogue (replacing records of the same
// keys).
void register_runner_messages(MESSAGE_CATALOGUE* catalogue);

// Reports an RPG_ key with up to two text arguments.
void runner_report(MESSAGE_CATALOGUE* catalogue, MESSAGE_NAME key, const char* first = nullptr,
                   const char* second = nullptr);

// Holds the context "while running <program>" for the length of a run.
class RUNNER_CONTEXT {
public:
    RUNNER_CONTEXT(MESSAGE_CATALOGUE* catalogue, const char* program);
    ~RUNNER_CONTEXT();
    RUNNER_CONTEXT(const RUNNER_CONTEXT&) = delete;
    RUNNER_CONTEXT& operator=(const RUNNER_CONTEXT&) = delete;

private:
    MESSAGE_CATALOGUE* catalogue_;
    uint32_t depth_ = 0;
};
