// MESSAGE_HANDLER: the one object of the processing server that carries the
// dialogue with the workbench.
//
// It holds the settings (polling period, debug level, message level,
// language), the paths of the dialogue files, the socket stream, the trace
// file process.log with its time-stamped lines and the last loaded
// knowledge-base files.  Its operations are spread over the modules of
// server/dialog/: the trace, the settings and the parameter file
// (message_handler.cpp), the file dialog (file_dialog.cpp), the socket dialog
// (socket_dialog.cpp) and the request loop (request_loop.cpp).  The loop
// serves each request through the dispatch the handler was built with
// (request_dispatch.h); the handlers read the request's arguments through
// the argument readers below.
//
// Paths are whole strings: none is cut to a fixed length.
#pragma once

#include "server/dialog/request_dispatch.h"
#include "support/messages/message_name.h"
#include "support/messages/message_row.h"
#include "support/text/zstring.h"
#include "utils/bloctab.h"

#include <cstdint>
#include <fstream>
#include <string>

class XML_NODE;
class XML_PARSER;
class iosockinet;

// The display texts of the trace (keys MH_...), entered into the keyword
// catalogue by the constructor.
extern const DISPLAY_ROW message_handler_texts[];

class MESSAGE_HANDLER {
public:
    // Enters the request messages and the keyword tables (add_request_messages)
    // and the display texts; sets the main catalogue's marks.  The request
    // loop serves each request through dispatch.
    explicit MESSAGE_HANDLER(REQUEST_DISPATCH dispatch);
    // Closes the trace file and the socket.
    virtual ~MESSAGE_HANDLER();
    MESSAGE_HANDLER(const MESSAGE_HANDLER&) = delete;
    MESSAGE_HANDLER& operator=(const MESSAGE_HANDLER&) = delete;

    // ------------------------------------------------ trace and settings

    // Writes the display text of a key (the key text itself when it is no
    // known key) formatted with the arguments, as one line of the trace
    // after the time of day, and on standard output when console is set or
    // the debug level is 9 or more.  A text whose second character is a tab
    // is not written.  A null key only opens the trace file, truncated, when
    // it is not open yet.  The key is a literal of the caller, never a text
    // from outside.
    void print(bool console, MESSAGE_NAME key, ...);

    // Reads the XML parameter file (null: none) and sets up the dialogue
    // paths; false when the file cannot be read or has no INIT_PARAMETERS.
    bool read_parameters(const char* file_name);
    // The limits of INIT_PARAMETERS, each a decimal number, 0 for none:
    // MAX_REQUESTS (requests in one document), PRECOMPILER_TIME_LIMIT
    // (seconds) and PRECOMPILER_OUTPUT_LIMIT (bytes of preprocessed text).
    void read_limits(const XML_NODE& parameters);
    // The trace file becomes "process.log" in the directory (absolute); with
    // none, "process.log" here unless a trace path is set.  False when the
    // absolute path cannot be made.
    bool set_log_dir(const char* directory);
    // Each reports its outcome through the main catalogue (into the current
    // answer during a request); the first three return true.
    bool set_language(const char* text);
    bool set_tempo(const char* text);
    bool set_debug(const char* text);
    bool set_message_level(char level);

    void set_delete_loaded_files(bool on) { delete_loaded_files_ = on; }
    void set_append_answers(bool on) { append_answers_ = on; }
    void set_no_mmi(bool on) { no_mmi_ = on; }
    void set_program_folder(const char* folder) { program_folder_ = folder != nullptr ? folder : ""; }
    void set_answer_path(const char* path) { answer_path_ = path != nullptr ? path : ""; }
    // The most requests one document may hold (a document with more is
    // refused whole); 0 sets no limit.
    static constexpr uint32_t DEFAULT_MAX_REQUESTS = 100000;
    void set_max_requests(uint32_t limit) { max_requests_ = limit; }
    uint32_t max_requests() const { return max_requests_; }
    // Records the files of the last knowledge-base load ("" for none).
    void set_loaded_files(const char* knowledge_base, const char* companion);

    iosockinet* socket() const { return socket_; }
    int32_t tempo() const { return tempo_; }
    int32_t debug_level() const { return debug_level_; }
    XML_NODE* current_request() const { return current_request_; }
    const std::string& answer_path() const { return answer_path_; }
    const std::string& trace_path() const { return trace_path_; }
    const std::string& request_file_path() const { return request_file_path_; }
    const std::string& root_type_name() const { return root_type_name_; }
    bool no_mmi() const { return no_mmi_; }
    bool delete_loaded_files() const { return delete_loaded_files_; }
    // True once an answers document could not be delivered as the answer file.
    bool delivery_failed() const { return delivery_failed_; }
    const std::string& loaded_knowledge_base() const { return loaded_knowledge_base_; }
    const std::string& loaded_companion() const { return loaded_companion_; }

    // ------------------------------------------------ file dialog

    // Waits for request.xml and turns it into the working file; true when the
    // working file is ready (at once with a socket).
    bool wait_request_file();
    // End of a document: removes the dialogue files of this document (a
    // request.xml that arrived after the taking stays; after a named file,
    // request.xml and sem_in.txt both go) and delivers the working file as
    // the answer file when this document's answers were written into it
    // completely (otherwise removes it).  Nothing with a socket or with
    // answers on standard output.
    void finish_answer();

    // ------------------------------------------------ socket dialog

    // Connects the socket stream to this machine at the port (decimal text)
    // and sets the buffer size (decimal text, or null); false, after
    // XML_init_socket_error, when it cannot, or after XML_socket_peer_refused
    // when the listener there is not of this process's user (or its owner
    // cannot be found): the file dialog stays.
    bool init_socket(const char* port, const char* buffer_size);

    // ------------------------------------------------ request loop

    // Processes one requests document: the named file, else the next document
    // of the dialogue (working file or socket), and delivers its answers
    // document.  True when the server must stop (STOP_PROCESS, or a broken
    // socket stream).
    bool process_requests(const char* file_name);
    // The number of requests that reported an error, and of documents that
    // could not be read, since the handler was built.
    uint32_t failed_requests() const { return failed_requests_; }

    // The text of the first child of the current request with that tag (null
    // name: of the request itself); an empty text gives "" when required,
    // else null.  Absent: null, after XML_node_not_found when required.
    const char* read_secondary_tag(const char* name, bool required);
    // The same for an attribute of the current request (XML_attr_not_found).
    const char* read_secondary_attribute(const char* name, bool required);
    // Appends the texts of the GROUP children of the request's LIST_GROUPS.
    void read_groups(BLOCTAB<ZSTRING>& groups);
    // Resolves the macro file of a treatment: true when it is a knowledge-base
    // source to include; may replace the name by its full path.
    bool resolve_macro_file(ZSTRING& name);

    // Removes the working file of the file dialog when it is there.
    void remove_working_file() { remove_dialogue_file(working_file_path_); }

private:
    // Writes one answers document where the dialogue sends it; true when the
    // socket stream broke.
    bool deliver_answers(const XML_NODE& answers);
    // Writes it compact and ends the message; true when the stream broke.
    bool write_to_socket(const XML_NODE& answers);
    // Reads and drops the rest of the incoming message, writes the NUL and
    // sends; false when the stream broke.
    bool end_socket_message();
    // True when the loopback listener of the port belongs to this process's
    // user; otherwise reports XML_socket_peer_refused.
    bool peer_is_own(int32_t port);
    void remove_loaded_files();
    // After a text was refused for the limit of the name pool: reports
    // XML_name_pool_full into the current answer and gives true.
    bool name_pool_overflowed();
    void remove_dialogue_file(const std::string& path);
    // Renames the working file to the answer file, with the bounded retries
    // of the file dialog; false after tracing why it could not.
    bool deliver_working_file(const char* working, const char* answer);
    // Reads the document and checks its root; false after reporting why, or
    // with *broken set when the socket connection has gone.
    bool read_document(XML_PARSER& parser, const char* file_name, bool* broken);

    REQUEST_DISPATCH dispatch_;
    XML_NODE* current_request_ = nullptr;
    iosockinet* socket_ = nullptr;
    int32_t tempo_ = 100;
    int32_t debug_level_ = 0;
    bool delete_loaded_files_ = false;
    bool append_answers_ = false;
    bool no_mmi_ = false;
    // Set when the working file holds this document's whole answers document.
    bool answer_ready_ = false;
    // Set once an answer file could not be delivered.
    bool delivery_failed_ = false;
    uint32_t result_copies_ = 0;
    uint32_t failed_requests_ = 0;
    // How the current document came: a named file, or request.xml taken by
    // the rename (or not, after the retries); whether sem_in.txt stood there
    // as it was taken.
    enum class REQUEST_TAKE { named, taken, not_taken };
    REQUEST_TAKE take_ = REQUEST_TAKE::named;
    bool semaphore_taken_ = false;
    uint32_t max_requests_ = DEFAULT_MAX_REQUESTS;
    std::string program_folder_;
    std::string input_semaphore_path_;
    std::string request_file_path_;
    std::string output_semaphore_path_;
    std::string answer_path_;
    std::string working_file_path_;
    std::string trace_path_;
    std::ofstream trace_;
    std::string root_type_name_ = "TALMEK";
    std::string loaded_knowledge_base_;
    std::string loaded_companion_;
};

// Makes the node (or none) the message sink of the main and the level-0
// message catalogues: the answer element of the current request.
void set_answer_element(XML_NODE* element);

// Writes an XML document (declaration and tree, indented) under a temporary
// name beside the path and renames it into place, so that a reader never sees
// it incomplete; with append the file's present content comes first.  False when it could not be written or
// renamed.
bool write_document_in_place(const std::string& path, bool append, const XML_NODE& document);
