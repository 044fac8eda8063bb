// Messages of the model side and its error trap.
//
// The translated model and its support library print plain lines through the
// runtime's message output (console and log).  An error inside the model is
// reported once, with the model time and the stack of the model functions
// that were active, and then unwinds to the trap that the running model
// evaluation armed (runInModelTrap); the evaluation then returns ierr 1.
//
// The unwinding is a C++ exception of a type of its own (ModelErrorUnwind),
// caught only by runInModelTrap: frames between the error and the trap are
// left in order, their destructors run.  Code that catches everything must
// rethrow it.
//
// The terminate code and the current model time are the process-wide words
// that the evaluation frame (model_frame.h) and the error report share.
#pragma once

#include <cstdint>

#include "simrun/model_interface.h"

// One entry of the function-name stack; owned by the function it names.
struct ModelFunctionFrame {
    const char* name;
    ModelFunctionFrame* link; // the next outer frame
};

// Terminate codes (besides 0 none).
enum ModelTerminateCode : int32_t {
    tcError = 1,                  // a model error
    tcTerminated = msTerminate,   // terminated by the model with success (-999)
    tcTerminatedQuiet = msRestart // terminated without success message (-998)
};

// Process-wide state of the model's messages and trap.
struct ModelTrapState {
    double time = 0;                   // current model time, printed by reports
    int32_t terminateCode = 0;         // ModelTerminateCode or 0
    ModelFunctionFrame* top = nullptr; // function-name stack (null: empty)
    int32_t trapDepth = 0;             // traps armed
};
ModelTrapState& modelTrapState();

// Thrown by a model error to reach the trap; carries nothing.
struct ModelErrorUnwind {};

// Runs body() under an armed trap: 0 when it returned, 1 when a model error
// unwound out of it (already reported).
template <typename Body> int32_t runInModelTrap(Body&& body)
{
    ModelTrapState& s = modelTrapState();
    const int32_t depth = s.trapDepth++;
    try {
        body();
    } catch (const ModelErrorUnwind&) {
        s.trapDepth = depth;
        return 1;
    }
    s.trapDepth = depth;
    return 0;
}

// Pushes a frame on the function-name stack for the scope of the guard and
// restores the saved link when the scope ends.
class ModelFunctionScope {
public:
    explicit ModelFunctionScope(const char* name) : frame_{name, modelTrapState().top}
    {
        modelTrapState().top = &frame_;
    }
    ~ModelFunctionScope() { modelTrapState().top = frame_.link; }
    ModelFunctionScope(const ModelFunctionScope&) = delete;
    ModelFunctionScope& operator=(const ModelFunctionScope&) = delete;

private:
    ModelFunctionFrame frame_;
};

extern "C" {

// The text unchanged, no line feed added (plain level).
void modelMessageText(const char* text);
// Prints the text with modelMessage; the level matters only to callers.
void modelMessageAt(int32_t level, const char* text);
// "%.160s %.16G" (a line of at most 203 characters) through modelMessageAt.
void modelMessageRealAt(int32_t level, const char* label, double value);
void modelMessageReal(const char* label, double value);
// modelMessageReal, then 0.
int32_t modelShowReal(const char* label, double value);
// "%.160s %li".
void modelMessageInteger(const char* label, long value);
// "  %.160s[%li, %li] = %G".
void modelMessageElement(const char* label, long row, long column, double value);
// "name = {v1, v2}" with "%G" values; a line that would pass 2000 characters
// is printed and continued on the next line.  Names are cut to 100 characters.
void modelMessageVector(const char* name, const double* values, int32_t count);
// "name = {", an empty line, one "{...}" line per row (", " behind every row
// but the last), an empty line and "};".  Element (i, j), from 1, is
// values[i - 1 + leadingDimension * (j - 1)]; rows wrap past 200 characters.
void modelMessageMatrix(const char* name, const double* values, int32_t rows, int32_t columns,
                        int32_t leadingDimension);
// The error report (heading with the time, the text, the function stack,
// which is emptied).  Level 1 returns 0; any other level sets the terminate
// code to 1 and unwinds to the trap.
int32_t modelReport(const char* text, int32_t level);
// When condition is 0: prints the condition text, then modelReport(message,
// 1) for level 1 (execution continues) or modelError(message) otherwise.
void modelAssertAt(int condition, const char* conditionText, const char* message, int32_t level);
// Unless the code is already -999: "Simulation successfully terminated", the
// message, terminate code -999.
void modelTerminate(const char* message);
// Terminate code -998.
void modelTerminateCode(void);

} // extern "C"
