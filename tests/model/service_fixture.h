// The fixture of the tests of the model services, delays and tables: the
// model trap fixture with an empty table registry and file cache, a fresh
// time-event record (no next event, magnitude 0), the model's start time 0,
// and the text of the model error a body raised.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/frame/model_frame.h"
#include "model/tables/table_registry.h"
#include "tests/model/model_trap_fixture.h"

struct ServiceTest : ModelTrapTest {
    void SetUp() override
    {
        ModelTrapTest::SetUp();
        tableFreeAll();
        modelEvaluationState().startTime = 0;
        modelEvaluationState().event = false;
        resetTimeEvents();
    }
    void TearDown() override
    {
        tableFreeAll();
        ModelTrapTest::TearDown();
    }
    static void resetTimeEvents()
    {
        nextEvent() = 1e37;
        getTimeEventRecord()[teTimeMagnitude - 1] = 0;
    }
    static double& nextEvent() { return getTimeEventRecord()[teNextEvent - 1]; }
    // The text of the model error that body raised (without the heading
    // line and the last line feed), or "" when it returned.
    template <typename Body> std::string error(Body&& body)
    {
        const std::string report = failure(body);
        const size_t heading = report.find('\n');
        if (heading == std::string::npos)
            return "";
        std::string text = report.substr(heading + 1);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
};
