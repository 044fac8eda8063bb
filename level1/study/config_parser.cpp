// Configuration blocks of a level-1 text.
#include "level1/study/config_parser.h"
#include "level1/study/study_messages.h"
#include "support/messages/message_names.h"

TLM0_CONFIG_PARSER::TLM0_CONFIG_PARSER(TLM0_MODEL* model) : TLM1_PARSER(model), study_(model) {}

void TLM0_CONFIG_PARSER::set_description(uint32_t text)
{
    if (!configuration_) {
        TLM1_PARSER::set_description(text);
        return;
    }
    check(configuration_->set_description(text, *names()));
}

void TLM0_CONFIG_PARSER::begin_configuration(const TOKEN_VALUE* location, uint32_t name)
{
    // One is current here only when an earlier parse was abandoned inside
    // it; its contexts went with that parse.
    in_values_ = false;
    // The depth is kept with the item so that drop_configuration can pop the contexts back to
    // where they stood before this block.
    const uint32_t depth = push_item_context(msg::ALL_in_the_configuration, location, name);
    const FILE_READ_ELT position = position_of(location);
    configuration_.item = std::make_unique<TLM0_CONFIGURATION>(position.file, position.line, name);
    configuration_.depth = depth;
}

void TLM0_CONFIG_PARSER::begin_values(const TOKEN_VALUE* location)
{
    values_depth_ = push_item_context(msg::ALL_in_the_definitions_of_values, location, 0u);
    in_values_ = true;
}

void TLM0_CONFIG_PARSER::set_configured_value(const TOKEN_VALUE* location, uint32_t object, uint32_t variable,
                                              uint32_t value)
{
    // An entry met while no configuration is current is ignored without a message.
    if (configuration_)
        configuration_->add_assignment(object, variable, position_of(location), value);
}

// May be called twice: the parser ends the block normally and drop_configuration calls this again,
// so in_values_ keeps the same depth from being popped a second time.
void TLM0_CONFIG_PARSER::end_values()
{
    if (!in_values_)
        return;
    pop_item_context(values_depth_);
    in_values_ = false;
}

void TLM0_CONFIG_PARSER::end_configuration()
{
    // The study gets the item by reference and the drop below destroys it whether or not the study
    // accepted it.
    if (configuration_)
        check(study_->add_configuration(*configuration_.get()));
    drop_configuration();
}

void TLM0_CONFIG_PARSER::drop_configuration()
{
    if (!configuration_)
        return;
    // The values context was pushed inside the configuration's, so it is popped first.
    end_values();
    pop_item_context(configuration_.depth);
    configuration_.item.reset();
}
