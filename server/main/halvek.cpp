// halvek, the fault-tree generator as the server starts it: a small program
// of our own that does what tlmp expects of the generator and no more.
//
// Command line, exactly:
//   halvek tmptlm0.rir tmptalme.xml -lang WORD -Tlm0lang WORD -o FILE
// where each WORD is "english" or "français" (ISO-8859-1).  It reads the
// header of the compiled rules file and the parameter document (whose last
// child must be the study element TREE), writes a small tree file FILE and
// exits 0.  What it found goes into the tree file, one line each: the
// arguments it received, the number of objects of the rules file and of the
// study element.
//
// A child HALVEK_TEST of the parameter root makes it fail on purpose:
//   "EXIT"          messages on both standard streams, exit code 3;
//   "NO_OUTPUT"     exit 0 without writing FILE;
//   "EMPTY_OUTPUT"  exit 0 with FILE created empty.
// Other exit codes: 1 a file it reads is missing or damaged, 2 a wrong
// command line, 4 the tree file cannot be written.
#include "level0/engine/tlm_compiled.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_catalogue.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

const char* const rules_name = "tmptlm0.rir";
const char* const parameters_name = "tmptalme.xml";
const char* const french = "fran\347ais"; // in ISO-8859-1

bool is_language_word(const char* word)
{
    return std::strcmp(word, "english") == 0 || std::strcmp(word, french) == 0;
}

bool arguments_are_right(int argc, char** argv)
{
    return argc == 9 && std::strcmp(argv[1], rules_name) == 0 && std::strcmp(argv[2], parameters_name) == 0 &&
           std::strcmp(argv[3], "-lang") == 0 && is_language_word(argv[4]) &&
           std::strcmp(argv[5], "-Tlm0lang") == 0 && is_language_word(argv[6]) &&
           std::strcmp(argv[7], "-o") == 0 && argv[8][0] != '\0';
}

// The object count of the rules file (section 6); false when the file is no
// compiled rules file.
bool count_rules_objects(uint32_t& objects)
{
    BINFILE stream;
    if (!stream.open_read(rules_name))
        return false;
    TLM_SECTION_FILE file(stream);
    objects = 0;
    if (!file.read_header())
        return false;
    if (file.section(SECTION_OBJECTS).length == 0)
        return true;
    return file.seek_section(SECTION_OBJECTS) && stream.read_u32(objects).ok();
}

uint32_t count_children(const XML_NODE& node, const char* tag)
{
    uint32_t n = 0;
    for (uint32_t i = 1; i <= node.nb_children(); ++i)
        n += node.child(i)->has_name(tag) ? 1 : 0;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    if (!arguments_are_right(argc, argv)) {
        std::cerr << "halvek: wrong command line; expected: halvek " << rules_name << ' ' << parameters_name
                  << " -lang english|" << french << " -Tlm0lang english|" << french << " -o FILE\n";
        return 2;
    }
    uint32_t rules_objects = 0;
    if (!count_rules_objects(rules_objects)) {
        std::cerr << "halvek: " << rules_name << " is no compiled rules file\n";
        return 1;
    }
    main_catalogue.stream = &std::cerr;
    XML_PARSER parser(&main_catalogue);
    const XML_NODE* root = parser.load(parameters_name) ? parser.root() : nullptr;
    const XML_NODE* study =
        root != nullptr && root->nb_children() != 0 ? root->child(root->nb_children()) : nullptr;
    if (study == nullptr || !study->has_name("TREE")) {
        std::cerr << "halvek: " << parameters_name << " has no study element TREE as its last child\n";
        return 1;
    }

    const std::string test = root->child_text("HALVEK_TEST");
    if (test == "EXIT") {
        std::cout << "halvek: failing as asked\n";
        std::cerr << "halvek: no fault tree written\n";
        return 3;
    }
    if (test == "NO_OUTPUT")
        return 0;
    std::ofstream tree(argv[8], std::ios::binary | std::ios::trunc);
    if (test != "EMPTY_OUTPUT") {
        tree << "FAULT_TREE\n";
        for (int i = 1; i < argc; ++i)
            tree << "argument " << i << ": " << argv[i] << '\n';
        tree << "rules objects: " << rules_objects << '\n';
        tree << "study objects: " << count_children(*study, "OBJECT") << '\n';
    }
    tree.close();
    if (!tree) {
        std::cerr << "halvek: cannot write " << argv[8] << '\n';
        return 4;
    }
    return 0;
}
