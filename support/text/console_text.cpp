// Text for the console (see console_text.h).
#include "support/text/console_text.h"

#include "support/system/sysutil.h"

// Decides between two forms of console output and makes them: outside the workbench, ISO-8859-1
// bytes from 0x80 up become two UTF-8 bytes; inside it, the bytes pass unchanged.
bool console_converts() { return !workbench_environment(); }

std::string utf8_from_latin1(const char* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p < 0x80) {
            out.push_back(static_cast<char>(*p));
        } else {
            // The top two bits, then the low six: 0xE9 gives 0xC3 0xA9.
            out.push_back(static_cast<char>(0xC0 | (*p >> 6)));
            out.push_back(static_cast<char>(0x80 | (*p & 0x3F)));
        }
    }
    return out;
}

std::string console_text(const char* text)
{
    if (console_converts())
        return utf8_from_latin1(text);
    return text != nullptr ? text : "";
}

std::string console_text(const std::string& text) { return console_text(text.c_str()); }
