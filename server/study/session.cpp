// The session: the current study, its status and guards, and the temporary
// files of the simulation modes.
#include "server/study/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>

#include "level1/study/tlm0_model.h"
#include "level1/text/display_text.h"
#include "level1/text/token_text.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// Owns the study; current_study hands out a borrowed pointer that the next new_session
// invalidates.
std::unique_ptr<TLM0_MODEL> study;
// An id in the study's own name table, meaningless in another one, so it is replaced together with
// the study; 0 means none.
uint32_t origin = 0;

// The two words of a status: the mode word and the knowledge-base word.
struct STATUS_WORDS {
    const char* mode;
    const char* knowledge_base;
};

// The row number is the status value, so the order must follow TLM0_MODEL::status and a new status
// needs its row here.
const STATUS_WORDS status_words[] = {
    {nullptr, nullptr},            // 0: no study
    {"NO_MODE", "BDC_FATAL"},      // 1
    {"NO_MODE", "BDC_NOT_LOADED"}, // 2
    {"NO_MODE", "BDC_LOADED"},     // 3
    {"NO_MODE", "BDF_FATAL"},      // 4
    {"NO_MODE", "BDC_VERIFIED"},   // 5
    {"EVAL", "BDC_VERIFIED"},      // 6
    {"SIMU", "BDC_VERIFIED"},      // 7
};

// The mode statuses: a refusal that involves one of them is a mode error.
constexpr uint32_t LAST_STATUS_WITHOUT_MODE = STATUS_KB_VERIFIED;

// A regular file that its mode bits let us read and write (the tests run as
// root, for whom access() would grant everything).
bool removable_temporary(const char* path)
{
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Both the owner's mode bits and access must agree. For root, a file of mode 0444 passes
    // access but lacks the owner's write bit, so it is refused.
    return (info.st_mode & S_IRUSR) != 0 && (info.st_mode & S_IWUSR) != 0 && access(path, R_OK | W_OK) == 0;
}

} // namespace

TLM0_MODEL* current_study() { return study.get(); }

uint32_t origin_name() { return origin; }

bool new_session()
{
    // The old study is destroyed before the new one is built, so a failed allocation leaves no
    // study and origin 0, not the previous session.
    study.reset();
    origin = 0;
    study.reset(new (std::nothrow) TLM0_MODEL(false));
    if (study)
        origin = study->names.intern(display_word(msg::INST_API_defined_element));
    return study != nullptr;
}

bool new_session(const TLM1_MODEL& knowledge_base)
{
    // The old study goes first here too, so the knowledge base passed in must not be part of the
    // current study: it is read only after this reset.
    study.reset();
    origin = 0;
    study.reset(new (std::nothrow) TLM0_MODEL(knowledge_base));
    if (study)
        origin = study->names.intern(display_word(msg::INST_API_defined_element));
    return study != nullptr;
}

void remove_temporary_files()
{
    for (const char* path : {"tmptlm0.rir", "tmptlm0.tk"})
        if (removable_temporary(path))
            std::remove(path);
    // This resets the model's content through its own method, not the owning pointer, so
    // current_study stays non-null.
    if (study)
        study->reset();
}

uint32_t status_text(char* buffer)
{
    if (!study) {
        if (buffer != nullptr)
            format_to_buffer(buffer, STATUS_TEXT_SIZE, "%s", "\n\t\t\tNo model created");
        return STATUS_NO_STUDY;
    }
    const uint32_t status = study->status();
    if (buffer != nullptr)
        format_to_buffer(buffer, STATUS_TEXT_SIZE, "\n\t\t\t Mode Status : %s, \n\t\t\t BDC status : %s",
                         status_words[status].mode, status_words[status].knowledge_base);
    return status;
}

bool require_status(uint32_t required, bool exact)
{
    const uint32_t status = status_text(nullptr);
    // With status 5 and 3 required, the minimum test passes but the exact one refuses.
    if (exact ? status == required : status >= required)
        return true;
    char text[STATUS_TEXT_SIZE];
    status_text(text);
    // Either side can make it a mode error: status 6 where exactly 3 is required, or status 3
    // where 6 is. Status 2 with 3 required is a plain status error.
    const bool mode_error = status > LAST_STATUS_WITHOUT_MODE || required > LAST_STATUS_WITHOUT_MODE;
    char message[STATUS_TEXT_SIZE];
    format_to_buffer(message, sizeof message, "%s%s",
                     mode_error ? " STATUS MODE ERROR : " : " STATUS ERROR : ", text);
    main_catalogue.report(msg::XML_free_error, message);
    return false;
}

void report_status()
{
    char text[STATUS_TEXT_SIZE];
    status_text(text);
    if (main_catalogue.answer_node != nullptr)
        main_catalogue.answer_node->add_child("STATUS")->add_child("LABEL", text);
    else
        main_catalogue.report_plain(msg::XML_free_message, text);
}

bool require_knowledge_base()
{
    // A minimum test, so the later statuses pass as well, including 4 and the modes 6 and 7.
    if (status_text(nullptr) >= STATUS_KB_LOADED)
        return true;
    main_catalogue.report(msg::XML_no_bdc_loaded);
    return false;
}

void verify_name(const char* text)
{
    SYMBOL_TAB scratch;
    // The count taken before the check shows whether the check reported an error itself; the
    // general message is added only when it did not, so a refused text gets an error without a
    // redundant second one.
    const uint32_t errors = main_catalogue.error_count;
    if (check_tlm_name(text, &scratch) != 0)
        main_catalogue.report(msg::XML_verif_ok);
    else if (main_catalogue.error_count == errors)
        main_catalogue.report(msg::SCAN_not_a_tlm_name, text != nullptr ? text : "");
}
