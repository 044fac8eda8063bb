// rir_dump: prints the header and the sections of a compiled rules file, then
// what the loader makes of it (the size of each table, or why it refused the
// file) and the instructions as level-0 text.
//
//   rir_dump FILE.rir
#include <cstdio>
#include <iostream>

#include "level0/engine/tlm_compiled.h"
#include "level0/engine/tlm_model.h"
#include "support/binfile.h"

namespace {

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: rir_dump FILE.rir\n");
        return 2;
    }
    BINFILE in;
    if (!in.open_read(argv[1])) {
        std::fprintf(stderr, "rir_dump: cannot open %s\n", argv[1]);
        return 1;
    }
    const uint64_t size = in.remaining();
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
    if (!in.ok()) {
        std::printf("the header is cut short\n");
        return 1;
    }

    TLM_SECTION_FILE file(in);
    TLM_RUNTIME_MODEL model;
    if (!model.load(file)) {
        std::printf("refused by the loader: %s\n", model.load_failure().c_str());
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
        std::printf("object %s (%s):", model.names.text(o.name), model.names.text(o.type));
        for (const TLM_ATTRIBUTE& a : o.attributes)
            std::printf(" %s", model.names.text(a.name));
        std::printf("\n");
    }
    for (uint32_t n = 1; n <= model.loaded.count(); ++n) {
        std::cout << "  [" << n << "] ";
        model.loaded.print_expression(std::cout, n, true);
        std::cout << '\n';
    }
    return 0;
}
