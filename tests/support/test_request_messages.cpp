// The request table and its registration into main_catalogue.
#include "support/net/sockinet.h"
#include "support/startup/request_messages.h"
#include "tests/support/closed_port.h"

#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What one report left behind: its printed text, its return value and the growth of the error
// count. Keeping the growth, not the total, makes a check independent of what earlier tests
// reported.
struct Report {
    std::string text;
    bool result;
    uint32_t errors_added;
};

// Redirects main_catalogue to a local string stream and to the wanted language for one report,
// then puts both back, so that tests sharing this global catalogue don't see each other's
// settings. A key that takes no arguments can be reported with the defaults "A" and "B", which
// also serve as visible markers in texts that do.
Report report(const char* key, uint32_t language, const char* a = "A", const char* b = "B")
{
    std::ostringstream out;
    std::ostream* old_stream = main_catalogue.stream;
    uint32_t old_language = main_catalogue.language();
    uint32_t errors = main_catalogue.error_count;
    main_catalogue.stream = &out;
    main_catalogue.set_language(language);
    bool result = main_catalogue.report(MESSAGE_KEY(key), a, b);
    main_catalogue.stream = old_stream;
    main_catalogue.set_language(old_language);
    return {out.str(), result, main_catalogue.error_count - errors};
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

} // namespace

TEST(RequestMessages, TableHoldsItsRecordsWithBothTexts)
{
    std::set<std::string> keys;
    int errors = 0, infos = 0;
    // The walk ends at the row whose key is null, so the table must keep that row last.
    for (const MESSAGE_ROW* row = request_table; row->key != nullptr; ++row) {
        EXPECT_EQ(std::strncmp(row->key, "XML_", 4), 0) << row->key;
        // insert gives false in second when the key is already in the set, so a duplicate key
        // fails here by name.
        EXPECT_TRUE(keys.insert(row->key).second) << row->key;
        // A null text stops the test, while the key checks above let the walk go on.
        ASSERT_NE(row->french, nullptr) << row->key;
        ASSERT_NE(row->english, nullptr) << row->key;
        if (row->severity == 6)
            ++errors;
        else if (row->severity == 2)
            ++infos;
        else
            ADD_FAILURE() << row->key << " severity " << row->severity;
    }
    // The three totals belong together: 79 errors and 35 informations make 114 keys. Adding a row
    // changes two of them, and a row added at the end also moves the last index, 113, tested
    // below.
    EXPECT_EQ(keys.size(), 114u);
    EXPECT_EQ(errors, 79);
    EXPECT_EQ(infos, 35);
    EXPECT_STREQ(request_table[0].key, msg::XML_wrong_start_tag);
    EXPECT_STREQ(request_table[113].key, msg::XML_WHILE_LOADING_CONFIG_FILE);
}

namespace {
int graphic_fills = 0;
void count_graphic_fill() { ++graphic_fills; }
} // namespace

// What the message handler does once when it is built. (The texts before
// it, "Undefined message", are checked by the start-up tests, which see the
// catalogue as main finds it.)
void register_once()
{
    // Each test that needs the texts calls this function itself, so it works whichever test runs
    // first or alone; the flag keeps the registration to one run per process.
    static bool done = false;
    if (done)
        return;
    // Together these two calls must run the filler exactly once: TextsPrintOnceRegistered expects
    // graphic_fills to be 1.
    set_graphic_keywords_filler(&count_graphic_fill);
    EXPECT_TRUE(add_request_messages());
    done = true;
}

TEST(RequestMessages, TextsPrintOnceRegistered)
{
    register_once();
    EXPECT_EQ(graphic_fills, 1);
    // A keyword is available after registration too; the same look-up made before main yields
    // "Undefined message".
    EXPECT_STREQ(domain_keyword(1, 2), "BOOLEAN");

    // The error field stands for two expectations at once: report returns true and error_count
    // grows by 1, or it returns false and the count stays as it was.
    struct Case {
        const char* key;
        uint32_t language;
        const char* text;
        bool error;
    } cases[] = {
        {msg::XML_no_bdc_loaded, 2, "No knowledge base is loaded !", true},
        {msg::XML_no_bdc_loaded, 1, "Aucune BDC chargee !", true},
        {msg::XML_no_bdc_loaded, 0, "Aucune BDC chargee !", true},
        {msg::XML_init_socket_error, 2, "Socket error during A : B", true},
        {msg::XML_init_socket_error, 1, "Erreur socket lors de l'op\xE9ration A : B.", true},
        {msg::XML_unknown_mode, 2, "Error on mode requested : A \n", true},
        {msg::XML_start_mode_failed, 1, "Demarrage du mode rat\xE9", false},
        {msg::XML_in_running_prog, 1,
         "Pendant l'ex\xE9"
         "cution de 'A'",
         false},
        {msg::XML_WHILE_LOADING_EIRM_FILE, 2, "While loading UE/MR file", false},
        {msg::XML_info_end_process, 2, "End of process.exe", false},
        {msg::XML_domain_type_unknown, 2, "The domain 'A' type is unsuitable.", true},
        {msg::XML_BDC_already_loaded, 1, "La BDC est deja chargee.", true},
    };
    for (const Case& c : cases) {
        Report r = report(c.key, c.language);
        // Only a part of the output is compared, since the catalogue may print more around the
        // text. With "A" and "B", XML_init_socket_error in language 2 must contain "Socket error
        // during A : B".
        EXPECT_TRUE(contains(r.text, c.text)) << c.key << ": " << r.text;
        EXPECT_EQ(r.result, c.error) << c.key;
        EXPECT_EQ(r.errors_added, c.error ? 1u : 0u) << c.key;
    }
    // The line-numbered reader messages take the line first.
    std::ostringstream out;
    // This message takes a number and a string, which the report helper can't pass, so the stream
    // is swapped by hand.
    std::ostream* old_stream = main_catalogue.stream;
    main_catalogue.stream = &out;
    main_catalogue.set_language(2);
    main_catalogue.report(msg::XML_TAG_NOT_ALLOWED, 12, "GATE");
    main_catalogue.stream = old_stream;
    main_catalogue.set_language(0);
    EXPECT_TRUE(contains(out.str(), "Line 12 : GATE tag is not allowed")) << out.str();
}

TEST(RequestMessages, SocketFailureAsTheServerReportsIt)
{
    // The server's connection: a stream socket connected to the loopback
    // address at the decimal port; a failure reported with the operation and
    // the system's text.
    register_once();
    std::string port = std::to_string(closed_loopback_port());

    std::string text;
    sockbuf::init_sockets();
    iosockinet* stream = new iosockinet(SOCK_STREAM, 0);
    try {
        stream->rdbuf()->connect("127.0.0.1", std::atoi(port.c_str()));
        ADD_FAILURE() << "connected to a closed port";
    } catch (const sockerr& e) {
        // The operation and system text are used inside the handler, while the exception still
        // exists; what survives it is the finished string.
        text = report(msg::XML_init_socket_error, 2, e.operation(), e.system_text()).text;
    }
    delete stream;
    EXPECT_TRUE(contains(text, "Socket error during sockbuf::connect : Connection refused")) << text;
}
