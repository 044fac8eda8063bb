// rir_dump: prints the header and the sections of a compiled rules file, then
// what the loader makes of it (the size of each table, or why it refused the
// file) and the instructions as level-0 text.
//
//   rir_dump FILE.rir
//
// Names and texts of the model are printed as console text.
#include <cstdio>
#include <iostream>
#include <sstream>

#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"
#include "support/binfile/binfile.h"
#include "support/text/console_text.h"
#include "tools/tool_usage.h"

namespace {

const char usage[] = "usage: rir_dump FILE.rir\n"
                     "  prints the header, the sections and the loaded tables of a compiled rules file\n"
                     "exit code: 0 loaded, 1 cannot be read or refused by the loader, 2 bad usage\n";

// The index is the section number, so the order must follow the numbering of the sections. With
// fewer names than TLM_SECTION_COUNT, the rest would be null pointers handed to printf.
const char* const section_names[TLM_SECTION_COUNT] = {
    "none",
    "instructions",
    "equations",
    "affectations",
    "session table",
    "parse extra table",
    "objects",
    "stages",
    "interaction rules",
    "occurrence rules",
    "groups",
    "group sets",
    "target records",
    "name table",
};

} // namespace

int main(int argc, char** argv)
{
    if (tool_help_asked(argc, argv))
        return tool_help(usage);
    // Help is looked for first, because an argument with a leading dash is refused here. A file
    // whose name begins with a dash has to be given with a path, as ./-name.
    if (argc != 2 || argv[1][0] == '-')
        return tool_usage_error(usage);
    BINFILE in;
    if (!in.open_read(argv[1])) {
        std::fprintf(stderr, "rir_dump: cannot open %s\n", argv[1]);
        return 1;
    }
    // The size is taken before the first read, while what remains is still the whole file.
    const uint64_t size = in.remaining();
    // The zeros are what gets printed for words that a short file does not hold.
    uint32_t words[4] = {0, 0, 0, 0};
    for (uint32_t& w : words)
        in.read_u32(w);
    std::printf("file %s: %llu bytes\n", argv[1], static_cast<unsigned long long>(size));
    std::printf("header: %u %u %u, %u sections\n", words[0], words[1], words[2], words[3]);
    for (unsigned s = 0; s < TLM_SECTION_COUNT; ++s) {
        int32_t start = 0, length = 0;
        in.read_i32(start).read_i32(length);
        std::printf("  section %2u %-18s offset %8d length %8d\n", s, section_names[s], start, length);
    }
    // The reads are checked once, after the lines are printed, so a file cut short still shows
    // what could be read, followed by this message.
    if (!in.ok()) {
        std::printf("the header is cut short\n");
        return 1;
    }

    // The loader continues on the file already open, after the header has been read from it.
    TLM_SECTION_FILE file(in);
    TLM_RUNTIME_MODEL model;
    if (!model.load(file)) {
        std::printf("refused by the loader: %s\n", console_text(model.load_failure()).c_str());
        return 1;
    }
    std::printf("loaded: %zu symbols (%u pool bytes), %u instructions, %zu affectations, %zu objects, "
                "%zu group sets, %zu groups, %zu interaction rules, %zu occurrence rules, %zu systems, "
                "%zu equations, %zu stages\n",
                static_cast<size_t>(model.names.nb_symbols()), model.names.pool_size(), model.loaded.count(),
                model.affectations.size(), model.objects.size(), model.group_sets.size(), model.groups.size(),
                model.inter_rules.size(), model.occur_rules.size(), model.equations.systems.size(),
                model.equations.equations.size(), model.stages.size());
    for (const TLM_OBJECT& o : model.objects) {
        std::printf("object %s (%s):", console_text(model.names.text(o.name)).c_str(),
                    console_text(model.names.text(o.type)).c_str());
        for (const TLM_ATTRIBUTE& a : o.attributes)
            std::printf(" %s", console_text(model.names.text(a.name)).c_str());
        std::printf("\n");
    }
    // Instructions are numbered from 1, so the last one is count() itself. The text goes into a
    // string first because console_text must convert it before it is printed.
    for (uint32_t n = 1; n <= model.loaded.count(); ++n) {
        std::ostringstream text;
        model.loaded.print_expression(text, n, true);
        // The lines before come from printf. They keep their order with std::cout as long as the
        // two stay synchronised, which is the default.
        std::cout << "  [" << n << "] " << console_text(text.str()) << '\n';
    }
    return 0;
}
