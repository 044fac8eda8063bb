// Treatments (see treatments.h).
//
// generate_tlm0 runs the study pipeline in a fixed order: the macro file,
// the configuration, the event tree, the verification, the output files,
// the OD algorithms, the group selection, the instantiation and the output.
// After an error the steps that need success are skipped; the expression
// mark, the option word, the closing of the files and the reset of a
// standalone treatment always run.
#include "server/study/treatments.h"
#include "level1/io/kb_text_writer.h"
#include "level1/io/kb_xml_writer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "level1/check/tlm1_environment.h"
#include "level1/kb/held_elements.h"
#include "level1/parse/tlm1_parser.h"
#include "level1/study/tlm0_model.h"
#include "server/study/config_reader.h"
#include "server/study/event_tree_reader.h"
#include "server/study/session.h"
#include "support/binfile/binfile.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/runner/program_runner.h"
#include "support/system/sysutil.h"
#include "support/system/temporary_output.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

namespace {

// The group name that stands for the rules without group.
constexpr const char* NO_GROUP_NAME = "SANS_NOM";

bool report_create_error(const char* file)
{
    return main_catalogue.report(msg::ALL_error_in_create_file, file);
}

// A file of the treatment, written under a temporary name beside it; false
// after ALL_error_in_create_file when the temporary cannot be created.  The
// file itself changes only when the output is committed.
bool open_text(std::unique_ptr<TEMPORARY_OUTPUT>& output, const char* file)
{
    output = std::make_unique<TEMPORARY_OUTPUT>(file);
    if (output->ready() && output->stream())
        return true;
    report_create_error(file);
    output.reset();
    return false;
}

// Puts a written output in place of its file; false after
// ALL_error_in_create_file when the writing or the rename failed, the file
// being then as it was.
bool commit_output(TEMPORARY_OUTPUT& output)
{
    if (output.commit())
        return true;
    return !report_create_error(output.target());
}

// The reliability-model set of a source macro file: the one read from it
// earlier, else a new set filled from the preprocessed file.  A file that
// does not preprocess or parse takes its new set away again, so that a
// later treatment reads it anew.  False on such a failure.
bool read_macro_source(TLM0_MODEL& study, const char* macro_file)
{
    const uint32_t name = study.names.intern(macro_file);
    if (study.select_fiab_model_set(name) != nullptr)
        return true;
    if (!readable_file(&main_catalogue, macro_file))
        return false;
    study.add_fiab_model_set(name);
    const std::string parsed = temp_file_name("xv_");
    bool ok = false;
    if (parsed.empty()) {
        report_create_error("xv_");
    } else {
        const std::vector<std::string> options{"-DLANGUAGE=" + std::to_string(keyword_catalogue.language)};
        ok = precompile_file(&main_catalogue, macro_file, parsed.c_str(), options) &&
             TLM1_PARSER(&study).scan_file(parsed.c_str());
        remove_regular_file(parsed.c_str());
    }
    if (!ok)
        study.drop_current_fiab_model_set();
    return ok;
}

// The verification a treatment runs before it writes: the study, the
// interfaces of all objects, every configuration.
bool verify_for_treatment(TLM0_MODEL& study)
{
    return study.verify_study() &&
           study.control_interfaces(nullptr, nullptr, true, CONTENT_OF_RUNNING_STUDY) == 0 &&
           study.verify_configurations(nullptr) == 0;
}

// The configuration by its reader; true for none.
bool read_configuration(bool config_is_xml, const char* config_file)
{
    return config_is_xml ? read_xml_configuration(config_file) : read_text_configuration(config_file);
}

// OBJECTS_MODIFICATIONS: what the OD algorithms changed, into the current
// answer, when there is one and the knowledge base has an algorithm.
void write_object_modifications(TLM0_MODEL& study)
{
    XML_NODE* answer = main_catalogue.answer_node;
    bool has_algorithm = false;
    for_each_held(study.algorithms, [&](const ALGORITHME_OD&) { has_algorithm = true; });
    if (answer == nullptr || !has_algorithm)
        return;
    XML_NODE* modifications = answer->add_child("OBJECTS_MODIFICATIONS");
    const TLM1_ENVIRONNEMENT env(study.environment_tables());
    for_each_held(study.objects, [&](const TLM1_OBJECT& object) {
        switch (object.kind()) {
        case OBJECT_OF_ALGORITHM: // the whole object
            write_xml(modifications, object, env, 0x1c8, 0x1ff8, 0x1f8);
            break;
        case OBJECT_ADDED_FOR_INSTANTIATION:
            break;
        default: { // what the algorithms marked modified, else the name alone
            const uint32_t before = modifications->nb_children();
            write_xml(modifications, object, env, 0x1e0, 0x400, 0x100);
            if (modifications->nb_children() == before)
                write_xml(modifications, object, env, 0, 0, 0);
        }
        }
    });
    if (modifications->nb_children() == 0)
        answer->remove_child(answer->nb_children());
}

// The group selection of a treatment; true when every name was a group.
bool select_groups(TLM0_MODEL& study, const BLOCTAB<ZSTRING>* groups, bool instantiate_rules, bool failed)
{
    const bool named = groups != nullptr && groups->nb_cur() != 0;
    if (failed || !named || !instantiate_rules) {
        study.select_group(!named && instantiate_rules ? -1 : -2);
        return true;
    }
    study.select_group(-2);
    bool ok = true;
    for (uint32_t i = 1; i <= groups->nb_cur(); ++i) {
        const char* name = groups->element(i)->text();
        name = name != nullptr ? name : "";
        if (std::strcmp(name, NO_GROUP_NAME) == 0) {
            study.select_group(0);
            continue;
        }
        const uint32_t id = study.names.find(name);
        if (id == 0 || !study.select_group(static_cast<int32_t>(id))) {
            main_catalogue.report(msg::VER_group_not_defined, name);
            ok = false;
        }
    }
    return ok;
}

// The compiled rules file of the instantiated study, written into its
// temporary; the file takes its place only when written completely.
bool write_rules_file(TLM0_MODEL& study, BINFILE& rules, TEMPORARY_OUTPUT& output)
{
    const bool compiled = study.compile(rules);
    const bool closed = rules.close_written();
    if (compiled && closed)
        return commit_output(output);
    if (compiled)
        report_create_error(output.target());
    output.discard();
    return false;
}

// The level-0 text that includes the macro file, preprocessed from its
// temporary into a second one, which alone takes the file's place.
bool preprocess_text(TEMPORARY_OUTPUT& text)
{
    if (!text.close_stream())
        return !report_create_error(text.target());
    TEMPORARY_OUTPUT final_text(text.target());
    if (!final_text.ready())
        return !report_create_error(text.target());
    return precompile_file(&main_catalogue, text.path(), final_text.path(), std::vector<std::string>{"-P"}) &&
           commit_output(final_text);
}

} // namespace

bool generate_tlm0(const TREATMENT_INPUTS& inputs)
{
    TLM0_MODEL& study = *current_study();
    bool ok = true;

    // 1. The macro file.
    const bool macro_used = inputs.macro_file != nullptr && std::strlen(inputs.macro_file) >= 4;
    const bool include_macro = macro_used && !inputs.macro_is_source;
    if (include_macro)
        study.select_fiab_model_set(0);
    else if (macro_used)
        ok = read_macro_source(study, inputs.macro_file);

    // 2-4. Configuration, event tree, verification.
    if (inputs.config_file != nullptr)
        ok = read_configuration(inputs.config_is_xml, inputs.config_file) && ok;
    if (ok && inputs.event_tree_file != nullptr)
        ok = read_event_tree(inputs.event_tree_file);
    ok = ok && verify_for_treatment(study);

    // 5. The output files, each under a temporary name until it is whole.
    std::unique_ptr<TEMPORARY_OUTPUT> text_output, rules_output;
    BINFILE rules;
    bool text_open = false, rules_open = false;
    if (ok && inputs.text_file != nullptr)
        ok = text_open = open_text(text_output, inputs.text_file);
    if (ok && inputs.rules_file != nullptr) {
        rules_output = std::make_unique<TEMPORARY_OUTPUT>(inputs.rules_file);
        ok = rules_open = rules_output->ready() && rules.open_write(rules_output->path());
        if (!ok)
            report_create_error(inputs.rules_file);
    }

    // 6. Mark and options.
    study.mark_expressions();
    const auto bit = [](bool on, uint32_t value) { return on ? value : 0u; };
    study.instantiation_options = INST_OPTION_HELD | bit(inputs.instantiate_rules, INST_OPTION_RULES) |
                                  bit(inputs.evaluation_mode, INST_OPTION_EVALUATION) |
                                  bit(inputs.resolve_constants, INST_OPTION_RESOLVE_CONSTANTS) |
                                  bit(inputs.resolve_attributes, INST_OPTION_RESOLVE_ATTRIBUTES) |
                                  bit(!inputs.standalone, INST_OPTION_KEPT);

    // 7-10. Algorithms, groups, instantiation.
    if (ok)
        ok = study.run_od_algorithms() == 0;
    if (ok)
        write_object_modifications(study);
    ok = select_groups(study, inputs.groups, inputs.instantiate_rules, !ok) && ok;
    bool instantiation_failed = false;
    if (ok) {
        ok = study.instantiate();
        instantiation_failed = !ok;
    }
    study.output_form = OUTPUT_SECTIONED | (macro_used ? uint32_t{OUTPUT_MACRO} : 0u);

    // 12-14. Output.
    bool include_written = false;
    if (instantiation_failed) {
        main_catalogue.report(msg::XML_BDF_instanciation_failed);
    } else if (ok && rules_open) {
        rules_open = false;
        ok = write_rules_file(study, rules, *rules_output);
        main_catalogue.report(
            MESSAGE_KEY(ok ? msg::XML_BDF_instanciated : msg::XML_BDF_instanciation_failed));
    } else if (ok && text_open) {
        std::ostream& text = text_output->stream();
        if (include_macro) {
            text << "#include \"" << inputs.macro_file << "\"\n";
            include_written = true;
        }
        study.write_text(text);
        ok = include_written ? preprocess_text(*text_output) : commit_output(*text_output);
        if (ok)
            main_catalogue.report(msg::XML_BDF_instanciated);
    } else if (ok && !inputs.standalone) {
        main_catalogue.report(msg::XML_BDF_instanciated);
    }
    if (rules_open)
        rules.close_written();

    // 15. A standalone treatment leaves the verified knowledge base.
    if (inputs.standalone)
        study.reset();
    return ok;
}

bool generate_study(const char* study_file, bool config_is_xml, const char* config_file,
                    const char* event_tree_file)
{
    TLM0_MODEL& study = *current_study();
    bool ok = read_configuration(config_is_xml, config_file) && read_event_tree(event_tree_file) &&
              verify_for_treatment(study);
    std::unique_ptr<TEMPORARY_OUTPUT> output;
    bool open = false;
    if (ok && study_file != nullptr)
        ok = open = open_text(output, study_file);
    study.mark_expressions();
    study.instantiation_options = 0;
    if (ok) {
        ok = study.run_od_algorithms() == 0;
        if (ok)
            write_object_modifications(study);
    }
    if (ok)
        ok = study.instantiate();
    if (ok && open) {
        study.output_form = OUTPUT_SECTIONED | OUTPUT_STUDY_FILE;
        study.write_text(output->stream());
        ok = commit_output(*output);
        if (ok)
            main_catalogue.report(msg::XML_BDF_generated);
    }
    study.reset();
    return ok;
}

void write_knowledge_base(const char* file, bool xml, bool hierarchy, bool inherited, bool schema)
{
    std::unique_ptr<TEMPORARY_OUTPUT> output;
    if (file != nullptr && !open_text(output, file))
        return;
    std::ostream& out = file != nullptr ? output->stream() : std::cout;
    TLM1_MODEL& base = *current_study();
    if (xml) {
        XML_NODE document("BDC", nullptr);
        write_xml(&document, base);
        document.write_document(out, nullptr, nullptr);
    }
    if (hierarchy)
        base.print_type_tree(out, 0, 0);
    if (inherited)
        write_text(out, base, true);
    if (schema) {
        XML_NODE document("BDC", nullptr);
        write_schema_xml(&document, base);
        document.write_document(out, nullptr, nullptr);
    }
    if (!xml && !hierarchy && !inherited && !schema)
        write_text(out, base, false);
    out.flush();
    if (file != nullptr && commit_output(*output))
        main_catalogue.report(msg::XML_BDC_generated);
}

void write_study(const char* file, bool xml)
{
    std::unique_ptr<TEMPORARY_OUTPUT> output;
    if (!open_text(output, file))
        return;
    std::ostream& out = output->stream();
    TLM0_MODEL& study = *current_study();
    if (xml) {
        XML_NODE document("BDF", nullptr);
        study.write_xml(&document, 0xfd8, 0x1af8, 0x100);
        document.write_document(out, nullptr, nullptr);
    } else {
        study.output_form = 0;
        study.write_text(out);
    }
    if (commit_output(*output))
        main_catalogue.report(msg::XML_BDF_generated);
}
