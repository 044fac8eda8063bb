// Knowledge-base and study loading (see study_load.h).
//
// Both loads run the C preprocessor on the file into a working file of the
// current folder, parse that file into the current study and remove it.
// The working file is claimed by creating it (O_EXCL), so that it is always
// a file of the load's own: the preprocessor's options are passed as
// separate words, one -DNAME=VALUE per constant, so that no value can add an
// option of its own.
#include "server/study/study_load.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "level1/check/kb_verify.h"
#include "level1/parse/tlm1_parser.h"
#include "level1/study/study_parser.h"
#include "level1/study/tlm0_model.h"
#include "server/study/session.h"
#include "server/study/xml_model_parser.h"
#include "support/messages/message_catalogue.h"
#include "support/runner/program_runner.h"
#include "support/system/sysutil.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

namespace {

// Set by a successful study load, never cleared.
bool study_was_loaded = false;

// A file name cut into its folder (with its last '/'), its base name and its
// extension (from the last '.' of the file part, lower-cased; "" for none).
struct FILE_NAME_PARTS {
    std::string folder;
    std::string base;
    std::string extension;
};

FILE_NAME_PARTS split_file_name(const char* file)
{
    const std::string path = file != nullptr ? file : "";
    const size_t slash = path.find_last_of('/');
    const size_t file_start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    FILE_NAME_PARTS parts;
    parts.folder = path.substr(0, file_start);
    if (dot != std::string::npos && dot >= file_start) {
        parts.base = path.substr(file_start, dot - file_start);
        parts.extension = path.substr(dot);
        for (char& c : parts.extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else {
        parts.base = path.substr(file_start);
    }
    return parts;
}

// False after XML_waiting_for_tk_extension unless the extension is .tk, in
// any case.
bool has_tk_extension(const char* file, const FILE_NAME_PARTS& parts)
{
    if (parts.extension == ".tk")
        return true;
    main_catalogue.report(msg::XML_waiting_for_tk_extension, file != nullptr ? file : "");
    return false;
}

// Creates the file when no file of that name exists; true when it did.
bool claim_new_file(const std::string& path)
{
    const int handle = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (handle < 0)
        return false;
    close(handle);
    return true;
}

// The working file of one load: the preprocessed text, in a file that the
// load created and removes when it goes.
class WORKING_FILE {
public:
    // The base name with .tk in the current folder; when that name is taken,
    // "tmpgcc.txt"; when that one is taken too, a fresh private temporary
    // file.  fallback tells whether the first name was taken.
    explicit WORKING_FILE(const std::string& base)
    {
        if (claim_new_file(base + ".tk")) {
            path_ = base + ".tk";
            return;
        }
        fallback_ = true;
        if (claim_new_file("tmpgcc.txt"))
            path_ = "tmpgcc.txt";
        else
            path_ = temp_file_name("tmpgcc");
    }
    ~WORKING_FILE()
    {
        if (!path_.empty())
            remove_regular_file(path_.c_str());
    }
    WORKING_FILE(const WORKING_FILE&) = delete;
    WORKING_FILE& operator=(const WORKING_FILE&) = delete;

    // Empty when no working file could be created.
    const char* path() const { return path_.c_str(); }
    bool fallback() const { return fallback_; }

private:
    std::string path_;
    bool fallback_ = false;
};

// The preprocessor options of a knowledge-base load: -P under the workbench,
// then one -DNAME=VALUE word per precompiled constant, in table order.
std::vector<std::string> knowledge_base_options(const TLM0_MODEL& study)
{
    std::vector<std::string> options;
    if (workbench_environment())
        options.emplace_back("-P");
    const TLM1_PRECOMP_CST_TAB& constants = study.precomputed_constants;
    for (uint32_t i = 1; i <= constants.nb_cur(); ++i) {
        const TLM1_PRECOMP_CST& constant = *constants.element(i);
        options.push_back(std::string("-D") + study.names.text(constant.name) + "=" +
                          study.names.text(constant.value));
    }
    return options;
}

// The companion file of a load: the named one; for "" the .bdc file beside
// the knowledge base, else its .xml file, each when it may be read and
// written; "" for none.
std::string companion_file(const char* companion, const FILE_NAME_PARTS& parts)
{
    if (companion == nullptr)
        return "";
    if (companion[0] != '\0')
        return companion;
    for (const char* extension : {".bdc", ".xml"}) {
        const std::string candidate = parts.folder + parts.base + extension;
        if (file_exists(candidate.c_str()) && file_is_read_write(candidate.c_str()))
            return candidate;
    }
    return "";
}

// Preprocesses and parses the knowledge base, then reads its companion;
// true when all of it went well.
bool read_knowledge_base(TLM0_MODEL& study, XML_Z1MODEL_PARSER& companion_reader, const char* companion,
                         const char* file, const FILE_NAME_PARTS& parts)
{
    if (!companion_reader.file_exists(file))
        return false;
    const std::vector<std::string> options = knowledge_base_options(study);
    const WORKING_FILE output(parts.base);
    if (output.path()[0] == '\0') {
        main_catalogue.report(msg::RPG_error_in_create_file, "tmpgcc.txt", error_text(0));
        return false;
    }
    if (!precompile_file(&main_catalogue, file, output.path(), options))
        return false;
    if (!TLM1_PARSER(&study).scan_file(output.path()))
        return false;
    const std::string companion_path = companion_file(companion, parts);
    return companion_path.empty() || companion_reader.read(companion_path.c_str());
}

} // namespace

void define_precompiled_constant(const char* name, const char* value)
{
    if (!require_status(STATUS_NO_KB, true)) {
        main_catalogue.report(msg::XML_BDC_already_loaded);
        return;
    }
    current_study()->define_precomp_cst(name, value, PRECOMP_SYMBOLIC);
}

void report_restart_needed()
{
    // A failed load keeps its partial knowledge base: only a new process loads another.
    const uint32_t status = status_text(nullptr);
    if (status == STATUS_KB_FATAL || status == STATUS_KB_LOADED)
        main_catalogue.report(msg::XML_BDC_restart_needed);
}

bool load_knowledge_base(const char* companion, const char* file, const char* root_type)
{
    const FILE_NAME_PARTS parts = split_file_name(file);
    if (!has_tk_extension(file, parts))
        return false;
    if (!require_status(STATUS_NO_KB, true)) {
        main_catalogue.report(msg::XML_BDC_already_loaded);
        report_restart_needed();
        return false;
    }
    TLM0_MODEL& study = *current_study();
    study.kb_name = study.names.intern(parts.base.c_str());
    study.set_root_type(root_type);
    XML_Z1MODEL_PARSER companion_reader(&main_catalogue, &study);

    bool ok = read_knowledge_base(study, companion_reader, companion, file, parts);
    if (!ok) {
        main_catalogue.report(msg::XML_BDC_loading_error, file);
    } else if (!verify_knowledge_base(study)) {
        main_catalogue.report(msg::XML_BDC_verification_error);
        ok = false;
    }
    main_catalogue.pop_context_to(0);
    if (!ok)
        return false;
    if (main_catalogue.answer_node != nullptr)
        TLM1_MODEL::write_language_attribute(main_catalogue.answer_node);
    else
        main_catalogue.report(msg::XML_BDC_loaded_verified, file);
    return true;
}

bool load_study(const char* file)
{
    if (study_was_loaded) {
        main_catalogue.report(msg::XML_BDF_already_loaded);
        return false;
    }
    if (!require_knowledge_base())
        return false;
    const FILE_NAME_PARTS parts = split_file_name(file);
    if (!has_tk_extension(file, parts))
        return false;
    TLM0_MODEL& study = *current_study();
    TLM0_PARSER parser(&study);
    // A study file that cannot be read is refused with the reason; one that
    // may not be written is refused as missing.
    if (!readable_file(&main_catalogue, file))
        return false;
    if (!file_is_read_write(file)) {
        main_catalogue.report(msg::XML_file_does_not_exist, file);
        return false;
    }

    bool ok = false;
    {
        const WORKING_FILE output(parts.base);
        std::vector<std::string> options;
        if (!output.fallback())
            options.emplace_back("-P");
        if (output.path()[0] == '\0') {
            main_catalogue.report(msg::RPG_error_in_create_file, "tmpgcc.txt", error_text(0));
        } else if (precompile_file(&main_catalogue, file, output.path(), options)) {
            ok = parser.scan_file(output.path());
            if (!ok) {
                study.compute_fatal_flag();
                main_catalogue.report(msg::XML_BDF_loading_error);
            }
        }
    }
    if (ok && !study.verify_study()) {
        study.compute_fatal_flag();
        main_catalogue.report(msg::XML_BDF_verification_error);
        ok = false;
    }
    study.reset();
    main_catalogue.pop_context_to(0);
    if (!ok)
        return false;
    main_catalogue.report(msg::XML_BDF_loaded_verified, file);
    study_was_loaded = true;
    return true;
}

bool study_loaded() { return study_was_loaded; }
