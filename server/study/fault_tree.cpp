// Fault-tree generation (see fault_tree.h).
//
// The steps, in order: choose the route (the treatment writes the compiled
// rules file itself when the macro file is a source of at least 4
// characters, otherwise level-0 text that is parsed and compiled here); read
// the parameter document and open "tmptalme.xml"; run the treatment without
// resetting the study; write the copied parameters with the study as TREE
// and reset the study, whatever the treatment gave; compile on the text
// route; run the generator and check its output file.
#include "server/study/fault_tree.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "level0/parse/tlm0_parser.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/treatments.h"
#include "support/messages/message_catalogue.h"
#include "support/runner/program_runner.h"
#include "support/system/sysutil.h"
#include "support/system/temporary_output.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

namespace {

const char* const text_file = "tmptlm0.tk";
const char* const rules_file = "tmptlm0.rir";
const char* const parameters_file = "tmptalme.xml";
const char* const errors_file = "errors.txt";

// The generator's word for a language: "français" in ISO-8859-1 for unset
// and French.
const char* language_word(uint32_t language)
{
    return language == LANGUAGE_ENGLISH ? "english" : "fran\347ais";
}

// Parses the level-0 text and compiles it into the rules file, the level-0
// catalogues in the languages of the main ones.
bool compile_text_route()
{
    level0_catalogue.set_language(main_catalogue.language());
    level0_keyword_catalogue.language = keyword_catalogue.language;
    if (!compile_level0_text(text_file, rules_file, 1))
        return false;
    main_catalogue.report(msg::XML_TLM0_generated);
    return true;
}

bool non_empty_file(const char* path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && std::filesystem::file_size(path, error) > 0 &&
           !error;
}

} // namespace

bool generate_fault_tree(const char* output_file, bool config_is_xml, const char* config_file,
                         const char* event_tree_file, const char* parameter_file, const char* macro_file,
                         bool macro_is_source, const BLOCTAB<ZSTRING>& groups)
{
    TLM0_MODEL* study = current_study();
    if (study == nullptr || output_file == nullptr)
        return false;
    const bool direct_route = macro_file != nullptr && std::strlen(macro_file) >= 4 && macro_is_source;

    XML_PARSER parser(&main_catalogue);
    if (parameter_file == nullptr || !parser.load(parameter_file) || parser.root() == nullptr) {
        main_catalogue.report(msg::XML_error_in_HALVEK_PARAM_file);
        return false;
    }
    XML_NODE parameters(*parser.root());
    parser.clear();
    TEMPORARY_OUTPUT parameters_output(parameters_file);
    if (!parameters_output.ready() || !parameters_output.stream()) {
        main_catalogue.report(msg::XML_error_in_HALVEK_PARAM_generation);
        return false;
    }

    TREATMENT_INPUTS inputs;
    inputs.text_file = direct_route ? nullptr : text_file;
    inputs.rules_file = direct_route ? rules_file : nullptr;
    inputs.config_is_xml = config_is_xml;
    inputs.config_file = config_file;
    inputs.event_tree_file = event_tree_file;
    inputs.macro_file = macro_file;
    inputs.macro_is_source = macro_is_source;
    inputs.resolve_constants = true;
    inputs.resolve_attributes = false;
    inputs.instantiate_rules = true;
    inputs.evaluation_mode = false;
    inputs.groups = &groups;
    inputs.standalone = false;
    const bool treated = generate_tlm0(inputs);

    study->write_xml(parameters.add_child("TREE"), 0x81, 0x820, 0);
    study->reset();
    parameters.write(parameters_output.stream(), 0);
    if (!parameters_output.commit()) {
        main_catalogue.report(msg::XML_error_in_HALVEK_PARAM_generation);
        return false;
    }
    if (!treated)
        return false;
    if (!direct_route && !compile_text_route())
        return false;

    // The generator writes a temporary beside the tree, which replaces the
    // old tree only once the new one is there.
    TEMPORARY_OUTPUT tree(output_file);
    if (!tree.ready()) {
        main_catalogue.report(msg::ALL_error_in_create_file, output_file);
        return false;
    }
    const std::string program = std::string(program_folder()) + FAULT_TREE_PROGRAM;
    const std::vector<std::string> arguments = {rules_file,  parameters_file,
                                                "-lang",     language_word(main_catalogue.language()),
                                                "-Tlm0lang", language_word(keyword_catalogue.language),
                                                "-o",        tree.path()};
    const int32_t exit_code = run_program(&main_catalogue, program.c_str(), arguments, errors_file, -1);
    if (exit_code == -1) { // not started: the runner said why, and the generator wrote nothing
        std::remove(errors_file);
        return false;
    }
    // A failed generator and a missing or empty tree alike leave its
    // messages for the user.
    if (exit_code != 0 || !non_empty_file(tree.path())) {
        main_catalogue.report(msg::XML_error_in_ADD_generation, errors_file);
        return false;
    }
    if (!tree.commit()) {
        main_catalogue.report(msg::ALL_error_in_create_file, output_file);
        return false;
    }
    std::remove(errors_file);
    main_catalogue.report(msg::XML_info_ADD_generated);
    return true;
}
