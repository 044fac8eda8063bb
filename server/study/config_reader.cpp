// The configuration readers (see config_reader.h).
//
// Each step of a configuration adds its errors to the configuration's count;
// an error in one child does not stop the reading of the others.
#include "server/study/config_reader.h"

#include "level1/kb/tlm1_object.h"
#include "level1/parse/expression_text.h"
#include "level1/study/config_parser.h"
#include "level1/study/tlm0_model.h"
#include "level1/text/token_text.h"
#include "operators/operator_classes.h"
#include "server/study/session.h"
#include "support/keywords/keywords.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "support/xml/xml_node.h"

namespace {

// The text of the named child, null when there is no such child.
const char* child_text(const XML_NODE& element, const char* tag)
{
    // Looks the child up once and hands out its value pointer, so the text belongs to the XML node
    // and is usable only while the document is kept.
    const XML_NODE* child = element.find_child(tag);
    return child != nullptr ? child->value() : nullptr;
}

bool is_empty(const char* text) { return text == nullptr || *text == '\0'; }

// 1 for a report of an error, else 0.
uint32_t counted(bool error) { return error ? 1 : 0; }

} // namespace

XML_CONFIG_PARSER::XML_CONFIG_PARSER(MESSAGE_CATALOGUE* catalogue, TLM0_MODEL* study)
    : XML_Z0MODEL_PARSER(catalogue, study), study_(study)
{
}

// The outcome of loading is passed on, so that a failed load still goes through the common context
// handling and gives false.
bool XML_CONFIG_PARSER::read(const char* file_name) { return read_document(load(file_name)); }

bool XML_CONFIG_PARSER::read(std::istream& document) { return read_document(parse_stream(document, true)); }

// Walks the root's children and hands each CONFIGURATION to read_configuration. A document that
// loaded but has no root, or no CONFIGURATION, succeeds and adds nothing.
bool XML_CONFIG_PARSER::read_document(bool loaded)
{
    bool ok = loaded;
    // Set before any element is read, because the positions of configurations, assignments and
    // reliability data are all built from this id.
    file_id_ = study_->names.intern(file_name_);
    catalogue_->push_context(file_name_, 0, msg::XML_WHILE_LOADING_CONFIG_FILE);
    if (ok && root_ != nullptr) {
        // Children are numbered from 1, so the last index is nb_children() itself. The test of ok
        // ends the walk after the first configuration with errors.
        for (uint32_t i = 1; i <= root_->nb_children() && ok; ++i) {
            const XML_NODE& child = *root_->child(i);
            if (child.has_name("CONFIGURATION"))
                ok = read_configuration(child) == 0;
        }
    }
    catalogue_->pop_context();
    return ok;
}

// Works in two stages. The name and type are checked first, and a fault there drops the whole
// configuration; after that, errors in the children are only summed and the configuration is still
// added.
uint32_t XML_CONFIG_PARSER::read_configuration(const XML_NODE& element)
{
    const char* name = child_text(element, "NAME");
    const char* label = child_text(element, "LABEL");
    const char* type = child_text(element, "TYPE");
    // Remembered so that both ways out restore the context stack to this depth, whatever was
    // pushed in between.
    const uint32_t depth = catalogue_->context_depth();
    catalogue_->push_context(file_name_, element.line, msg::ALL_in_the_configuration,
                             name != nullptr ? name : "");
    uint32_t errors = 0;
    uint32_t name_symbol = 0;
    int32_t kind = 0;
    // The checks form one chain, so at most one header problem is counted: a bad name hides a
    // missing type. The assignments inside the conditions fill name_symbol and kind for the code
    // below.
    if (name == nullptr) {
        errors += counted(catalogue_->report(msg::XML_NO_CONFIG_NAME_DEFINED, element.line));
    } else if ((name_symbol = check_tlm_name(name, &name_table)) == 0) {
        // check_tlm_name gives 0 for a name it refuses; that counts as one error without a further
        // report from here.
        errors = 1;
    } else if (type == nullptr) {
        errors += counted(catalogue_->report(msg::XML_NO_CONFIG_TYPE_DEFINED, element.line));
    } else if ((kind = config_kind_code(type)) == 0) {
        errors += counted(catalogue_->report(msg::XML_NO_GOOD_CONFIG_TYPE, element.line, type));
    }
    // Testing errors alone is not enough. If a report returns false, counted adds 0 although the
    // name or kind is still missing, so at least 1 is returned to keep the failure visible to
    // read_document.
    if (errors != 0 || name_symbol == 0 || kind == 0) {
        catalogue_->pop_context_to(depth);
        return errors != 0 ? errors : 1;
    }

    // Built as a local object and passed to the study only once all children have been read, so
    // the study receives it complete with its assignments, rules and reliability data.
    TLM0_CONFIGURATION configuration(file_id_, element.line, model_id(name_symbol));
    if (label != nullptr)
        errors += configuration.set_description(study_->names.intern(label), study_->names);
    configuration.kind = static_cast<uint8_t>(kind);
    // One pass in document order. NAME, TYPE and LABEL were used above and are skipped; any other
    // unexpected tag is reported, but its neighbours are still read.
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& child = *element.child(i);
        if (child.has_name("AFFECTATION"))
            errors += read_affectation(child, configuration);
        else if (child.has_name("MANUAL_RULE"))
            errors += configuration.add_manual_rule(study_->names.intern(child.value()), study_->names);
        else if (child.has_name("AFFECT_FIAB"))
            errors += counted(read_config_fiab(child, configuration) != 0);
        else if (!child.has_name("NAME") && !child.has_name("TYPE") && !child.has_name("LABEL"))
            errors += counted(catalogue_->report(msg::XML_TAG_NOT_ALLOWED, child.line, child.name()));
    }
    // Done even when children had errors, so a failed read can leave a partly filled configuration
    // in the study; the returned count tells the caller.
    errors += study_->add_configuration(configuration);
    catalogue_->pop_context_to(depth);
    return errors;
}

// Turns VALUE into an expression node first and records the assignment only if that worked. A node
// of 0 stands for no usable value.
uint32_t XML_CONFIG_PARSER::read_affectation(const XML_NODE& element, TLM0_CONFIGURATION& configuration)
{
    const char* value = child_text(element, "VALUE");
    uint32_t node = 0;
    // Boolean words map straight to the shared true and false nodes; other text is parsed as a
    // term. An empty value that reaches the default case leaves node at 0 and is reported below.
    switch (boolean_code(value)) {
    case 1:
        node = study_->expressions.true_node().index();
        break;
    case 0:
        node = study_->expressions.false_node().index();
        break;
    default:
        if (!is_empty(value))
            node = parse_expression_text(study_->expressions, value, &study_->names, TEXT_TERM);
        break;
    }
    // Nothing is assigned on this path, even if the report is not counted as an error and the
    // result is 0.
    if (node == 0)
        return counted(catalogue_->report(msg::XML_CONFIG_AFFECT_VALUE_NOT_OK, element.line,
                                          value != nullptr ? value : ""));
    const char* object = child_text(element, "OBJECT");
    const char* variable = child_text(element, "VARIABLE");
    // A missing OBJECT or VARIABLE is not an error here: it is recorded as name id 0, and the
    // study can tell it from an interned name.
    configuration.add_assignment(object != nullptr ? study_->names.intern(object) : 0,
                                 variable != nullptr ? study_->names.intern(variable) : 0,
                                 FILE_READ_ELT(file_id_, element.line), node);
    return 0;
}

// Needs both OBJECT and FAILURE before it builds anything. The returned count can exceed 1, but
// read_configuration reduces it to one: three bad parameters in an AFFECT_FIAB add 1 to the total.
uint32_t XML_CONFIG_PARSER::read_config_fiab(const XML_NODE& element, TLM0_CONFIGURATION& configuration)
{
    const char* object = child_text(element, "OBJECT");
    const char* failure = child_text(element, "FAILURE");
    if (object == nullptr)
        return counted(catalogue_->report(msg::XML_NO_OBJECT_IN_CONFIG_FIAB, element.line));
    if (failure == nullptr)
        return counted(catalogue_->report(msg::XML_NO_FAILURE_IN_CONFIG_FIAB, element.line));

    TLM0_CONFIG_FIAB data(FILE_READ_ELT(file_id_, element.line));
    data.target.set(study_->names.intern(object), study_->names.intern(failure));
    uint32_t errors = 0;
    // OBJECT and FAILURE pass through this loop unmatched, as does any other tag not tested here,
    // without a message. An empty REPLACE_FAILURE is likewise ignored and leaves the failure as it
    // is.
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& child = *element.child(i);
        if (child.has_name("DEFAULT_MODEL")) {
            const int32_t model = xml_fiab_model_code(child.value());
            if (model == 0)
                errors +=
                    counted(catalogue_->report(msg::XML_UNKNOWN_FIAB_MODEL_USED, child.line, child.value()));
            else
                errors += data.set_default_model(static_cast<uint8_t>(model), false);
        } else if (child.has_name("FIAB_MODELS")) {
            errors += read_fiab_models(child, data);
        } else if (child.has_name("REPLACE_FAILURE") && !is_empty(child.value())) {
            errors += read_replace_failure(child, data);
        }
    }
    // The data is added even when some children failed, so the valid models and parameters are
    // kept beside the counted errors.
    return errors + configuration.add_config_fiab(data, study_->names);
}

// The tag names carry the meaning: each child's tag is a model and each grandchild's tag is a
// parameter whose text is an expression. An unknown model is skipped with all its parameters,
// while an unknown parameter costs only itself.
uint32_t XML_CONFIG_PARSER::read_fiab_models(const XML_NODE& element, TLM0_CONFIG_FIAB& data)
{
    uint32_t errors = 0;
    for (uint32_t i = 1; i <= element.nb_children(); ++i) {
        const XML_NODE& model = *element.child(i);
        const int32_t kind = xml_fiab_model_code(model.name());
        if (kind == 0) {
            errors += counted(catalogue_->report(msg::XML_UNKNOWN_FIAB_MODEL_USED, model.line, model.name()));
            continue;
        }
        // The result may be null, which is tested before parameters are set. The pointer is used
        // only within this pass, before the next add_model_use call.
        TLM_FIAB_MODEL_USE* use =
            data.add_model_use(FILE_READ_ELT(file_id_, model.line), static_cast<uint8_t>(kind));
        for (uint32_t j = 1; j <= model.nb_children(); ++j) {
            const XML_NODE& parameter = *model.child(j);
            const int32_t code = xml_fiab_param_code(parameter.name());
            const char* value = parameter.value();
            if (code == 0) {
                errors += counted(
                    catalogue_->report(msg::XML_UNKNOWN_FIAB_PARAM_USED, parameter.line, parameter.name()));
            } else if (!is_empty(value)) {
                // Parsed before the model use is tested, so a malformed value is reported even
                // when there is no use to store it in.
                const uint32_t node =
                    parse_expression_text(study_->expressions, value, &study_->names, TEXT_TERM);
                if (node == 0)
                    errors += counted(catalogue_->report(msg::XML_CONFIG_FIAB_PARAM_NOT_OK, parameter.line,
                                                         parameter.name(), value));
                else if (use != nullptr)
                    errors += use->set_parameter(static_cast<uint32_t>(code), node, false);
            }
        }
    }
    return errors;
}

// The caller has already excluded an empty text. The parsed term goes through tree_failure first,
// so that a failure belonging to an event tree is stored under the tree object's name.
uint32_t XML_CONFIG_PARSER::read_replace_failure(const XML_NODE& element, TLM0_CONFIG_FIAB& data)
{
    const char* text = element.value();
    const uint32_t node = parse_expression_text(study_->expressions, text, &study_->names, TEXT_TERM);
    if (node == 0)
        return counted(catalogue_->report(msg::XML_CONFIG_REPLACE_FAILURE_NOT_OK, element.line, text));
    return data.set_replace_failure(tree_failure(node), false);
}

// Recognises one shape only: a name access whose owner is a plain, still unresolved object name.
// Any other expression comes back unchanged.
uint32_t XML_CONFIG_PARSER::tree_failure(uint32_t node) const
{
    TLM1_EXPRESSION_TAB& expressions = study_->expressions;
    const TLM1_EXPRESSION access = expressions.node(node);
    if (access.key().op != unresolved_name_access_id)
        return node;
    const TLM1_EXPRESSION owner = access.operand2();
    // The owner must exist, be an object access, carry a name in w1 and have nothing in w2;
    // otherwise there is no single object name to convert.
    if (!owner || owner.key().op != unresolved_object_access_id || owner.key().w1 == 0 || owner.key().w2 != 0)
        return node;
    const uint32_t failure = access.key().w1;
    const uint32_t object_name = owner.key().w1;
    // The object must both exist and hold the failure for the node to be kept. An object that
    // exists without that variable is converted too, just like an unknown one.
    if (const TLM1_OBJECT* object = study_->find_object(object_name);
        object != nullptr && object->variable_table().find(failure) != nullptr)
        return node;
    // This must give the same form that the event-tree reader uses for its objects, which also
    // goes through tree_name, or the two names would not meet. Failure F of object A becomes F of
    // tree_name(A).
    const uint32_t tree_object = model_id(tree_name(study_->names.text(object_name)));
    const TLM1_EXPRESSION renamed = expressions.make_access(&unresolved_object_access, tree_object, 0);
    return expressions.make_access(&unresolved_name_access, failure, renamed.index()).index();
}

// Each call uses a fresh parser on the current study, so configurations from several files add up
// there.
bool read_xml_configuration(const char* file_name)
{
    if (is_empty(file_name))
        return true;
    XML_CONFIG_PARSER parser(&main_catalogue, current_study());
    return parser.read(file_name);
}

bool read_text_configuration(const char* file_name)
{
    bool ok = true;
    if (!is_empty(file_name)) {
        TLM0_CONFIG_PARSER parser(current_study());
        ok = parser.scan_file(file_name);
        if (ok)
            main_catalogue.report(msg::XML_info_configuration_ok, file_name);
    }
    // Depth 0 also removes contexts that a caller had pushed, unlike the XML readers, which
    // restore the depth they found. Callers must not rely on their own contexts after this call.
    main_catalogue.pop_context_to(0);
    return ok;
}
