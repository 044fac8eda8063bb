// Fuzz target of the scanner: any bytes, scanned in the keyword set their
// size picks (size mod 3), as a text or as a file (size / 3 odd), at level 0
// and at level 1, must end in a finite token stream without a crash.
//
// The scanner's fatal errors (memory exhausted, a read error) end the
// process; an in-memory stream never fails to read and the inputs are small,
// so no input reaches them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "level0/parse/parser_messages.h"
#include "level0/scan/scanner.h"
#include "level0/scan/scanner_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

namespace {

void scan_all()
{
    TOKEN_VALUE value{};
    // Every token consumes at least one byte, so the stream is finite; the
    // bound only guards against a scanner that would stop advancing.
    for (size_t n = 0; n < (1u << 24) && yylex(&value) != 0; ++n) {
    }
    yy_set_input(nullptr, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DISPLAY_CATALOGUE display;
    static std::ostream discard(nullptr); // reports are formatted, then dropped
    static MESSAGE_CATALOGUE catalogue(&display, level0_parser_rows, &discard);
    static const bool shared_rows = (catalogue.add_records(scanner_shared_rows), true);
    (void)shared_rows;

    SYMBOL_TAB symbols;
    scan_symbols = &symbols;
    scan_catalogue = &catalogue;
    uint32_t word = 0;
    scan_language_word = &word;
    std::string bytes(reinterpret_cast<const char*>(data), size);

    const int32_t mode = static_cast<int32_t>(size % 3);
    const bool as_file = size / 3 % 2 == 1;
    for (bool level0 : {false, true}) {
        scan_level0 = level0;
        scan_actions = !level0;
        yy_set_parse_mode(mode);
        if (!as_file) {
            yy_set_input(nullptr, bytes.c_str());
            scan_all();
        } else if (FILE* file = fmemopen(bytes.data(), bytes.size(), "rb")) {
            yy_set_input(file, "fuzz.tk");
            scan_all();
            std::fclose(file);
        }
    }
    yy_set_parse_mode(0);
    scan_language_word = nullptr;
    scan_catalogue = nullptr;
    scan_symbols = nullptr;
    return 0;
}
