// MESSAGE_HANDLER: construction, the trace, the settings operations and the
// parameter file (see message_handler.h).
//
// The trace texts are display records of the keyword catalogue, so they are
// shown in the language of the last knowledge base read (French before any),
// not in the language of the answers' messages.
#include "server/dialog/message_handler.h"

#include "server/dialog/chrono.h"
#include "server/dialog/dialog_system.h"
#include "support/messages/message_catalogue.h"
#include "support/net/sockinet.h"
#include "support/runner/precompiler_limits.h"
#include "support/startup/request_messages.h"
#include "support/text/console_text.h"
#include "support/xml/xml_node.h"
#include "support/xmlreader/xml_reader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>

// Holds the trace texts and the code that configures MESSAGE_HANDLER before it serves requests.
// The constructor enters the texts into keyword_catalogue, where print() finds them by key before
// it writes to the trace file, the console or both. The setters change one setting at a time and
// report the outcome through main_catalogue instead of the trace. read_parameters() drives them
// from an XML file, or from defaults without one, then fixes the dialogue paths. Its order
// matters: the given request and log folders are made absolute before it changes the current
// directory to the result folder.
const DISPLAY_ROW message_handler_texts[] = {
    {"MH_FILE_NOT_DELETED", "Impossible de supprimer le fichier \"%s\"", "The file \"%s\" can't be deleted."},
    {"MH_FILE_NOT_OPENED", "Impossible d'ouvrir le fichier \"%s\"", "The file \"%s\" can't be opened."},
    {"MH_FILE_NOT_MOVED", "Impossible de renommer le fichier \"%s\" vers \"%s\"",
     "the file \"%s\" can't be renamed to the file \"%s\"."},
    {"MH_ANSWER_NOT_DELIVERED", "Reponse \"%s\" non livree : %s", "The answer \"%s\" is not delivered: %s"},
    {"MH_FILE_DELETED", "Fichier \"%s\" supprime avec succes", "File \"%s\" successfully deleted"},
    {"MH_REQUEST_FILE_NOT_REACHABLE", "Fichier de requetes renomme \"%s\" inaccessible",
     "Renamed requests file \"%s\" is not accessible"},
    {"MH_REQUEST_FILE_MOVED", "Fichier de requetes detecte et renomme apres %d periodes d'attente",
     "Requests file detected and renamed after %d waiting periods"},
    {"MH_REQUEST_FILE_DETECTED", "Fichier de requetes detecte", "Requests file detected"},
    {"MH_BEGIN_REQUEST_FILE", "Traitement d'un nouveau fichier de requetes",
     "Processing of a new requests file"},
    {"MH_END_REQUEST_FILE", "Fin du fichier de requetes, temps Cpu : %s",
     "End of the requests file, Cpu time : %s"},
    {"MH_BEGIN_REQUEST", "\tDebut de la requete : %s", "\tBeginning of the request %s"},
    {"MH_END_REQUEST", "\tFin de la requete %s, temps Cpu : %s", "\tEnd of the request %s, Cpu time : %s"},
    {"MH_READ_SECONDARY_TAG", "\t\tLecture du tag secondaire : %s", "\t\tReading of the secondary tag : %s"},
    {"MH_NEW_SESSION", "Nouvelle session avec le serveur de traitement version : %s",
     "New session with TALMEK process version : %s"},
    {"MH_LOAD_BDC_FILE", "Chargement de la BdC : %s", "Loading of KB : %s"},
    {"MH_READ_REQUEST_FILE", "Lecture du fichier de requetes : %s", "Reading requests file : %s"},
    {"MH_STOP_SIGNAL", "Signal %d recu : fin du process", "Signal %d received : end of the process"},
    {"MH_NAME_WITH_NUL", "Le nom de fichier \"%s\" contient un octet nul : fichier ignore",
     "The file name \"%s\" holds a NUL byte: file skipped"},
    {"MH_PARAMETER_ERROR", "Erreur sur le %deme parametre : %s.",
     "Error while reading the %dth parameter : %s"},
    {"MH_MIX_BATCH_INTERACTIV", "Le parametre -w est incompatible avec une utilisation interactive.",
     "-w parameter can not be used in interactiv mode"},
    {"MH_INIT_SOCKET", "Socket initialisée sur le port %d.", "Socket binded on port %d."},
    {"MH_SYNTAX",
     "Serveur de traitement TALMEK, version %s\n"
     "Syntaxe : %s [options] [fichier BdC]\n"
     "Sans fichier BdC ni fichier de requetes, le serveur attend aussitot des documents de\n"
     "requetes (fichier request.xml, ou socket) et les traite jusqu'a la requete STOP_PROCESS ;\n"
     "sinon il s'arrete apres le traitement.\n"
     "Options du mode interactif :\n"
     "  -sp port       dialogue par socket avec la machine locale sur ce port\n"
     "  -sb taille     taille des tampons de la socket en octets (2048 par defaut)\n"
     "Options communes :\n"
     "  -lang langue   langue des messages : francais, french, anglais, english\n"
     "  -config fich   fichier XML de parametres\n"
     "  -debug n       niveau de debogage : 0 aucun, 1 numero du process dans les reponses,\n"
     "                 5 copie numerotee de chaque reponse, 9 documents et trace a l'ecran,\n"
     "                 10 pause apres chaque document\n"
     "  -p dossier     trace process.log dans ce dossier, qui devient aussi le PATH\n"
     "  -rir           pas d'atelier (comme sans la variable MMI_Simu)\n"
     "  -k, -K         garder (-k) ou supprimer (-K) les fichiers de BdC charges\n"
     "  -cpu           temps ecoule, a la fin\n"
     "  -wait          attendre la touche Entree, a la fin\n"
     "Options du mode batch :\n"
     "  fichier BdC    base de connaissances a charger et verifier\n"
     "  -D NOM=VALEUR  constante du preprocesseur pour la BdC (option repetable)\n"
     "  -bdf fich      etude a charger apres la BdC\n"
     "  -testxml fich  fichier de requetes a traiter\n"
     "  -testsxml fich fichier texte listant des fichiers de requetes, un par ligne\n"
     "  -answer chemin fichier des reponses au lieu de result.xml (_ : sortie standard)\n"
     "  -w lettres     impression de la BdC : h hierarchie des classes, i texte avec les\n"
     "                 references heritees, f texte, s squelette XML, x XML (en majuscule :\n"
     "                 dans le fichier donne ensuite) ; eN niveau des messages (0 tous,\n"
     "                 1 informations, 2 avertissements, 3 erreurs)\n"
     "  -WiN, -WIN     texte de niveau 0 de l'etude (IN : dans le fichier donne ensuite) ;\n"
     "                 N : 1 constantes resolues, 2 attributs resolus, 4 regles instanciees,\n"
     "                 8 mode evaluation (somme des valeurs)\n"
     "  -help          cette aide\n"
     "Code de sortie : 0 succes, 1 echec d'un chargement, d'une requete ou d'un traitement,\n"
     "2 ligne de commande inutilisable.",
     "TALMEK processing server, version %s\n"
     "Syntax : %s [options] [KB file]\n"
     "Without a KB file and without a requests file, the server waits at once for requests\n"
     "documents (file request.xml, or socket) and processes them until a STOP_PROCESS request;\n"
     "otherwise it stops after processing.\n"
     "Options of the interactive mode :\n"
     "  -sp port       socket dialogue with the local host on that port\n"
     "  -sb size       size of the socket buffers in bytes (default 2048)\n"
     "Common options :\n"
     "  -lang language language of the messages : francais, french, anglais, english\n"
     "  -config file   XML parameter file\n"
     "  -debug n       debug level : 0 none, 1 process number in the answers,\n"
     "                 5 numbered copy of each answer, 9 documents and trace on the screen,\n"
     "                 10 pause after each document\n"
     "  -p folder      trace process.log in that folder, which also becomes the PATH\n"
     "  -rir           no workbench (as without the variable MMI_Simu)\n"
     "  -k, -K         keep (-k) or remove (-K) the loaded KB files\n"
     "  -cpu           time elapsed, at the end\n"
     "  -wait          wait for the Enter key, at the end\n"
     "Options of the batch mode :\n"
     "  KB file        knowledge base to load and verify\n"
     "  -D NAME=VALUE  preprocessor constant for the KB (may be repeated)\n"
     "  -bdf file      study to load after the KB\n"
     "  -testxml file  requests file to process\n"
     "  -testsxml file text file listing requests files, one per line\n"
     "  -answer path   answers file in place of result.xml (_ : standard output)\n"
     "  -w letters     printing of the KB : h class hierarchy, i text with the inherited\n"
     "                 references, f text, s XML skeleton, x XML (in upper case : into the\n"
     "                 file given next) ; eN message level (0 all, 1 information,\n"
     "                 2 warnings, 3 errors)\n"
     "  -WiN, -WIN     level-0 text of the study (IN : into the file given next) ;\n"
     "                 N : 1 constants resolved, 2 attributes resolved, 4 rules instantiated,\n"
     "                 8 evaluation mode (sum of the values)\n"
     "  -help          this help\n"
     "Exit code : 0 success, 1 a load, a request or a treatment failed,\n"
     "2 command line that cannot be used."},
    {nullptr, nullptr, nullptr},
};

namespace {

// Formats longer than this are refused by print.
constexpr size_t longest_format = 3000;
// Size of the buffer in which print() builds one line, newline and terminator included.
constexpr size_t line_size = 4096;

// The decimal value of a text, clamped to the 32-bit range (no undefined
// overflow, as a plain conversion would have).
int32_t decimal_value(const char* text)
{
    errno = 0;
    // Reading stops at the first character that is not a digit, so "12ms" gives 12 and a text
    // without a number gives 0; callers can't tell the latter from a real zero. "3000000000" comes
    // out as 2147483647.
    const long v = std::strtol(text, nullptr, 10);
    if (v > INT32_MAX)
        return INT32_MAX;
    if (v < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

void report(MESSAGE_NAME key) { main_catalogue.report(key); }

// The path made absolute against the current directory; "" when that cannot
// be read.
std::string absolute_path(const std::string& path)
{
    // The error_code overload reports a failure instead of throwing. The normalisation works on
    // the text alone, so the file need not exist: "/srv/a/../request.xml" becomes
    // "/srv/request.xml".
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return ec ? std::string() : full.lexically_normal().string();
}

std::string joined(const char* directory, const char* name)
{
    // The separator is added only where it is missing, so "/srv/in" and "/srv/in/" both give
    // "/srv/in/request.xml". An empty directory gives the bare name, not a path at the root.
    std::string path = directory;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + name;
}

} // namespace

MESSAGE_HANDLER::MESSAGE_HANDLER(REQUEST_DISPATCH dispatch) : dispatch_(dispatch)
{
    // The catalogues changed from here on are shared objects, not members: the marks set below
    // apply to whoever uses main_catalogue, not just to this handler.
    add_request_messages();
    main_catalogue.set_warning_mark("\t");
    main_catalogue.set_info_mark("\t");
    main_catalogue.set_indent_mark(" ");
    // Must precede the first print() of these keys, since print() takes its texts from this
    // catalogue.
    keyword_catalogue.add_texts(message_handler_texts);
}

MESSAGE_HANDLER::~MESSAGE_HANDLER()
{
    if (trace_.is_open())
        trace_.close();
    // The handler owns the socket. It is deleted before the socket layer is cleaned up, because
    // closing it still needs that layer; without a socket, neither step runs.
    if (socket_ != nullptr) {
        delete socket_;
        socket_ = nullptr;
        sockbuf::cleanup_sockets();
    }
}

void MESSAGE_HANDLER::set_loaded_files(const char* knowledge_base, const char* companion)
{
    // A null name is stored as an empty text, so later users of the two members meet no null
    // pointer.
    loaded_knowledge_base_ = knowledge_base != nullptr ? knowledge_base : "";
    loaded_companion_ = companion != nullptr ? companion : "";
}

// ---------------------------------------------------------------- trace

void MESSAGE_HANDLER::print(bool console, MESSAGE_NAME key, ...)
{
    // The trace file is opened by the first call after a path has been set, not by set_log_dir()
    // itself. If opening fails, the next call tries again.
    if (!trace_.is_open() && !trace_path_.empty()) {
        // Drops the error state that an earlier failed open may have left in the stream.
        trace_.clear();
        // A message opens the file in append mode and keeps the lines already there, while a null
        // key opens it empty to begin a new trace. A null key has no such effect on a trace that
        // is already open.
        trace_.open(trace_path_,
                    key != nullptr ? std::ios::out | std::ios::app : std::ios::out | std::ios::trunc);
    }
    // A call with a null key ends here: it serves only to open the file.
    if (key == nullptr)
        return;
    const char* format = key;
    // A key that is not registered has symbol 0 and is then used as the format itself, so its text
    // must suit the arguments passed.
    const uint32_t symbol = message_keys().find(key);
    if (symbol != 0)
        format = keyword_catalogue.text(MESSAGE_KEY::from_symbol(symbol));
    const bool to_console = console || debug_level_ >= 9;
    // Tests the format before its arguments are filled in: 2999 characters pass, 3000 are refused.
    // The notice then replaces the message in the same places where the message would have gone.
    if (std::strlen(format) >= longest_format) {
        if (!trace_path_.empty() && trace_.is_open())
            trace_ << registered_text("ATTENTION ! message trop long non imprimé\n") << std::flush;
        if (to_console)
            std::cout << "ATTENTION ! message trop long non imprime\n" << std::flush;
        return;
    }
    // Drops formats whose second character is a tab. MH_READ_SECONDARY_TAG starts with two tabs
    // and is not printed, while MH_BEGIN_REQUEST has one tab before its first letter and passes.
    // The test of the first character keeps an empty format from being read past its end.
    if (format[0] != '\0' && format[1] == '\t')
        return;
    char line[line_size];
    va_list args;
    va_start(args, key);
    // The formatter is offered 4095 of the 4096 bytes, which keeps one free for the newline that
    // strcat adds.
    format_to_buffer_v(line, sizeof line - 1, format, args);
    va_end(args);
    std::strcat(line, "\n");
    if (!trace_path_.empty() && trace_.is_open()) {
        // This is local wall-clock time, unlike the process time measured by CHRONO, so the two
        // can't be compared directly.
        const std::time_t now = std::time(nullptr);
        std::tm parts{};
        localtime_r(&now, &parts);
        char clock[16];
        std::strftime(clock, sizeof clock, "%H:%M:%S", &parts);
        // The flush after each line keeps the trace up to date on disk even if the process ends
        // abruptly afterwards.
        trace_ << clock << '\t' << line << std::flush;
    }
    // The console line carries no time and goes through console_text(), whereas the trace file
    // receives the line as formatted.
    if (to_console)
        std::cout << console_text(line) << std::flush;
}

// A null or empty directory keeps the path already chosen and falls back to the default only when
// there is none.
bool MESSAGE_HANDLER::set_log_dir(const char* directory)
{
    if (directory != nullptr && directory[0] != '\0') {
        // Made absolute so that a later change of the current directory, as in read_parameters(),
        // does not move the trace.
        const std::string path = absolute_path(joined(directory, "process.log"));
        // Leaves before the path or the open stream is touched, so the trace in use goes on.
        if (path.empty())
            return false;
        trace_path_ = path;
    } else if (trace_path_.empty()) {
        // This name stays relative and is resolved when print() opens the file. After
        // read_parameters() that means the result folder, if the change to it succeeded.
        trace_path_ = "process.log";
    }
    // Closing makes the next print() open the path now set; even when the path is unchanged, a
    // message reopens it in append mode and loses nothing.
    if (trace_.is_open())
        trace_.close();
    return true;
}

// ---------------------------------------------------------------- settings

bool MESSAGE_HANDLER::set_language(const char* text)
{
    // Only the first letter decides, in lower case: "francais" and "french" choose French,
    // "anglais" and "english" choose English. "French" with a capital is reported as an error and
    // leaves the language as it was. The result is true in each case, so a caller learns of a bad
    // language only from the report.
    if (text == nullptr || text[0] == '\0') {
        main_catalogue.set_language(LANGUAGE_UNSET);
        report(msg::XML_info_lang_reinit);
    } else if (text[0] == 'f' || text[0] == 'a' || text[0] == 'e') {
        // The language changes before the report, so the confirmation is made with the new one in
        // force.
        main_catalogue.set_language(text[0] == 'f' ? LANGUAGE_FRENCH : LANGUAGE_ENGLISH);
        report(msg::XML_info_lang_set);
    } else {
        report(msg::XML_error_lang);
    }
    return true;
}

// Sets the polling period in milliseconds that the file dialogue sleeps between tests. "250" gives
// 250; "-5" is reported and leaves the period alone. Null, "0" and a text without a number all
// read as 0 and restore the default of 100, with a report only if the period differed. The period
// is never set to zero here, which would turn the polling into a busy loop.
bool MESSAGE_HANDLER::set_tempo(const char* text)
{
    const int32_t value = text != nullptr ? decimal_value(text) : 0;
    if (value < 0) {
        report(msg::XML_error_tempo);
    } else if (value > 0) {
        tempo_ = value;
        report(msg::XML_info_tempo_set);
    } else if (tempo_ != 100) {
        tempo_ = 100;
        report(msg::XML_info_tempo_reinit);
    }
    return true;
}

bool MESSAGE_HANDLER::set_debug(const char* text)
{
    // Any text switches the timing on, even "0" or a negative number, which is reported and stored
    // as level 0.
    if (text != nullptr) {
        timing_enabled = true;
        debug_level_ = decimal_value(text);
        if (debug_level_ < 0) {
            debug_level_ = 0;
            report(msg::XML_error_debug);
        } else {
            report(msg::XML_info_debug_set);
        }
    } else if (debug_level_ != 0) {
        // A null text resets the level and the timing only when the level is not already 0. At
        // level 0 it changes nothing, so timing switched on by "0" stays on.
        report(msg::XML_info_debug_reinit);
        timing_enabled = false;
        debug_level_ = 0;
    }
    return true;
}

// Unlike the other setters, this one returns false for a bad value, and the minimum severity then
// stays unchanged.
bool MESSAGE_HANDLER::set_message_level(char level)
{
    static const int32_t minimum[] = {1, 2, 3, 6};
    // The range test must come before the lookup, because the character becomes the index: '2'
    // selects minimum[2], which is 3.
    if (level < '0' || level > '3') {
        report(msg::XML_error_error_level);
        return false;
    }
    main_catalogue.set_minimum_severity(minimum[level - '0']);
    report(msg::XML_error_level_set);
    return true;
}

// ---------------------------------------------------------------- parameter file

namespace {

// The decimal number of a setting's text; false for none or another text.
bool setting_number(const XML_NODE& parameters, const char* name, uint64_t& out)
{
    const char* text = parameters.child_text(name);
    // Requiring a digit first rules out the leading spaces and signs that strtoull accepts; "-1"
    // would otherwise be converted to a huge unsigned value.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old error would make
    // a good number look bad.
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // Refuses numbers that are too large and texts with anything after the digits, such as "20s".
    // The output argument is then untouched.
    if (errno != 0 || *end != '\0')
        return false;
    out = v;
    return true;
}

} // namespace

// A limit that is absent or malformed keeps its present value, and no message is given. The 32-bit
// limits are clamped before the cast: 5000000000 becomes 4294967295, where a plain cast would wrap
// to 705032704.
void MESSAGE_HANDLER::read_limits(const XML_NODE& parameters)
{
    uint64_t v = 0;
    if (setting_number(parameters, "MAX_REQUESTS", v))
        max_requests_ = static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
    if (setting_number(parameters, "PRECOMPILER_TIME_LIMIT", v))
        precompiler_limits().seconds = static_cast<uint32_t>(std::min<uint64_t>(v, UINT32_MAX));
    if (setting_number(parameters, "PRECOMPILER_OUTPUT_LIMIT", v))
        precompiler_limits().output_bytes = v;
}

// With a null name the defaults are applied. When it returns false, the file could not be loaded
// or holds no INIT_PARAMETERS, and the handler's settings and paths are still the earlier ones,
// since they are applied only after both checks.
bool MESSAGE_HANDLER::read_parameters(const char* file_name)
{
    std::string root_type = "TALMEK";
    std::string dir_request, dir_result, dir_log, debug, tempo, language;
    bool has_debug = false, has_tempo = false, has_language = false;
    bool has_request = false, has_result = false, has_log = false;
    if (file_name == nullptr) {
        // Needed besides the set_debug() call below, which does not switch the timing off when the
        // level is already 0.
        timing_enabled = false;
    } else {
        // The parser lives only in this block, so the values used after it are copied into the
        // strings declared above.
        XML_PARSER parser(&main_catalogue);
        if (!parser.load(file_name) || parser.root() == nullptr)
            return false;
        XML_NODE* parameters = parser.root();
        // The parameters may be the root itself or a child of a REQUESTS root. The test that
        // follows covers both a missing child and a root of another name.
        if (parameters->has_name("REQUESTS"))
            parameters = parameters->find_child("INIT_PARAMETERS");
        if (parameters == nullptr || !parameters->has_name("INIT_PARAMETERS"))
            return false;
        // read_secondary_tag() receives only a tag name, so the node to read is handed over
        // through this member.
        current_request_ = parameters;
        // Counts an empty text as present, unlike the value helper below, which treats an empty
        // setting as absent.
        auto tag = [&](const char* name, std::string& out, bool& present) {
            const char* text = read_secondary_tag(name, false);
            present = text != nullptr;
            if (present)
                out = text;
        };
        tag("DIR_REQUEST", dir_request, has_request);
        tag("DIR_RESULT", dir_result, has_result);
        tag("DIR_LOG", dir_log, has_log);
        bool has_root_type = false;
        tag("TALMEK", root_type, has_root_type);
        if (!has_root_type)
            root_type = "TALMEK";
        auto value = [&](const char* name, std::string& out, bool& present) {
            const char* text = parameters->child_text(name);
            present = text != nullptr && text[0] != '\0';
            if (present)
                out = text;
        };
        value("DEBUG", debug, has_debug);
        value("TEMPO", tempo, has_tempo);
        value("LANGUAGE", language, has_language);
        read_limits(*parameters);
        // Cleared before the parser goes, so that no pointer into its document is left behind.
        current_request_ = nullptr;
    }
    // An absent TEMPO or DEBUG is passed as null, which resets the setting instead of keeping the
    // one from before.
    set_tempo(has_tempo ? tempo.c_str() : nullptr);
    set_debug(has_debug ? debug.c_str() : nullptr);
    // An absent LANGUAGE leaves the language alone; passing null here would unset it.
    if (has_language)
        set_language(language.c_str());
    if (has_request) {
        // Resolved before the current directory changes below, so a relative DIR_REQUEST counts
        // from the directory in force when the parameters are read.
        input_semaphore_path_ = absolute_path(joined(dir_request.c_str(), "sem_in.txt"));
        request_file_path_ = absolute_path(joined(dir_request.c_str(), "request.xml"));
    } else {
        // Without DIR_REQUEST the names stay relative and follow the change of directory to the
        // result folder.
        input_semaphore_path_ = "sem_in.txt";
        request_file_path_ = "request.xml";
    }
    // Also placed before the change of directory, so that a relative DIR_LOG is taken from the
    // same starting point as DIR_REQUEST.
    set_log_dir(has_log ? dir_log.c_str() : nullptr);
    if (has_result) {
        std::error_code ignored; // a failed change is ignored: the current directory stays
        std::filesystem::current_path(dir_result, ignored);
    }
    // These names are relative, so the files lie in the result folder once the change has
    // succeeded. The working file and the answer share that folder, which keeps the final rename
    // within one directory.
    output_semaphore_path_ = "sem_out.txt";
    answer_path_ = "result.xml";
    working_file_path_ = "temp_xv.txt";
    root_type_name_ = root_type;
    // Removes an output semaphore and an answer left by an earlier run, which could be mistaken
    // for the result of a new document. Either outcome is printed on the console too, and a failed
    // removal does not make the call fail.
    for (const std::string* path : {&output_semaphore_path_, &answer_path_})
        if (dialog_system().is_read_write(path->c_str()))
            print(true,
                  dialog_system().remove(path->c_str()) ? msg::MH_FILE_DELETED : msg::MH_FILE_NOT_DELETED,
                  path->c_str());
    return true;
}
