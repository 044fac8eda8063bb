// Test helper: the scanner set up on a catalogue and a symbol table of the
// test's own, its settings before the test put back after it, and a scan of
// a text (as a file "f.tk" or held in memory) that hands each token to the
// caller.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "level0/parse/parser_messages.h"
#include "level0/scan/scanner.h"
#include "level0/scan/scanner_messages.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"

// How a scan is set up.
struct ScanSetup {
    int32_t mode = 0; // language mode before the scan
    bool level0 = false;
    bool actions = false;
    bool as_file = false; // file input through a stream named "f.tk"
};

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_catalogue_ = scan_catalogue;
        saved_symbols_ = scan_symbols;
        saved_language_word_ = scan_language_word;
        saved_mode_ = yy_parse_mode();
        catalogue.add_records(scanner_shared_rows);
        catalogue.add_records(level0_parser_rows);
        scan_catalogue = &catalogue;
        scan_symbols = &symbols;
        scan_language_word = nullptr;
    }
    void TearDown() override
    {
        // A test may have pointed the language word at one of its locals,
        // gone by now: it is let go before the mode is set back, which would
        // write through it.
        scan_language_word = nullptr;
        yy_set_input(nullptr, nullptr);
        scan_catalogue = nullptr;
        yy_set_parse_mode(saved_mode_);
        scan_language_word = saved_language_word_;
        scan_catalogue = saved_catalogue_;
        scan_symbols = saved_symbols_;
    }

    // Scans the text until its end or until on_token(code, value) answers
    // false.
    template <class F> void scan_tokens(const std::string& text, const ScanSetup& setup, F&& on_token)
    {
        scan_level0 = setup.level0;
        scan_actions = setup.actions;
        yy_set_parse_mode(setup.mode);
        FILE* file = nullptr;
        if (setup.as_file) {
            stored_ = text;
            file = fmemopen(stored_.data(), stored_.size(), "rb");
            yy_set_input(file, "f.tk");
        } else {
            yy_set_input(nullptr, text.c_str());
        }
        TOKEN_VALUE v{};
        for (int code; (code = yylex(&v)) != 0;) {
            if (!on_token(code, v))
                break;
        }
        yy_set_input(nullptr, nullptr);
        if (file != nullptr)
            std::fclose(file);
    }

    std::string messages() const { return out.str(); }

    DISPLAY_CATALOGUE display;
    std::ostringstream out;
    MESSAGE_CATALOGUE catalogue{&display, nullptr, &out};
    SYMBOL_TAB symbols;

private:
    std::string stored_;
    // The scanner's settings before the test, put back after it.
    MESSAGE_CATALOGUE* saved_catalogue_ = nullptr;
    SYMBOL_TAB* saved_symbols_ = nullptr;
    uint32_t* saved_language_word_ = nullptr;
    int32_t saved_mode_ = 0;
};
