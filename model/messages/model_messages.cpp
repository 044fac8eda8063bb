// Messages of the model side, the error report and the unwinding to the trap
// of the running model evaluation.
#include "model/messages/model_messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Fixed widths of the formatted lines.
constexpr size_t kLineSize = 204;        // real, integer and element lines
constexpr size_t kVectorLineSize = 2000; // one vector line, NUL included
constexpr size_t kPrintedLine = 998;     // what modelMessage prints of a line
constexpr size_t kVectorWrap = kVectorLineSize - 1 < kPrintedLine ? kVectorLineSize - 1 : kPrintedLine;
constexpr size_t kNameField = 100;       // names of vectors and matrices
constexpr size_t kMatrixLineLimit = 200; // a matrix row line restarts past this

std::string boundedName(const char* name)
{
    std::string s = name != nullptr ? name : "";
    if (s.size() > kNameField)
        s.resize(kNameField);
    return s;
}

std::string formatG(double value)
{
    char scratch[100];
    snprintfC(scratch, sizeof scratch, "%G", value);
    return scratch;
}

} // namespace

ModelTrapState& modelTrapState()
{
    static ModelTrapState state;
    return state;
}

extern "C" {

void modelMessage(const char* text)
{
    const char* t = text != nullptr ? text : "";
    size_t n = std::strlen(t);
    printTextN(t, static_cast<int32_t>(n < 998 ? n : 998));
}

void modelMessageText(const char* text) { printMessage(msgPlain, text != nullptr ? text : ""); }

void modelMessageAt(int32_t, const char* text) { modelMessage(text); }

void modelMessageRealAt(int32_t level, const char* label, double value)
{
    char line[kLineSize];
    snprintfC(line, sizeof line, "%.160s %.16G", label != nullptr ? label : "", value);
    modelMessageAt(level, line);
}

void modelMessageReal(const char* label, double value) { modelMessageRealAt(0, label, value); }

int32_t modelShowReal(const char* label, double value)
{
    modelMessageReal(label, value);
    return 0;
}

void modelMessageInteger(const char* label, long value)
{
    char line[kLineSize];
    snprintfC(line, sizeof line, "%.160s %li", label != nullptr ? label : "", value);
    modelMessage(line);
}

void modelMessageElement(const char* label, long row, long column, double value)
{
    char line[kLineSize];
    snprintfC(line, sizeof line, "  %.160s[%li, %li] = %G", label != nullptr ? label : "", row, column,
              value);
    modelMessage(line);
}

void modelMessageVector(const char* name, const double* values, int32_t count)
{
    std::string line = boundedName(name) + " = {";
    for (int32_t k = 0; k < count; ++k) {
        std::string value = formatG(values[k]);
        // A line never grows past what one message prints (", ", the value and
        // "}" included); a full line ends with its comma and the vector goes on
        // on the next line, so no value is lost.
        if (k > 0 && line.size() + 2 + value.size() + 1 > kVectorWrap) {
            line += ",";
            modelMessage(line.c_str());
            line.clear();
        } else if (k > 0) {
            line += ", ";
        }
        line += value;
    }
    line += "}";
    modelMessage(line.c_str());
}

void modelMessageMatrix(const char* name, const double* values, int32_t rows, int32_t columns,
                        int32_t leadingDimension)
{
    std::string head = boundedName(name) + " = {";
    modelMessage(head.c_str());
    modelMessage("");
    for (int32_t i = 1; i <= rows; ++i) {
        std::string line = "{";
        for (int32_t j = 1; j <= columns; ++j) {
            if (line.size() > kMatrixLineLimit) {
                modelMessage(line.c_str());
                line.clear();
            }
            if (j > 1)
                line += ", ";
            line += formatG(values[(i - 1) + static_cast<int64_t>(leadingDimension) * (j - 1)]);
        }
        line += i < rows ? "}, " : "}";
        modelMessage(line.c_str());
    }
    modelMessage("");
    modelMessage("};");
}

int32_t modelReport(const char* text, int32_t level)
{
    ModelTrapState& s = modelTrapState();
    const int32_t* info = getModelInfoRecord();
    const bool quiet = info != nullptr && (info[miDiagnosticFlags - 1] & mdQuiet) != 0;
    if (!quiet) {
        modelMessageReal(level == 1 ? "The following was detected at time:"
                                    : "The following error was detected at time:",
                         s.time);
        modelMessage(text);
        if (s.top != nullptr)
            modelMessage("The stack of functions is:");
    }
    while (s.top != nullptr) {
        ModelFunctionFrame* frame = s.top;
        if (!quiet)
            modelMessage(frame->name);
        s.top = frame->link;
    }
    if (level == 1)
        return 0;
    s.terminateCode = tcError;
    if (s.trapDepth <= 0) {
        // Every caller of a model error runs inside a model evaluation; reaching
        // this point is a fault of the program, not of its input.
        std::fputs("model error raised outside a model evaluation\n", stderr);
        std::abort();
    }
    throw ModelErrorUnwind{};
}

void modelError(const char* text)
{
    modelReport(text, 2);
    std::abort(); // modelReport at level 2 does not return
}

void modelAssert(int condition, const char* conditionText, const char* message)
{
    if (condition != 0)
        return;
    modelMessageAt(2, conditionText);
    modelError(message);
}

void modelAssertAt(int condition, const char* conditionText, const char* message, int32_t level)
{
    if (condition != 0)
        return;
    modelMessageAt(level, conditionText);
    if (level == 1)
        modelReport(message, 1);
    else
        modelError(message);
}

void modelTerminate(const char* message)
{
    ModelTrapState& s = modelTrapState();
    if (s.terminateCode == tcTerminated)
        return;
    modelMessage("Simulation successfully terminated");
    modelMessage(message);
    s.terminateCode = tcTerminated;
}

void modelTerminateCode(void) { modelTrapState().terminateCode = tcTerminatedQuiet; }

} // extern "C"
