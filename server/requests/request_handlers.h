// REQUEST_HANDLERS: the handlers of the requests, one member per request
// family, over the message handler that carries the current request.
//
// A handler reads its arguments from the current request through the
// message handler (read_secondary_tag, read_secondary_attribute, read_groups,
// resolve_macro_file), checks the session status it needs, and serves the
// request through the session (server/study/).  The members are spread over
// the modules of server/requests/, one per family; the request table
// (request_table.h) builds the handlers for each request and runs the one
// its tag names.
#pragma once

#include <cstdint>

class MESSAGE_HANDLER;
class XML_NODE;
enum VARIABLE_KIND : uint32_t;
enum class SIMULATION_ACTION : int32_t;

class REQUEST_HANDLERS {
public:
    // The handlers of the message handler's current request.
    explicit REQUEST_HANDLERS(MESSAGE_HANDLER& dialog) : dialog_(dialog) {}

    // ------------------------------------------------ inline requests
    // (process_control.cpp)

    bool version_process();
    bool stop_process();

    // ------------------------------------------------ loading requests
    // (load_requests.cpp)

    // LOAD_BDC_TK: the constants, then the knowledge-base load; keeps the
    // loaded file names and the SUPPRESSION flag.  False when FILE_TK is
    // absent or a PRECOMP_CST has no NAME.
    bool load_knowledge_base();
    // LOAD_BDF_TK: the study load of FILE (attribute, else child element).
    bool load_study();

    // ------------------------------------------------ editing requests
    // (edit_requests.cpp).  Each returns false only when a required argument
    // is absent; a refused status is answered by the guard.

    // CREATE_OBJECT: OBJECT of CLASS (status 5, checked first).
    bool create_object();
    // DELETE_OBJECT: OBJECT.
    bool delete_object();
    // MODIFY_NAME_OBJECT: OLD_NAME becomes NEW_NAME.
    bool modify_object_name();
    // MODIFY_NAME_VARIABLE: the variable OLD_NAME of OBJECT becomes NEW_NAME.
    bool modify_variable_name();
    // DELETE_VARIABLE: VARIABLE of OBJECT.
    bool delete_variable();
    // CREATE_ATTRIBUT, CREATE_CONSTANT, CREATE_EFFECT, CREATE_FAILURE (create,
    // kind 4, 1, 3, 5) and SET_VARIABLE (modify, kind 0): VARIABLE of OBJECT,
    // its DOMAIN and, when modified, its DEFAULT, ROLE, REINIT, LABEL, EDITION.
    bool set_variable(bool create, VARIABLE_KIND kind);
    // DELETE_OBJECT_INTERFACE (remove), REPLACE_OBJECT_INTERFACE (replace),
    // ADD_OBJECT_INTERFACE: the INT_OBJECT names in INTERFACE of OBJECT.
    bool edit_object_interface(bool replace, bool remove);
    // SET_FAILURE: the reliability data of FAILURE of OBJECT.
    bool set_failure();

    // ------------------------------------------------ treatment requests
    // (treatment_requests.cpp)

    // WRITE_BDC (xml) and WRITE_BDC_TK: the knowledge base into FILE.
    bool write_knowledge_base(bool xml);
    // WRITE_BDF (xml) and WRITE_BDF_TK: the study into FILE.
    bool write_study(bool xml);
    // RUN_TREATMENT: the treatment named by TREATMENT.  False when TREATMENT
    // or FILE is absent, for an unknown treatment, and for the tree without
    // FILE_TREE_OPTIONS.
    bool run_treatment();

    // ------------------------------------------------ list, expression and mode requests
    // (query_requests.cpp, expression_requests.cpp, simulation_requests.cpp).
    // Each returns false only when a required argument is absent; a refused
    // status is answered by the guard.

    // What a list request lists.
    enum class QUERY_LIST {
        stages,
        groups,
        classes,
        terminal_classes,
        fathers,
        children,
        variables,
        interfaces,
        failures,
        inverse_interfaces,
    };
    // LIST_STAGES, LIST_GROUPS, LIST_CLASSES, LIST_TERMINAL_CLASSES.
    bool list_knowledge_base(QUERY_LIST list);
    // LIST_FATHERS_CLASSES, LIST_CHILDREN_CLASSES, LIST_VARIABLES,
    // LIST_INTERFACES, LIST_FAILURES (filtered by FAILURE): of CLASS.
    bool list_class(QUERY_LIST list);
    // LIST_OBJECTS: of CLASS when given, only the deduced ones with DEDUCED_OBJECT.
    bool list_objects();
    // LIST_OBJECT_VARIABLES (variables), LIST_FAILURES_OBJ (failures),
    // LIST_OBJECT_INTERFACES (interfaces), LIST_INVERSES_INTERFACES: of
    // OBJECT, filtered by VARIABLE, FAILURE or INTERFACE.
    bool list_object(QUERY_LIST list);
    // EVALUATE_EXPR_TLM1: EXPR computed on OBJECT (a mode must run).
    bool evaluate_expression();
    // VERIFY_EXPR_TLM1: EXPR verified on OBJECT or CLASS (not both), else the
    // root type, as a value of VARIABLE when named, against DOMAIN.
    bool verify_expression();
    // VERIFY_ID_TLM1: NAME is one name of the language (in any status).
    bool verify_identifier();
    // START_MODE: MODE "EVAL" or "SIMU", with the configuration, event tree,
    // macro file and groups of the instantiation; for SIMU also
    // USE_COMPILED_RULES and NB_RULE_TURNS.
    bool start_mode();
    // END_MODE: MODE, the one that runs.
    bool end_mode();
    // The simulation requests, by their action code: 2 BACKTRACK, 3
    // BACKTRACK_ALL, 4 SHOW_STATE and SHOW_OBJECT, 5 SHOW_MODIF_VAR, 6
    // SHOW_USED_RULES, 7 CHOOSE_TRANSITION, 8 FIRE_TRANSITION, 9
    // LIST_TRANSITIONS, any other PRINT_TLM0_MODEL (into the file OBJECT).
    bool simulation_request(SIMULATION_ACTION action);

private:
    // The element of the current request (the loop calls a handler only
    // while there is one).
    XML_NODE& current_request() const;

    MESSAGE_HANDLER& dialog_;
};
