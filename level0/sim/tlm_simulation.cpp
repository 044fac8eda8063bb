// The simulation session: loading a compiled rules file into a runtime model
// with its observation and target tables, the group selection, the binding of
// study variables to storage places, options, the simulation actions, the
// value readers, printing, stopping, and the free functions over the one
// session.
#include "level0/sim/tlm_simulation.h"

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "level0/engine/l0_services.h"
#include "level0/engine/rng.h"
#include "level0/engine/section_reader.h"
#include "level0/engine/tlm_compiled.h"
#include "support/binfile/binfile.h"
#include "support/messages/message_names.h"
#include "support/messages/message_row.h"
#include "support/startup/startup.h"
#include "support/system/sysutil.h"
#include "support/system/temporary_output.h"
#include "support/text/zstring.h"

// Filled by load_model and emptied by both load_model and stop(), so its contents belong to the
// model loaded at the moment. It is a global beside the session, not a member of it.
TLM_OBSERVATION_TABLE observation_table;
// set_option_v writes this and the next three values, and stop() does not reset them: a value set
// while one model is loaded still holds for the next. The rule turn limit and the two settings
// live in the model instead and go away with it.
int32_t same_date_limit = 0;
double min_probability = 0.0;
int32_t step_limit = 0;
int32_t memorisation_depth = 0;
// load_model waits through this pointer, so the wait can be replaced without touching its polling
// loop.
void (*simulation_sleep)(uint32_t milliseconds) = sleep_ms;

namespace {

// The one session behind the simulation_... functions at the end of the file, which therefore all
// act on the same model and sequence.
TLM_SIMULATION session TLM_STARTUP(STARTUP_SIMULATION_SESSION);

// Each row holds the name, the severity, the French text and the English text. Both texts of a row
// must take the same %s arguments in the same order, because the code that reports a message does
// not know which language is shown. The row of nulls closes the table, so new rows go before it.
const MESSAGE_ROW simulation_records[] = {
    {"TLMSEQ_error_model_already_loaded", SEVERITY_ERROR, "Modèle déjà chargé", "Model already loaded."},
    {"TLMSEQ_error_model_not_loaded", SEVERITY_ERROR, "Le modèle n'est pas chargé", "Model not loaded."},
    {"TLMSEQ_error_model_not_completed", SEVERITY_ERROR, "Le modèle n'est pas complet",
     "Model not complete."},
    {"TLMSEQ_error_model_already_completed", SEVERITY_ERROR, "Le modèle est déjà complet",
     "Model already complete."},
    {"TLMSEQ_error_simu_already_started", SEVERITY_ERROR, "Une simulation est déjà en cours",
     "A simulation is already running."},
    {"TLMSEQ_error_bad_model_type", SEVERITY_ERROR, "Le modèle n'est pas du type adéquat",
     "Model not of the right type."},
    {"TLMSEQ_error_function_not_available", SEVERITY_ERROR, "La fonction %s n'est pas disponible.",
     "The function %s is not available."},
    {"TLMSEQ_error_RIR_generation", SEVERITY_ERROR, "Erreur lors de la génération du fichier RIR",
     "Error during the generation of the RIR file."},
    {"TLMSEQ_error_object_not_defined", SEVERITY_ERROR, "L'objet '%s' n'est pas défini",
     "The object'%s' is not defined."},
    {"TLMSEQ_error_empty_object_name", SEVERITY_ERROR, "Nom d'objet vide", "The object name is not defined."},
    {"TLMSEQ_error_transition_not_fired", SEVERITY_ERROR,
     "Etat absorbant : la transition n'a pas été appliquée", "Absorbing state : transition is not applied."},
    {"TLMSEQ_error_choose_transition", SEVERITY_ERROR, "Vous devez choisir une transition.",
     "You have to choose a transition."},
    {"TLMSEQ_error_fire_date", SEVERITY_ERROR, "Erreur sur la date de tirage", "Error on fire date."},
    {"TLMSEQ_error_transition_failed_fired", SEVERITY_ERROR, "Erreur lors de l'application de la transition",
     "Error during the application of the transition."},
    {"TLMSEQ_error_trans_duration", SEVERITY_ERROR,
     "Erreur lors de la modification de la durée de la transition",
     "Error while modifying the transition duration."},
    {"TLMSEQ_error_choose_transition_failed", SEVERITY_ERROR,
     "La transition '%s' choisie n'est pas applicable dans l'état courant",
     "The transition '%s' can't be applied in this state."},
    {"TLMSEQ_error_no_backtrack", SEVERITY_ERROR, "Déjà en début de séquence",
     "Already at the beginning of the sequence."},
    {"TLMSEQ_info_no_variable", SEVERITY_INFO, "Aucune variable à afficher", "No variable to display."},
    {"TLMSEQ_initial_state_is_a_target", SEVERITY_ERROR, "L'état initial est une cible",
     "Initial state is a target"},
    {"TLMSEQ_info_simu_started", SEVERITY_INFO, "Le simulateur a démarré avec succès",
     "Simulator sucessfully started"},
    {"TLMSEQ_info_action_completed", SEVERITY_INFO, "Action exécutée", "Action completed"},
    {"TLMSEQ_info_transition_set", SEVERITY_INFO, "Transition '%s' choisie",
     "The transition '%s' successfully set"},
    {"TLMSEQ_info_no_attributes_modified", SEVERITY_INFO, "Aucun attribut n'a été modifié",
     "No attribute is modified."},
    {"TLMSEQ_info_no_used_rules", SEVERITY_INFO, "Aucune règle n'a été utilisée", "No rule is used."},
    {"TLMSEQ_error_old_function_not_available", SEVERITY_ERROR,
     "Cette fonctionnalité n'est plus disponible dans le simulateur de RN5 V3",
     "This function is not available in RN5 V3 simulator."},
    {"TLMSEQ_analyse_target_in_a_fast_state", SEVERITY_WARNING,
     "La cible d'analyse %s inclut un état rapide.", "The analyse target %s include a fast state."},
    {"TLMSEQ_analyse_target_only_fast_state", SEVERITY_WARNING,
     "La cible d'analyse %s n'inclut que des états rapides.",
     "The analyse target %s include only fast states."},
    {"TLMSEQ_simultaneous_occurrences", SEVERITY_WARNING,
     "Les règles suivantes sont simultanées ; seule la première a été tirée : %s.",
     "Folowing rules are simultaneous ; only the first one has been fired : %s."},
    {"TLMSEQ_simultaneous_occurrences_error", SEVERITY_ERROR, "Les règles suivantes sont simultanées : %s.",
     "Folowing rules are simultaneous : %s."},
    {"TLMSEQ_dependent_occurrences", SEVERITY_WARNING,
     "L'occurrence suivante est invalidée par les précédentes : %s.",
     "Folowing occurrence is invalidateted by previous occurences : %s."},
    {"TLMSEQ_dependent_occurrences_error", SEVERITY_ERROR,
     "L'occurrence suivante est invalidée par les précédentes : %s.",
     "Folowing occurrence is invalidateted by previous occurences : %s."},
    {nullptr, 0, nullptr, nullptr},
};

// Fills observation_table from the session section: first the list of dates, then, if bytes are
// left, the list of records. Returns false as soon as a list cannot be read. The table may then be
// partly filled, and load_model drops it through stop().
bool read_observations(TLM_SECTION_FILE& file)
{
    SECTION_READER r(file, SECTION_SESSION);
    auto u32 = [&](uint32_t& v) { return r.u32(v); };
    auto real = [&](double& v) { return r.real(v); };
    if (!r.list(observation_table.dates, 8, real))
        return false;
    // The writer of the compiled tables ends the section after the dates.
    if (r.left() == 0)
        return true;
    // The && chain fixes the order of the reads, which has to follow the order of the fields in
    // the file, and ends at the first field that fails.
    return r.list(observation_table.records, 16, [&](TLM_OBSERVATION& o) {
        return r.u32(o.unused) && r.list(o.expressions, 4, u32) && r.list(o.conditions, 4, u32) &&
               r.list(o.dates, 8, real);
    });
}

// Fills target_table from the targets section. An entry is four 32-bit words, hence 16 bytes, in
// the order unused, condition, kind, filter.
bool read_targets(TLM_SECTION_FILE& file)
{
    SECTION_READER r(file, SECTION_TARGETS);
    // The kind number is kept as the file gives it.
    return r.list(target_table, 16, [&](TLM_TARGET& t) {
        // Read as a plain number first, because the reader fills a uint32_t and not the
        // enumeration.
        uint32_t kind = 0;
        if (!(r.u32(t.unused) && r.u32(t.condition) && r.u32(kind) && r.u32(t.filter)))
            return false;
        t.kind = static_cast<TARGET_KIND>(kind);
        return true;
    });
}

// Texts of the two default groups as the workbench names them.
const char* group_text(const char* name)
{
    // A missing name becomes an empty text, so define_groups can build a string from the result.
    if (name == nullptr)
        return "";
    // The two fixed names are replaced by their display text, and define_groups looks up that text
    // among the model's names. The names in the model must therefore match the display text in
    // use.
    if (std::strcmp(name, "TOUT") == 0)
        return l0_display_text(msg::TLM0_group_all);
    if (std::strcmp(name, "SANS_NOM") == 0)
        return l0_display_text(msg::TLM0_group_without_name);
    // Any other name is handed back as the caller's own pointer, not a copy. define_groups copies
    // it into a string at once.
    return name;
}

} // namespace

TLM_SIMULATION& simulation_session() { return session; }

void simulation_register_messages() { l0_register_messages(simulation_records); }

TLM_SIMULATION::~TLM_SIMULATION()
{
    // The sequence was built on the model, so it goes first.
    delete sequence;
    // load_model sets owns_model; a model without that flag is left alone here. After stop() the
    // flag may still be set, but the pointer is then null and the delete does nothing.
    if (owns_model)
        delete model;
}

// ------------------------------------------------------------ loading

bool TLM_SIMULATION::load_model(const char* file_name)
{
    // Done before the first test, because the reports below use these messages.
    simulation_register_messages();
    // The form !l0_report(...) reports and returns failure in one statement. It relies on
    // l0_report returning true.
    if (model != nullptr)
        return !l0_report(msg::TLMSEQ_error_model_already_loaded);
    // access() and stat() need a string, so a null name is replaced before either is called.
    const char* name = file_name != nullptr ? file_name : "";
    // The file may still be on its way, so the loop polls until it can be read. The first test
    // comes before any sleep: a file that is already there costs no wait.
    for (int waits = 0; ::access(name, R_OK) != 0; ++waits) {
        // Sleeps happen for waits 0 to 49, that is 50 times 100 ms or about 5 seconds. The 51st
        // failed test ends the wait with an error.
        if (waits == 50)
            return !l0_report(msg::TLMSEQ_error_RIR_generation);
        simulation_sleep(100);
    }
    // A readable file can still be empty. That is refused at once, without going back to the
    // waiting loop.
    struct stat st;
    if (::stat(name, &st) != 0 || st.st_size == 0)
        return !l0_report(msg::TLMSEQ_error_RIR_generation);
    // From here on the model pointer is set, so each failure below goes through stop(). Without
    // that, the next load_model would be refused with "already loaded".
    model = new TLM_RUNTIME_MODEL();
    owns_model = true;
    BINFILE in;
    // The reader opens regular files only: a directory or a device passes the
    // test above but is no rules file.
    if (!in.open_read(name)) {
        l0_report(msg::TLMSEQ_error_in_loading_rir);
        stop();
        return false;
    }
    TLM_SECTION_FILE file(in);
    if (!model->load(file)) {
        l0_report(msg::TLMSEQ_error_in_loading_rir);
        stop();
        return false;
    }
    // Emptied before reading because a section of length 0 is skipped below; entries of an earlier
    // model would otherwise remain.
    observation_table.clear();
    target_table.clear();
    // A damaged table is refused with the file: the sequences would read it.
    if ((file.section(SECTION_SESSION).length != 0 && !read_observations(file)) ||
        (file.section(SECTION_TARGETS).length != 0 && !read_targets(file))) {
        l0_report(msg::TLMSEQ_error_in_loading_rir);
        stop();
        return false;
    }
    return true;
}

// The step between load_model and start_interactive: selects the named groups in the loaded model,
// binds the transitions of its rules and lays out its values. The steps run in that order, and the
// layout is what may_start looks for.
bool TLM_SIMULATION::define_groups(const BLOCTAB<ZSTRING>& names, bool compiled_rules)
{
    if (model == nullptr)
        return !l0_report(msg::TLMSEQ_error_model_not_loaded);
    // A law_mask other than 0 is taken as the sign that the model has been completed, so the
    // groups cannot be selected a second time.
    if (model->law_mask != 0)
        return !l0_report(msg::TLMSEQ_error_model_already_completed);
    model->writer_index_wanted = compiled_rules;
    std::vector<std::string> texts;
    // The loop goes on after an unknown name, so one call reports all of them. The model's groups
    // are selected only if there was none.
    bool unknown = false;
    // Elements of a BLOCTAB are numbered from 1 to nb_cur() inclusive.
    for (uint32_t i = 1; i <= names.nb_cur(); ++i) {
        const char* written = names.element(i)->text();
        const char* text = group_text(written);
        texts.emplace_back(text);
        if (model->names.find(text) == 0) {
            // The message shows the name as the caller wrote it, not the display text that was
            // looked up.
            l0_report(msg::TLM_unknown_group, written != nullptr ? written : "");
            unknown = true;
        }
    }
    if (unknown)
        return false;
    if (!model->select_groups(texts, true))
        return false;
    for (TLM_OCCUR_RULE& r : model->occur_rules)
        r.bind_transitions();
    model->layout_values();
    return true;
}

// Returns the storage place of an object's variable, the number the value readers below take, or
// -1 if an argument is null, no model is loaded, or the object or variable is unknown.
int32_t TLM_SIMULATION::register_variable(const char* object, const char* variable, bool registered)
{
    if (model == nullptr || object == nullptr || variable == nullptr)
        return -1;
    // The last object found is kept, so a run of calls for variables of one object looks it up
    // once. The pointer leads into the model, which is why stop() clears it. A failed search
    // leaves null, and the next call searches again.
    if (last_object == nullptr || std::strcmp(model->text(last_object->name), object) != 0)
        last_object = model->find_object(object);
    if (last_object == nullptr)
        return -1;
    // Both searches give 0 for "not found". A name can be known to the model and still not be an
    // attribute of this object, so both results are needed.
    const uint32_t symbol = model->names.find(variable);
    const uint32_t n = symbol != 0 ? last_object->attributes.find(symbol) : 0;
    if (n == 0)
        return -1;
    // The position found counts from 1 and the attributes from 0.
    TLM_ATTRIBUTE& a = last_object->attributes[n - 1];
    // Passing false clears the mark, and the place is returned all the same.
    a.registered = registered ? 1 : 0;
    return static_cast<int32_t>(a.place);
}

bool TLM_SIMULATION::print_model(const char* file_name)
{
    if (model == nullptr)
        return !l0_report(msg::TLMSEQ_error_model_not_loaded);
    if (file_name == nullptr)
        return !l0_report_main(msg::ALL_error_in_open_file, "null");
    // The text goes to a temporary output and takes the place of file_name at commit(), so the
    // returns before that point leave an existing file as it was.
    TEMPORARY_OUTPUT output(file_name);
    if (!output.ready() || !output.stream())
        return !l0_report_main(msg::ALL_error_in_open_file, file_name);
    model->print(output.stream());
    // A text cut short by a full disk leaves the file as it was.
    if (!output.commit())
        return !l0_report_main(msg::ALL_error_in_create_file, file_name);
    return true;
}

// Returns the session to its unloaded state, after which load_model is accepted again. It also
// works halfway through a load or a start, since deleting a null pointer does nothing; load_model
// and start_interactive use it to clean up.
void TLM_SIMULATION::stop()
{
    delete sequence;
    sequence = nullptr;
    delete model;
    model = nullptr;
    observation_table.clear();
    target_table.clear();
    // It pointed into the model just deleted; register_variable would otherwise read its name.
    last_object = nullptr;
}

// ------------------------------------------------------------ options

bool TLM_SIMULATION::set_option(SIMULATION_OPTION option, ...)
{
    va_list args;
    va_start(args, option);
    const bool r = set_option_v(option, args);
    va_end(args);
    return r;
}

// Takes a va_list so that both the variadic member and the free function can pass their arguments
// on. The option decides which type is read from the list, so the caller must pass exactly that
// type.
bool TLM_SIMULATION::set_option_v(SIMULATION_OPTION option, va_list args)
{
    if (model == nullptr)
        return !l0_report(msg::TLMSEQ_error_model_not_loaded);
    // A number outside the known range is accepted and ignored. It returns before va_arg, because
    // the type of its argument is not known.
    const uint32_t c = static_cast<uint32_t>(option);
    if (c < static_cast<uint32_t>(SIMULATION_OPTION::RULE_TURNS) ||
        c > static_cast<uint32_t>(SIMULATION_OPTION::SECOND_SETTING))
        return true;
    // The one option passed as a double, so it is handled before the common integer read. Callers
    // must write 0.0 and not 0: reading an argument as the wrong type is undefined.
    if (option == SIMULATION_OPTION::MIN_PROBABILITY) {
        min_probability = va_arg(args, double);
        return true;
    }
    // Read once for all the remaining options, each of which takes an int32_t.
    const int32_t v = va_arg(args, int32_t);
    switch (option) {
    case SIMULATION_OPTION::RULE_TURNS:
        // 0 and negative limits leave the limit unchanged.
        if (v > 0)
            model->rule_turn_limit = static_cast<uint32_t>(v);
        break;
    case SIMULATION_OPTION::SAME_DATE_LIMIT:
        same_date_limit = v;
        break;
    // This and the next two options are just stored here; the current generator is not touched.
    case SIMULATION_OPTION::GENERATOR_SEED:
        generator_seed = v;
        break;
    case SIMULATION_OPTION::GENERATOR_START_VALUE:
        generator_start_value = v;
        break;
    case SIMULATION_OPTION::GENERATOR_SKIP:
        generator_skip = v;
        break;
    case SIMULATION_OPTION::STEP_LIMIT:
        step_limit = v;
        break;
    case SIMULATION_OPTION::MEMORISATION_DEPTH:
        memorisation_depth = v;
        break;
    case SIMULATION_OPTION::FIRST_SETTING:
        model->settings[0] = v;
        break;
    case SIMULATION_OPTION::SECOND_SETTING:
        model->settings[1] = v;
        break;
    default:
        break;
    }
    return true;
}

// ------------------------------------------------------------ actions

bool TLM_SIMULATION::do_action(SIMULATION_ACTION action, ...)
{
    va_list args;
    va_start(args, action);
    const bool r = do_action_v(action, args);
    va_end(args);
    return r;
}

// Runs one user action on the current sequence, which start_interactive must have created. The
// action decides how many arguments are read and of which types, as in set_option_v.
bool TLM_SIMULATION::do_action_v(SIMULATION_ACTION action, va_list args)
{
    if (model == nullptr)
        return !l0_report(msg::TLMSEQ_error_model_not_loaded);
    if (sequence == nullptr)
        return !l0_report(msg::TLMSEQ_error_model_not_completed);
    // Taken before the action runs. RESTART and the backtracks may change the current state, so
    // this pointer should not be used after the switch.
    TLM_STATE* state = sequence->current_state;
    // Actions that give no result of their own, such as RESTART or LIST_RULES, leave this true and
    // count as completed.
    bool ok = true;
    switch (action) {
    case SIMULATION_ACTION::NONE:
        break;
    case SIMULATION_ACTION::RESTART:
        sequence->restart();
        break;
    case SIMULATION_ACTION::BACKTRACK:
        ok = sequence->backtrack();
        break;
    case SIMULATION_ACTION::BACKTRACK_ALL:
        sequence->backtrack_all();
        break;
    case SIMULATION_ACTION::LIST_OBJECT: {
        const char* object = va_arg(args, const char*);
        // With no current state there is nothing to list, and that counts as success. Choosing,
        // firing and changing a duration fail in the same case.
        ok = state == nullptr || state->list_object_variables(object);
        break;
    }
    case SIMULATION_ACTION::LIST_MODIFIED:
        if (state != nullptr)
            state->list_modified_variables();
        break;
    case SIMULATION_ACTION::LIST_RULES:
        if (state != nullptr)
            state->list_rules();
        break;
    case SIMULATION_ACTION::CHOOSE_TRANSITION: {
        // The three names are read in separate statements because the order in which call
        // arguments are evaluated is not fixed; inside the call they could be swapped.
        const char* object = va_arg(args, const char*);
        const char* rule = va_arg(args, const char*);
        const char* transition = va_arg(args, const char*);
        ok = state != nullptr && state->choose_transition(object, rule, transition);
        break;
    }
    case SIMULATION_ACTION::FIRE:
        ok = state != nullptr && sequence->fire();
        break;
    case SIMULATION_ACTION::LIST_TRANSITIONS:
        if (state != nullptr)
            state->list_transitions();
        break;
    case SIMULATION_ACTION::TRANSITION_DURATION: {
        // Must be passed as a double: an integer 2 in place of 2.0 would be read wrongly.
        const double duration = va_arg(args, double);
        ok = state != nullptr && state->transition_duration(duration, true);
        break;
    }
    default:
        l0_report(msg::TLMSEQ_error_old_function_not_available);
        break;
    }
    // A failed action has said why; it is not also reported as completed.
    if (ok)
        l0_report(msg::TLMSEQ_info_action_completed);
    return ok;
}

// ------------------------------------------------------------ start

bool TLM_SIMULATION::may_start()
{
    // Tested first, so a second start during a simulation is reported as such.
    if (sequence != nullptr)
        return !l0_report(msg::TLMSEQ_error_simu_already_started);
    if (model == nullptr)
        return !l0_report(msg::TLMSEQ_error_model_not_loaded);
    // The values of a model are laid out when its groups are selected;
    // before that there is nothing to simulate.
    if (model->initial_values.expressions() == nullptr)
        return !l0_report(msg::TLMSEQ_error_model_not_completed);
    return true;
}

bool TLM_SIMULATION::start_interactive()
{
    // A refused start returns without stop(), so a simulation that is already running goes on
    // untouched.
    if (!may_start())
        return false;
    sequence = new TLM_SEQUENCE_INT(model);
    // The model is initialised before the sequence starts, and start() is not tried if that fails.
    // Either failure unloads the model too, so load_model and define_groups have to be run again
    // before another start.
    if (!model->initialise(true) || !sequence->start()) {
        stop();
        return false;
    }
    l0_report(msg::TLMSEQ_info_simu_started);
    return true;
}

// ------------------------------------------------------------ values

int32_t TLM_SIMULATION::integer_value(uint32_t place) const
{
    // 0 stands for "no current state" and "place outside the state" as well as for a real 0. The
    // word must fit whole: with a total size of 12, place 8 is read (8 + 4 = 12) and place 9 gives
    // 0.
    const TLM_STATE* s = current();
    return s != nullptr && place + 4 <= s->total_size() ? static_cast<int32_t>(s->get_word(place)) : 0;
}

double TLM_SIMULATION::real_value(uint32_t place) const
{
    const TLM_STATE* s = current();
    // A real takes 8, so with a total size of 12 the last place read is 4.
    return s != nullptr && place + 8 <= s->total_size() ? s->get_real(place) : 0.0;
}

bool TLM_SIMULATION::boolean_value(uint32_t place) const
{
    const TLM_STATE* s = current();
    return s != nullptr && place / 32 + 4 <= s->total_size() ? s->get_bit(place) : false;
}

// Null means there is no current state or the place lies outside it; an empty text means the
// variable holds symbol 0. Other texts come from the model, so they should be copied if needed
// after stop().
const char* TLM_SIMULATION::symbol_value(uint32_t place) const
{
    const TLM_STATE* s = current();
    if (s == nullptr || place + 4 > s->total_size())
        return nullptr;
    const uint32_t symbol = s->get_word(place);
    return symbol == 0 ? "" : model->text(symbol);
}

// ------------------------------------------------------------ free functions

bool simulation_load_model(const char* file_name) { return session.load_model(file_name); }

// A "..." list cannot be passed to another variadic function, so the va_list is built here and
// goes straight to set_option_v.
bool simulation_set_option(SIMULATION_OPTION option, ...)
{
    va_list args;
    va_start(args, option);
    const bool r = session.set_option_v(option, args);
    va_end(args);
    return r;
}

bool simulation_define_groups(const BLOCTAB<ZSTRING>& names, bool compiled_rules)
{
    return session.define_groups(names, compiled_rules);
}

bool simulation_start_interactive() { return session.start_interactive(); }
bool simulation_print_model(const char* file_name) { return session.print_model(file_name); }
void simulation_stop() { session.stop(); }

// Built like simulation_set_option, for the same reason.
bool simulation_do_action(SIMULATION_ACTION action, ...)
{
    va_list args;
    va_start(args, action);
    const bool r = session.do_action_v(action, args);
    va_end(args);
    return r;
}

int32_t simulation_register_variable(const char* object, const char* variable, bool registered)
{
    return session.register_variable(object, variable, registered);
}

int32_t simulation_integer_value(uint32_t place) { return session.integer_value(place); }
double simulation_real_value(uint32_t place) { return session.real_value(place); }
bool simulation_boolean_value(uint32_t place) { return session.boolean_value(place); }
const char* simulation_symbol_value(uint32_t place) { return session.symbol_value(place); }
// Null before a start and after stop(). The session keeps ownership, so the pointer must not be
// deleted or kept across stop().
TLM_SEQUENCE* simulation_current_sequence() { return session.sequence; }
// The same ownership applies: load_model creates the model and stop() deletes it.
TLM_RUNTIME_MODEL* simulation_runtime_model() { return session.model; }
// Comes from a global and not from the session, so it does not depend on a loaded model.
RNG* simulation_current_generator() { return current_generator; }
