// Speed of the XML reader on a request-like document of many elements.
#include "support/xmlreader/xml_reader.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

static std::string document(int elements)
{
    std::string text = "<?xml version= \"1.0\" encoding=\"ISO-8859-1\" ?>\n<ANSWERS>\n";
    // Names repeat after 500 elements and label numbers after 100: element 501 is object_1 with
    // label number 1.
    for (int i = 0; i < elements; ++i)
        text += "\t<ITEM NAME=\"object_" + std::to_string(i % 500) +
                "\" VALUE=\"3.25\">\n\t\t<LABEL>Caract\xC3\xA8re &amp; texte " + std::to_string(i % 100) +
                "</LABEL>\n\t</ITEM>\n";
    return text + "</ANSWERS>\n";
}

static void BM_ParseDocument(benchmark::State& state)
{
    // Static so that they are built once; the catalogue takes the addresses of display and sink,
    // which must therefore be declared before it.
    static DISPLAY_CATALOGUE display;
    static std::ostringstream sink;
    static MESSAGE_CATALOGUE catalogue(&display, nullptr, &sink);
    const std::string text = document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A parse consumes its stream, so parser and stream are made anew each time, and their
        // construction is part of the measured time.
        XML_PARSER parser(&catalogue);
        std::istringstream in(text);
        benchmark::DoNotOptimize(parser.parse_stream(in, true));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseDocument)->Arg(100)->Arg(10000);
