// Message catalogues: registration, language choice, severities and counts,
// the context stack, and the text and XML forms of messages.
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

#include "tests/common/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// The key of a text of these tests' own tables (no name of the tables).
MESSAGE_KEY test_key(const char* text) { return MESSAGE_KEY(text); }

// Each row gives a key, a severity, the French text and the English text, and a row with a null
// key ends the table. A null English text makes the French one serve for both languages. T_wide,
// with its precision, and T_percent, with its doubled percent sign, are there for the formatting
// of contexts.
const MESSAGE_ROW test_rows[] = {
    {"T_error", SEVERITY_ERROR, "Erreur %s", "Error %s"},
    {"T_warning", SEVERITY_WARNING, "Attention %d", "Beware %d"},
    {"T_info", SEVERITY_INFO, "Pour info", "For your information"},
    {"T_free", SEVERITY_FREE_TEXT, "%s", nullptr},
    {"T_french_only", SEVERITY_ERROR, "Seulement français", nullptr},
    {"T_in_object", SEVERITY_INFO, "Dans l'objet %s,", "In the object %s,"},
    {"T_in_type", SEVERITY_INFO, "Dans le type %s,", "In the type %s,"},
    {"T_in_law", SEVERITY_INFO, "Loi %s n°%d", "Law %s number %d"},
    {"T_wide", SEVERITY_INFO, "%.700s", "%.700s"},
    {"T_percent", SEVERITY_INFO, "100%% de %s", "100%% of %s"},
    {nullptr, 0, nullptr, nullptr},
};

// A catalogue of its own with the main catalogue's marks, writing on a string.
struct Fixture : ::testing::Test {
    // The order of these members matters: the catalogue is given the addresses of the display and
    // the stream, so they are constructed before it and destroyed after it.
    DISPLAY_CATALOGUE display;
    std::ostringstream out;
    MESSAGE_CATALOGUE cat{&display, test_rows, &out};
    void main_marks()
    {
        // Errors get no mark here, so in the expected texts a leading tab belongs to a warning or
        // an information, and leading spaces come from the context depth.
        cat.set_warning_mark("\t");
        cat.set_info_mark("\t");
        cat.set_indent_mark(" ");
    }
    std::string take()
    {
        // Returns what was written since the last call and empties the stream, so each expectation
        // covers just the messages reported in between.
        std::string s = out.str();
        out.str("");
        return s;
    }
};

using Catalogue = Fixture;

TEST_F(Catalogue, UnknownKeyIsAnUndefinedError)
{
    // An unknown key is not dropped: it is treated as an error, counted, and returns true. The
    // argument is not printed, but last_key keeps the symbol asked for, so the culprit can still
    // be found.
    EXPECT_TRUE(cat.report(test_key("T_nobody_registered_this"), "ignored"));
    EXPECT_EQ(cat.error_count, 1u);
    EXPECT_EQ(take(), "Erreur  : Undefined message\n");
    EXPECT_EQ(cat.last_key, test_key("T_nobody_registered_this").symbol);
}

TEST_F(Catalogue, LanguageFromText)
{
    struct Case {
        const char* text;
        bool ok;
        uint32_t language;
    };
    // The cases build on one another, as the language is not reset between them. A refused text
    // keeps the language in force: "anglais" sets 2, so "x" and "English" still expect 2. An empty
    // or null text is accepted and unsets the language to 0.
    const Case cases[] = {{"e", true, 2},  {"fr", true, 1},       {"anglais", true, 2},
                          {"x", false, 2}, {"English", false, 2}, {"francais", true, 1},
                          {"", true, 0},   {"a", true, 2},        {nullptr, true, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(cat.set_language_text(c.text), c.ok) << (c.text ? c.text : "null");
        EXPECT_EQ(cat.language(), c.language) << (c.text ? c.text : "null");
    }
}

TEST_F(Catalogue, TextOfTheCurrentLanguage)
{
    struct Case {
        uint32_t language;
        const char* key;
        const char* expected;
    };
    // Language 0 prints in French, and a message without English text prints its French one behind
    // the English label. The literal is split after \xE7 because the letter a would otherwise be
    // taken as another hexadecimal digit.
    const Case cases[] = {
        {0, "T_error", "Erreur  : Erreur x\n"},
        {1, "T_error", "Erreur  : Erreur x\n"},
        {2, "T_error", "Error   : Error x\n"},
        {2, "T_french_only",
         "Error   : Seulement fran\xE7"
         "ais\n"}, // ISO-8859-1 byte
        {1, "T_warning", "Warning : Attention 0\n"},
        {2, "T_info", "Info    : For your information\n"},
        {2, "T_free", "x\n"},
    };
    for (const Case& c : cases) {
        cat.set_language(c.language);
        // The arguments must fit the template of the record. T_warning holds %d and needs an int,
        // while the other keys here take a text or no argument.
        if (std::string(c.key) == "T_warning")
            cat.report(MESSAGE_KEY(c.key), 0);
        else
            cat.report(MESSAGE_KEY(c.key), "x");
        EXPECT_EQ(take(), c.expected) << c.key << " " << c.language;
    }
}

TEST_F(Catalogue, SeveritiesCountsAndResults)
{
    // The result tells whether the message is an error, not whether it was written. Free text
    // counts neither as a warning nor as an error.
    EXPECT_FALSE(cat.report(test_key("T_warning"), 1));
    EXPECT_FALSE(cat.report(test_key("T_info")));
    EXPECT_FALSE(cat.report(test_key("T_free"), "x"));
    EXPECT_TRUE(cat.report(test_key("T_error"), "x"));
    EXPECT_EQ(cat.warning_count, 1u);
    EXPECT_EQ(cat.error_count, 1u);

    // Below the minimum severity: nothing written nor counted, an error still returns true.
    take();
    // The warning's severity is 3, so a minimum of 6 drops it. Raising the minimum to 7 drops the
    // error too.
    cat.set_minimum_severity(6);
    EXPECT_FALSE(cat.report(test_key("T_warning"), 1));
    cat.set_minimum_severity(7);
    EXPECT_TRUE(cat.report(test_key("T_error"), "x"));
    EXPECT_EQ(take(), "");
    EXPECT_EQ(cat.warning_count, 1u);
    EXPECT_EQ(cat.error_count, 1u);

    // What counts is the severity the record has now, not the one it was registered with: raised
    // to 6, the warning returns true like an error.
    cat.set_severity(test_key("T_warning"), 6);
    cat.set_minimum_severity(1);
    EXPECT_TRUE(cat.report(test_key("T_warning"), 1));
    cat.set_severity(test_key("T_never_registered"), 2); // nothing to change
    // An unknown key yields a substitute record of severity 6, which the call before must not have
    // changed to 2.
    EXPECT_EQ(cat.record(test_key("T_never_registered")).severity, 6);
}

TEST_F(Catalogue, RegistrationReplacesErrorRecordsAndStacksDisplayRecords)
{
    uint32_t before = cat.records.nb_cur();
    // The record is replaced in place, so the number of records stays the same. The new severity
    // comes with the new text, which is why the report now returns false.
    const MESSAGE_ROW again[] = {{"T_error", SEVERITY_INFO, "Nouveau", "New"},
                                 {nullptr, 0, nullptr, nullptr}};
    cat.add_records(again);
    EXPECT_EQ(cat.records.nb_cur(), before);
    EXPECT_FALSE(cat.report(test_key("T_error")));
    EXPECT_EQ(take(), "Info    : Nouveau\n");

    // Here both rows are kept and the number of records grows by two. A lookup finds the row added
    // last, and as that one has no English text, language 2 gets "deux" and not the older "one".
    const DISPLAY_ROW first[] = {{"T_word", "un", "one"}, {nullptr, nullptr, nullptr}};
    const DISPLAY_ROW second[] = {{"T_word", "deux", nullptr}, {nullptr, nullptr, nullptr}};
    uint32_t shown = display.records.nb_cur();
    display.add_texts(first);
    display.add_texts(second);
    EXPECT_EQ(display.records.nb_cur(), shown + 2);
    EXPECT_STREQ(display.text(test_key("T_word"), 2), "deux");
    EXPECT_STREQ(display.text(test_key("T_unknown_word")), "Undefined message");
}

TEST_F(Catalogue, ATableEnteredAgainPutsBackWhatChangedSince)
{
    // Entered again with nothing changed since: the records stay.
    cat.add_records(test_rows);
    EXPECT_EQ(cat.record(test_key("T_warning")).severity, 3);

    // A severity set since, then the table again: its own severity is back.
    cat.set_severity(test_key("T_warning"), 6);
    cat.add_records(test_rows);
    EXPECT_EQ(cat.record(test_key("T_warning")).severity, 3);

    // Another table replaced one of its records: entered again, it puts its
    // record back; the other table entered again puts its own back.
    const MESSAGE_ROW other[] = {{"T_info", 6, "Autre", "Other"}, {nullptr, 0, nullptr, nullptr}};
    cat.add_records(other);
    EXPECT_TRUE(cat.report(test_key("T_info")));
    cat.add_records(test_rows);
    EXPECT_FALSE(cat.report(test_key("T_info")));
    cat.add_records(other);
    EXPECT_TRUE(cat.report(test_key("T_info")));
    take();

    // A table at the address of one entered before, with other rows, is
    // entered for what it holds.
    MESSAGE_ROW changing[] = {{"T_changing", 2, "Avant", "Before"}, {nullptr, 0, nullptr, nullptr}};
    cat.add_records(changing);
    changing[0] = {"T_changing", 6, "Apres", "After"};
    cat.add_records(changing);
    EXPECT_TRUE(cat.report(test_key("T_changing")));
    EXPECT_EQ(take(), "Erreur  : Apres\n");
}

TEST_F(Catalogue, DisplayMatch)
{
    const DISPLAY_ROW rows[] = {{"T_yes", "OUI", "YES"}, {nullptr, nullptr, nullptr}};
    display.add_texts(rows);
    MESSAGE_KEY k = test_key("T_yes");
    // match() gives 3 for the key's own name, 1 for the French text, 2 for the English one and 0
    // for no match. With true as last argument just the text of the current language is compared;
    // with false both are. Case matters, so "yes" does not match.
    display.language = 0;
    EXPECT_EQ(display.match(k, "T_yes", true), 3);
    EXPECT_EQ(display.match(k, "OUI", true), 0); // language 0 compares neither
    EXPECT_EQ(display.match(k, "OUI", false), 1);
    EXPECT_EQ(display.match(k, "YES", false), 2);
    display.language = 2;
    EXPECT_EQ(display.match(k, "OUI", true), 0);
    EXPECT_EQ(display.match(k, "YES", true), 2);
    EXPECT_EQ(display.match(k, "yes", false), 0);
}

TEST_F(Catalogue, FormattingIsBoundedAndTextsAreNotFormats)
{
    // A message is cut at 1123 characters, and the line end is added after the cut, so even a cut
    // message ends its line.
    std::string big(3000, 'a');
    cat.report(test_key("T_free"), big.c_str());
    EXPECT_EQ(take(), std::string(1123, 'a') + "\n");

    // report_text takes the text as it is: percent signs are not read as a format, which would
    // fetch arguments that were not passed. It writes no label, but severity 6 still counts as an
    // error.
    EXPECT_TRUE(cat.report_text(6, "50% %s %n %d"));
    EXPECT_EQ(take(), "50% %s %n %d\n");
    EXPECT_FALSE(cat.report_text(2, "done"));
    EXPECT_EQ(cat.error_count, 1u);

    // The limit includes the closing zero: eight bytes hold seven characters, and the result is
    // the number stored, not the ten wanted. In the same way a buffer of 100 holds 99.
    char small[8];
    EXPECT_EQ(format_to_buffer(small, "%s", "0123456789"), 7u);
    EXPECT_STREQ(small, "0123456");
    char hundred[100];
    format_text_100(hundred, "%s", big.c_str());
    EXPECT_EQ(std::string(hundred), std::string(99, 'a'));

    // A display text is cut at 1023 characters: the opening bracket and 1022 letters. The closing
    // bracket is lost with the rest.
    const DISPLAY_ROW rows[] = {{"T_fmt", "<%s>", nullptr}, {nullptr, nullptr, nullptr}};
    display.add_texts(rows);
    EXPECT_STREQ(display.format(test_key("T_fmt"), big.c_str()), ("<" + std::string(1022, 'a')).c_str());
    // This template has 932 characters. At that length format() returns it unchanged, with %s
    // still in it, instead of filling in the argument.
    std::string long_template = std::string(930, 'b') + "%s";
    const DISPLAY_ROW long_rows[] = {{"T_long", long_template.c_str(), nullptr}, {nullptr, nullptr, nullptr}};
    display.add_texts(long_rows);
    EXPECT_EQ(std::string(display.format(test_key("T_long"), "x")), long_template);
}

TEST_F(Catalogue, ContextLinesInTheTextForm)
{
    main_marks();
    cat.set_language(2);
    // Each context line is indented by one indent mark per entry before it, and the message comes
    // one level deeper than the last entry. The severity's mark stands in front of each line, so
    // the warning repeats the tab three times.
    cat.push_context("base.tk", 12, test_key("T_in_object"), "A");
    cat.push_context_unlocated(test_key("T_in_type"), "T");
    cat.report(test_key("T_error"), "x");
    EXPECT_EQ(take(), "base.tk(12) : In the object A,\n In the type T,\n  Error   : Error x\n");
    cat.report(test_key("T_warning"), 3);
    EXPECT_EQ(take(), "\tbase.tk(12) : In the object A,\n\t In the type T,\n\t  Warning : Beware 3\n");
    // The plain form drops the label but keeps the contexts. The progress form also drops it and
    // ends in a carriage return, so that the next output can overwrite the line on a terminal.
    cat.report_plain(test_key("T_error"), "y");
    EXPECT_EQ(take(), "base.tk(12) : In the object A,\n In the type T,\n  Error y\n");
    cat.report_progress(test_key("T_free"), "z");
    EXPECT_EQ(take(), "base.tk(12) : In the object A,\n In the type T,\n  z\r");
    // pop_context returns the depth left after the pop, here 1 of 2.
    EXPECT_EQ(cat.pop_context(), 1u);
    cat.pop_context_to(0);
    EXPECT_EQ(cat.context_depth(), 0u);

    // report_at: the location is the last context line, with an empty text.
    cat.push_context_unlocated(test_key("T_in_type"), "T");
    // The location is pushed for this one message and taken off again, so the depth is back at 1
    // afterwards.
    cat.report_at("f.xml", 7, test_key("T_error"), "x");
    EXPECT_EQ(take(), "In the type T,\n f.xml(7) : \n  Error   : Error x\n");
    EXPECT_EQ(cat.context_depth(), 1u);
}

TEST_F(Catalogue, PushContextTakesTheLocationOfTheSecondEntryFromTheTop)
{
    cat.set_language(2);
    // push_context returns the depth before the push, which is the value to give pop_context_to in
    // order to undo it. With no entries below to borrow from, a null file name leaves the line
    // passed in, 5.
    EXPECT_EQ(cat.push_context(nullptr, 5, test_key("T_in_type"), "a"), 0u);
    EXPECT_EQ(cat.context(1).line, 5u);
    EXPECT_EQ(cat.push_context("one.tk", 8, test_key("T_in_type"), "b"), 1u);
    EXPECT_EQ(cat.push_context(nullptr, 99, test_key("T_in_type"), "c"), 2u);
    // Depth 2 at the push: the second entry from the top is the first one.
    EXPECT_STREQ(cat.context(3).file_name, "");
    EXPECT_EQ(cat.context(3).line, 5u);
    EXPECT_EQ(cat.push_context(nullptr, 99, test_key("T_in_type"), "d"), 3u);
    EXPECT_STREQ(cat.context(4).file_name, "one.tk");
    EXPECT_EQ(cat.context(4).line, 8u);
    EXPECT_STREQ(cat.context(4).text, "In the type d,");
    // A context line with line 0 shows only its text.
    EXPECT_STREQ(MESSAGE_CONTEXT("hidden.tk", 0, "t").line_text().text(), "t\n");
    EXPECT_STREQ(MESSAGE_CONTEXT("", 3, "t").line_text().text(), "(3) : t\n");
}

TEST_F(Catalogue, ContextTemplates)
{
    cat.set_language(2);
    std::string big(1500, 'q');
    cat.push_context_unlocated(test_key("T_in_law"), "EXP", 3);
    EXPECT_STREQ(cat.context(1).text, "Law EXP number 3");
    // The precision in the template cuts the 1500 letters to 700, well before the limit of 1123
    // that applies to the next one.
    cat.push_context_unlocated(test_key("T_wide"), big.c_str()); // standard formatter
    EXPECT_EQ(std::string(cat.context(2).text), std::string(700, 'q'));
    cat.push_context_unlocated(test_key("T_in_type"), big.c_str()); // hand-made, bounded
    EXPECT_EQ(std::strlen(cat.context(3).text), 1123u);
    cat.push_context_unlocated(test_key("T_percent"), "x");
    EXPECT_STREQ(cat.context(4).text, "100% of x");
    cat.push_context_unlocated(test_key("T_no_such_context"));
    EXPECT_STREQ(cat.context(5).text, "Undefined message");
    // A file name is cut at 259 characters, independently of the text of its entry.
    std::string long_name(400, 'f');
    cat.push_context(long_name.c_str(), 1, test_key("T_in_type"), "x");
    EXPECT_EQ(std::strlen(cat.context(6).file_name), 259u);
}

TEST_F(Catalogue, GuardPopsBackToItsDepth)
{
    cat.push_context_unlocated(test_key("T_in_type"), "outer");
    {
        // The guard remembers the depth at its construction, 1, and everything pushed through it
        // lies above that: depth 2 for its own entry, then 3 and 4.
        MESSAGE_CONTEXT_GUARD guard(cat, "g.tk", 3, test_key("T_in_object"), "o");
        guard.push(test_key("T_in_type"), "inner");
        guard.push(nullptr, 4, test_key("T_in_type"), "located");
        EXPECT_EQ(cat.context_depth(), 4u);
        EXPECT_STREQ(cat.context(4).file_name, ""); // a guard takes no location from below
        EXPECT_EQ(cat.context(4).line, 4u);
        guard.pop();
        EXPECT_EQ(cat.context_depth(), 3u);
        // Guards nest because locals are destroyed in reverse order: this one goes back to depth 3
        // first, then the outer one to 1. Whatever is still pushed at the end of the block goes
        // with them.
        MESSAGE_CONTEXT_GUARD unlocated(cat, test_key("T_in_type"), "u");
        EXPECT_EQ(cat.context_depth(), 4u);
    }
    EXPECT_EQ(cat.context_depth(), 1u);
}

TEST_F(Catalogue, ConsoleTextLeavesAsUtf8UnlessMmiSimu)
{
    std::ostringstream console;
    // Just the buffer of std::cerr is exchanged. The catalogue still points at std::cerr itself,
    // and that is what makes it treat its output as console text although the bytes end up in a
    // string.
    std::streambuf* saved = std::cerr.rdbuf(console.rdbuf());
    MESSAGE_CATALOGUE on_console(&display, test_rows, &std::cerr);
    test_common::SavedVariable mmi_simu("MMI_SIMU");
    unsetenv("MMI_SIMU");
    // The same catalogue object gives both forms, so the variable is looked up when a message is
    // written and not once at construction. The byte E7 leaves as C3 A7 without the variable and
    // unchanged with it.
    on_console.report_plain(test_key("T_french_only"));
    setenv("MMI_SIMU", "1", 1);
    on_console.report_plain(test_key("T_french_only"));
    unsetenv("MMI_SIMU");
    // The buffer goes back before the expectations, so a failure can be printed normally and
    // std::cerr does not keep a pointer to a local that is about to be destroyed.
    std::cerr.rdbuf(saved);
    EXPECT_EQ(console.str(), "Seulement fran\xC3\xA7"
                             "ais\nSeulement fran\xE7"
                             "ais\n");
    // Another stream is never converted.
    cat.report_plain(test_key("T_french_only"));
    EXPECT_EQ(take(), "Seulement fran\xE7"
                      "ais\n");
}

TEST_F(Catalogue, XmlFormOnAStream)
{
    std::ostringstream xml;
    // Setting this pointer switches the catalogue to the XML form; setting it back to null returns
    // it to the text form.
    cat.xml_stream = &xml;
    main_marks(); // marks are not used in the XML form
    cat.set_language(2);
    cat.push_context("base.tk", 12, test_key("T_in_object"), "A");
    cat.push_context_unlocated(test_key("T_in_type"), "T");
    EXPECT_TRUE(cat.report(test_key("T_error"), "x"));
    // The contexts become ERROR_ITEM elements in the order they were pushed. FILENAME and LINE
    // appear for an entry with a location and are left out for one without. The label inside LABEL
    // is the same as in the text form.
    EXPECT_EQ(xml.str(), "\t<ERROR>\n"
                         "\t\t<CODE>-1</CODE>\n"
                         "\t\t<LABEL>Error   : Error x</LABEL>\n"
                         "\t\t<CRITICITY>FATAL</CRITICITY>\n"
                         "\t\t<ERROR_ITEM>\n"
                         "\t\t\t<FILENAME>base.tk</FILENAME>\n"
                         "\t\t\t<LINE>12</LINE>\n"
                         "\t\t\t<TEXT_ERROR>In the object A,</TEXT_ERROR>\n"
                         "\t\t</ERROR_ITEM>\n"
                         "\t\t<ERROR_ITEM>\n"
                         "\t\t\t<TEXT_ERROR>In the type T,</TEXT_ERROR>\n"
                         "\t\t</ERROR_ITEM>\n"
                         "\t</ERROR>\n");
    EXPECT_EQ(take(), ""); // nothing in the text form
    EXPECT_EQ(cat.error_count, 1u);

    // Lines are unsigned in both forms.
    cat.pop_context_to(0);
    xml.str("");
    // The line number exceeds 2147483647; printed as a signed 32-bit value it would come out as
    // -1294967296.
    cat.report_at("big.tk", 3000000000u, test_key("T_error"), "z");
    EXPECT_NE(xml.str().find("<LINE>3000000000</LINE>"), std::string::npos) << xml.str();
    cat.xml_stream = nullptr;
    cat.report_at("big.tk", 3000000000u, test_key("T_error"), "z");
    EXPECT_EQ(take(), "big.tk(3000000000) : \n Error   : Error z\n");
}

TEST_F(Catalogue, XmlFormInTheAnswer)
{
    XML_NODE answer("ANSWERS", nullptr);
    cat.answer_node = &answer;
    std::ostringstream xml;
    cat.xml_stream = &xml; // the answer node takes precedence
    cat.set_language(2);
    cat.push_context_unlocated(test_key("T_in_type"), "A");
    cat.push_context_unlocated(test_key("T_in_type"), "B");
    cat.push_context_unlocated(test_key("T_in_type"), "C");
    // An information becomes an INFO element with its label alone: the three contexts in force are
    // not added to it.
    cat.report(test_key("T_info"));
    // A warning uses the ERROR element too and is told apart by the criticity MAJOR, where an
    // error has FATAL. The plain form leaves the label out of LABEL.
    cat.report_plain(test_key("T_warning"), 4);
    // Without this the three contexts would come before the location in the next element, which is
    // expected to hold just one item.
    cat.pop_context_to(0);
    cat.report_at("f.xml", 7, test_key("T_error"), "y");
    cat.set_minimum_severity(7);
    // Below the minimum severity no node is added to the answer and the error count stays at 1.
    cat.report(test_key("T_error"), "dropped");
    EXPECT_EQ(xml.str(), "");
    EXPECT_EQ(take(), "");

    std::ostringstream written;
    answer.write(written, 0);
    EXPECT_EQ(written.str(),
              "<ANSWERS>\n"
              "\t<INFO>\n"
              "\t\t<LABEL>Info    : For your information</LABEL>\n"
              "\t</INFO>\n"
              "\t<ERROR>\n"
              "\t\t<CODE>-1</CODE>\n"
              "\t\t<LABEL>Beware 4</LABEL>\n"
              "\t\t<CRITICITY>MAJOR</CRITICITY>\n"
              "\t\t<ERROR_ITEM>\n\t\t\t<TEXT_ERROR>In the type A,</TEXT_ERROR>\n\t\t</ERROR_ITEM>\n"
              "\t\t<ERROR_ITEM>\n\t\t\t<TEXT_ERROR>In the type B,</TEXT_ERROR>\n\t\t</ERROR_ITEM>\n"
              "\t\t<ERROR_ITEM>\n\t\t\t<TEXT_ERROR>In the type C,</TEXT_ERROR>\n\t\t</ERROR_ITEM>\n"
              "\t</ERROR>\n"
              "\t<ERROR>\n"
              "\t\t<CODE>-1</CODE>\n"
              "\t\t<LABEL>Error   : Error y</LABEL>\n"
              "\t\t<CRITICITY>FATAL</CRITICITY>\n"
              "\t\t<ERROR_ITEM>\n"
              "\t\t\t<FILENAME>f.xml</FILENAME>\n"
              "\t\t\t<LINE>7</LINE>\n"
              "\t\t\t<TEXT_ERROR></TEXT_ERROR>\n"
              "\t\t</ERROR_ITEM>\n"
              "\t</ERROR>\n"
              "</ANSWERS>\n");
    EXPECT_EQ(cat.warning_count, 1u);
    EXPECT_EQ(cat.error_count, 1u);
}

TEST_F(Catalogue, MarksKeysAndRegistrationObjects)
{
    // Six characters are given and four are kept. The expected lines show the mark first on each
    // line, then one indent mark per level: none, one and two.
    cat.set_error_mark(">>>>>>"); // at most four characters
    cat.set_indent_mark("..");
    cat.push_context_unlocated(test_key("T_in_type"), "T");
    cat.push_context_unlocated(test_key("T_in_type"), "U");
    cat.report_plain(test_key("T_error"), "x");
    EXPECT_EQ(take(), ">>>>Dans le type T,\n>>>>..Dans le type U,\n>>>>....Erreur x\n");
    cat.pop_context_to(0);

    MESSAGE_KEY interned = test_key("T_key_text");
    EXPECT_EQ(interned, test_key("T_key_text"));
    const char* const text = "T_key_text";
    // Looking a text up twice gives the same symbol, but adding it with true gives a second symbol
    // with the same text. Equality of keys therefore compares symbols, not texts, and records
    // entered under one are not meant for the other.
    MESSAGE_KEY added(text, true); // a new symbol, without lookup
    EXPECT_NE(added, interned);
    EXPECT_STREQ(added.text(), "T_key_text");
    // Symbol 0 stands for no key, and its text is empty rather than null.
    EXPECT_EQ(MESSAGE_KEY(nullptr).symbol, 0u);
    EXPECT_STREQ(message_key_text(0), "");

    static const MESSAGE_ROW late_rows[] = {{"T_late", SEVERITY_INFO, "Tard", "Late"},
                                            {nullptr, 0, nullptr, nullptr}};
    static const DISPLAY_ROW late_words[] = {{"T_late_word", "mot", "word"}, {nullptr, nullptr, nullptr}};
    cat.add_records(late_rows);
    display.add_texts(late_words);
    cat.set_language(2);
    cat.report_plain(test_key("T_late"));
    EXPECT_EQ(take(), "Late\n");
    EXPECT_STREQ(display.text(test_key("T_late_word")), "word");
}

TEST(GlobalCatalogues, TablesRegisteredAtStartUp)
{
    std::ostringstream out;
    // The catalogues are global, so the stream is saved and put back before the local one goes out
    // of scope; otherwise later messages would be written to a destroyed object.
    std::ostream* saved = main_catalogue.stream;
    uint32_t saved_language = main_catalogue.language();
    main_catalogue.stream = &out;
    main_catalogue.set_language(2);
    main_catalogue.report(msg::ALL_error_in_open_file, "a.tk");
    main_catalogue.report(msg::XML_no_ending_tag, "ROOT");
    main_catalogue.set_language(saved_language);
    main_catalogue.stream = saved;
    EXPECT_EQ(out.str(),
              "Error   : Can't open file a.tk\nError   : The tag </ROOT> is lacking in the XML file.\n");

    std::ostringstream out0;
    saved = level0_catalogue.stream;
    level0_catalogue.stream = &out0;
    level0_catalogue.set_language(2);
    level0_catalogue.report(msg::ALL_file_cant_be_open, "a.rir");
    level0_catalogue.set_language(1);
    level0_catalogue.report(msg::TLM_zero_divide);
    level0_catalogue.report(msg::ALL_parameter_error, 2, "x");
    level0_catalogue.stream = saved;
    EXPECT_EQ(out0.str(), "Error   : The file a.rir can't be open.\n"
                          "Erreur  : Division par z\xE9ro.\n"
                          "Erreur  : Erreur sur le 2\xE8me param\xE8tre : x\n");
    // The language is passed in directly here, so these lookups do not depend on what the
    // catalogues were set to above. texts[0] is the French text.
    EXPECT_STREQ(keyword_catalogue.text(msg::INST_API_defined_element, 1), "El\xE9ment cr\xE9\xE9 par API");
    EXPECT_STREQ(level0_keyword_catalogue.text(msg::TLM0_d_symbol, 2), "SYMBOL");
    EXPECT_STREQ(level0_display.text(msg::ERR_error_keyword, 2), "Error  ");
    EXPECT_STREQ(spare_catalogue.record(msg::XML_unknown_char).texts[0], "Caract\xE8res inconnus.");
}

} // namespace
