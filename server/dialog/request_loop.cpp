// The request loop: one requests document in, one answers document out.
//
// process_requests obtains the document (a named file, the working file of
// the file dialog, or the socket), dispatches each request element by its
// tag through the dispatch the handler was built with (the program's is the
// request table, server/requests/request_table.h), and
// collects into one ANSWER per request everything the handler and the
// message catalogues produce.  The answers document then goes to the
// socket, to standard output, or into the working file, which the file
// dialog renames into place.  The handlers read their arguments through
// read_secondary_tag, read_secondary_attribute and read_groups.
#include "server/dialog/chrono.h"
#include "server/dialog/dialog_system.h"
#include "server/dialog/message_handler.h"
#include "support/messages/message_catalogue.h"
#include "support/net/sockinet.h"
#include "support/system/stop_signal.h"
#include "support/system/sysutil.h"
#include "support/system/temporary_output.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

void set_answer_element(XML_NODE* element)
{
    main_catalogue.answer_node = element;
    level0_catalogue.answer_node = element;
}

bool write_document_in_place(const std::string& path, bool append, const XML_NODE& document)
{
    TEMPORARY_OUTPUT output(path.c_str());
    std::ostream& out = output.stream();
    if (append) {
        std::ifstream before(path, std::ios::binary);
        if (before && before.peek() != std::ifstream::traits_type::eof())
            out << before.rdbuf();
    }
    document.write_document(out, nullptr, nullptr);
    return output.commit();
}

// ---------------------------------------------------------------- arguments

namespace {

// The text of an item; an empty text gives "" when required, else null.
const char* item_text(const XML_ITEM& item, bool required)
{
    const char* text = item.value(false);
    if (text == nullptr || text[0] == '\0')
        return required ? "" : nullptr;
    return text;
}

} // namespace

const char* MESSAGE_HANDLER::read_secondary_tag(const char* name, bool required)
{
    if (current_request_ == nullptr)
        return nullptr;
    if (name == nullptr)
        return item_text(*current_request_, required);
    const XML_NODE* child = current_request_->find_child(name);
    if (child == nullptr) {
        if (required)
            main_catalogue.report(msg::XML_node_not_found, name);
        return nullptr;
    }
    print(false, msg::MH_READ_SECONDARY_TAG, name);
    return item_text(*child, required);
}

const char* MESSAGE_HANDLER::read_secondary_attribute(const char* name, bool required)
{
    const XML_ATTRIBUTE* attribute =
        current_request_ != nullptr ? current_request_->find_attribute(name) : nullptr;
    if (attribute == nullptr) {
        if (required)
            main_catalogue.report(msg::XML_attr_not_found, name);
        return nullptr;
    }
    return item_text(*attribute, required);
}

void MESSAGE_HANDLER::read_groups(BLOCTAB<ZSTRING>& groups)
{
    const XML_NODE* list =
        current_request_ != nullptr ? current_request_->find_child("LIST_GROUPS") : nullptr;
    if (list == nullptr)
        return;
    for (uint32_t i = 1; i <= list->nb_children(); ++i)
        if (list->child(i)->has_name("GROUP"))
            groups.add(ZSTRING(list->child(i)->value(true)));
}

bool MESSAGE_HANDLER::resolve_macro_file(ZSTRING& name)
{
    if (name.empty())
        return false;
    std::string candidate = name.text();
    if (candidate.find_first_of("/\\") == std::string::npos) {
        candidate = program_folder_ + candidate;
        char here[4096];
        if (getcwd(here, sizeof here) != nullptr && std::string(here) + "/" != program_folder_)
            name.assign(candidate.c_str());
    }
    // The extension is that of the file's own name, not of a folder above it.
    const size_t file_start = candidate.find_last_of("/\\") + 1; // 0 without a separator
    const size_t dot = candidate.rfind('.');
    const bool has_dot = dot != std::string::npos && dot >= file_start;
    if (!no_mmi_) {
        if (!has_dot)
            return false;
        const std::string extension = candidate.substr(dot + 1);
        return extension.size() != 1 && extension[0] != 'h' && extension[0] != 'H';
    }
    const std::string source = candidate.substr(0, has_dot ? dot : candidate.size()) + ".tk";
    if (!file_exists(source.c_str()))
        return false;
    name.assign(source.c_str());
    return true;
}

// ---------------------------------------------------------------- the loop

bool MESSAGE_HANDLER::name_pool_overflowed()
{
    if (!name_table.overflowed())
        return false;
    // The answer must still be able to say it: the report may use the reserve.
    name_table.use_reserve(true);
    main_catalogue.report(msg::XML_name_pool_full, name_table.pool_limit());
    name_table.use_reserve(false);
    name_table.clear_overflow();
    return true;
}

bool MESSAGE_HANDLER::read_document(XML_PARSER& parser, const char* file_name, bool* broken)
{
    const char* source = file_name;
    bool read = false;
    if (file_name != nullptr) {
        read = parser.load(file_name);
    } else if (socket_ != nullptr) {
        source = "socket";
        try {
            // The end of the stream before the first byte: the peer has gone.
            if (std::istream::traits_type::eq_int_type(socket_->rdbuf()->sgetc(),
                                                       std::istream::traits_type::eof())) {
                *broken = true;
                return false;
            }
            read = parser.parse_stream(*socket_, true);
        } catch (...) {
            *broken = true;
            return false;
        }
    } else {
        source = request_file_path_.c_str();
        read = parser.load(working_file_path_.c_str());
    }
    // A file that could not be opened has been reported with its reason.
    if (!read && parser.open_failed())
        return false;
    if (!read || parser.root() == nullptr) {
        main_catalogue.report(msg::XML_error_on_loading_file, source);
        return false;
    }
    if (!parser.root()->has_name("REQUESTS")) {
        main_catalogue.report(msg::XML_wrong_start_tag, parser.root()->name());
        return false;
    }
    return true;
}

void MESSAGE_HANDLER::remove_loaded_files()
{
    if (!delete_loaded_files_ || workbench_environment())
        return;
    for (std::string* path : {&loaded_knowledge_base_, &loaded_companion_})
        if (!path->empty() && dialog_system().remove(path->c_str()))
            path->clear();
}

bool MESSAGE_HANDLER::deliver_answers(const XML_NODE& answers)
{
    if (socket_ != nullptr)
        return write_to_socket(answers);
    if (answer_path_.empty()) {
        answers.write_document(std::cout, nullptr, nullptr);
        std::cout.flush();
    } else if (append_answers_) {
        if (!write_document_in_place(answer_path_, true, answers)) {
            print(false, msg::MH_FILE_NOT_OPENED, answer_path_.c_str());
            delivery_failed_ = true;
        }
    } else {
        std::ofstream out(working_file_path_, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!out) {
            print(false, msg::MH_FILE_NOT_OPENED, working_file_path_.c_str());
            delivery_failed_ = true;
        } else {
            answers.write_document(out, nullptr, nullptr);
            out.close();
            answer_ready_ = !out.fail();
            delivery_failed_ = delivery_failed_ || !answer_ready_;
        }
    }
    return false;
}

bool MESSAGE_HANDLER::process_requests(const char* file_name)
{
    bool stop = false;
    answer_ready_ = false;
    take_ = REQUEST_TAKE::named;
    semaphore_taken_ = false;
    if (file_name != nullptr || wait_request_file()) {
        // The texts of this document and of its answers live as long as both.
        DOCUMENT_TEXTS texts;
        XML_PARSER parser(&main_catalogue);
        parser.set_root_children_limit(max_requests_);
        XML_NODE answers("ANSWERS", nullptr);
        set_answer_element(answers.add_child("ANSWER"));
        if (socket_ != nullptr) {
            socket_->rdbuf()->create_buffers(sockbuf::both_sides);
            socket_->clear();
        }
        bool broken = false;
        const bool read = read_document(parser, file_name, &broken);
        const bool overflowed = read && name_pool_overflowed();
        if ((!read && !broken) || overflowed)
            ++failed_requests_;
        if (read && !overflowed) {
            XML_NODE* root = parser.root();
            if (debug_level_ >= 9) {
                root->write_document(std::cout, nullptr, nullptr);
                std::cout.flush();
            }
            answers.remove_child(1);
            set_answer_element(nullptr);
            print(false, msg::MH_BEGIN_REQUEST_FILE);
            CHRONO document;
            document.clear();
            document.start();
            if (debug_level_ > 0)
                answers.add_child_int("PID", static_cast<int32_t>(getpid()));
            for (uint32_t i = 1; i <= root->nb_children(); ++i) {
                current_request_ = root->child(i);
                const std::string tag = current_request_->name();
                print(false, msg::MH_BEGIN_REQUEST, tag.c_str());
                if (tag.empty() || tag == "CMT")
                    continue;
                CHRONO timer;
                timer.clear();
                timer.start();
                set_answer_element(answers.add_child("ANSWER"));
                const uint32_t errors_before = main_catalogue.error_count + level0_catalogue.error_count;
                if (const XML_ATTRIBUTE* a = current_request_->find_attribute("TEMPO"))
                    set_tempo(a->value(true));
                else if (const XML_ATTRIBUTE* b = current_request_->find_attribute("DEBUG"))
                    set_debug(b->value(true));
                else if (const XML_ATTRIBUTE* c = current_request_->find_attribute("MESSAGE"))
                    set_message_level(c->value(true)[0]);
                REQUEST_OUTCOME outcome = dispatch_(*this, tag.c_str());
                if (outcome == REQUEST_OUTCOME::unknown)
                    main_catalogue.report(msg::XML_wrong_start_tag, tag.c_str());
                else if (outcome == REQUEST_OUTCOME::failed)
                    main_catalogue.report(msg::XML_request_error, tag.c_str());
                // A request failed when it reported an error (its settings
                // attributes included), whatever its handler answered.
                if (main_catalogue.error_count + level0_catalogue.error_count != errors_before)
                    ++failed_requests_;
                // Texts refused for the name pool: the rest of the document is not served.
                if (outcome != REQUEST_OUTCOME::stop && name_pool_overflowed())
                    outcome = REQUEST_OUTCOME::unknown;
                timer.stop();
                print(false, msg::MH_END_REQUEST, tag.c_str(), timer.text());
                set_answer_element(nullptr);
                if (outcome == REQUEST_OUTCOME::stop)
                    stop = true;
                if (outcome == REQUEST_OUTCOME::stop || outcome == REQUEST_OUTCOME::unknown)
                    break;
            }
            current_request_ = nullptr;
            document.stop();
            print(false, msg::MH_END_REQUEST_FILE, document.text());
        }
        set_answer_element(nullptr);
        name_table.clear_overflow();
        if (broken)
            return true;
        remove_loaded_files();
        if (deliver_answers(answers))
            stop = true;
        if (debug_level_ >= 5) {
            const std::string copy = "result" + std::to_string(result_copies_++) + ".xml";
            if (!write_document_in_place(copy, false, answers))
                print(false, msg::MH_FILE_NOT_OPENED, copy.c_str());
            if (debug_level_ >= 9) {
                answers.write_document(std::cout, nullptr, nullptr);
                std::cout.flush();
            }
        }
    }
    if (debug_level_ >= 10) {
        std::cout << "\nTaper RC pour continuer" << std::flush;
        std::getchar();
    }
    finish_answer();
    // A stop signal ends the dialogue once this document is answered.
    return stop || stop_signal() != 0;
}
