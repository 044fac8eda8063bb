// Text for the console.
//
// The processor's texts are ISO-8859-1 bytes.  What it writes on the
// standard output and error streams goes out as UTF-8, as a terminal of
// this platform reads it, except when the workbench reads the console (the
// variable MMI_SIMU is set, in any case): then the bytes go out as they are.  Files and
// answers keep their ISO-8859-1 bytes.
#pragma once

#include <string>

// True when console text is converted to UTF-8 (MMI_SIMU is unset, in any case).
bool console_converts();
// An ISO-8859-1 text as UTF-8 (ASCII bytes stay as they are).
std::string utf8_from_latin1(const char* text);
// The text as the console takes it: UTF-8 when console_converts(), else as it stands.
std::string console_text(const char* text);
std::string console_text(const std::string& text);
