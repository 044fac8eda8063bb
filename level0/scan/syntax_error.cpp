// The text of a syntax error (see syntax_error.h).
#include "level0/scan/syntax_error.h"

// Composes the parse error message, falling back to the plain text when the count lies outside 1
// to SYNTAX_ERROR_LISTED, which also keeps the loop from reading names that were not handed over.
std::string syntax_error_text(bool expecting, int count, const char* const* names)
{
    std::string message = "parse error";
    if (!expecting || count < 1 || count > SYNTAX_ERROR_LISTED || names == nullptr)
        return message;
    for (int i = 0; i < count; ++i) {
        std::string name = names[i];
        // The size test leaves a name that is one lone quote character as it is, since that
        // character would match both ends.
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        message += i == 0 ? ", expecting `" : " or `";
        message += name;
        message += '\'';
    }
    return message;
}
