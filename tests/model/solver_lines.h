// Test helper of the model's solvers: every line they print, in order, with
// its level, caught through the run-time context's message hook.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "model/messages/model_messages.h"
#include "simrun/model_interface.h"
#include "tests/simrun/message_capture.h"

class SolverLines {
public:
    SolverLines()
    {
        lines().clear();
        getRuntimeContext()->messageHook = [](int32_t level, const char* text) {
            std::string line = text;
            while (!line.empty() && line.back() == '\n')
                line.pop_back();
            lines().emplace_back(level, line);
        };
    }
    ~SolverLines() { getRuntimeContext()->messageHook = nullptr; }
    SolverLines(const SolverLines&) = delete;
    SolverLines& operator=(const SolverLines&) = delete;

    // The texts, and the texts of one level.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const auto& l : lines())
            t.push_back(l.second);
        return t;
    }
    std::vector<std::string> at(int32_t level) const
    {
        std::vector<std::string> t;
        for (const auto& l : lines())
            if (l.first == level)
                t.push_back(l.second);
        return t;
    }
    void clear() { lines().clear(); }
    // The lines printed by the model error that body raised under a trap,
    // or "" when it raised none.
    template <typename Body> std::string raised(Body&& body)
    {
        clear();
        if (runInModelTrap(body) == 0)
            return "";
        std::string text;
        for (const std::string& line : texts())
            text += line + "\n";
        return text;
    }

private:
    MessageCapture capture_;
    static std::vector<std::pair<int32_t, std::string>>& lines()
    {
        static std::vector<std::pair<int32_t, std::string>> all;
        return all;
    }
};
