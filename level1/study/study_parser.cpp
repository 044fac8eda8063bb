// Objects, refused types and the GLOBAL block of a study text.
#include "level1/study/study_parser.h"

#include <memory>

#include "level1/study/study_messages.h"
#include "level1/text/display_text.h"
#include "support/messages/message_names.h"
#include "support/text/tlm_symbol.h"

// Turns the openings of objects, types and GLOBAL blocks into items that the parser holds until
// their end. Each begin method builds the item and hands it over with a depth of the message
// context. end_type() then tells a GLOBAL block from a refused type by whether an object is held.
TLM0_PARSER::TLM0_PARSER(TLM0_MODEL* model) : TLM0_CONFIG_PARSER(model) {}

void TLM0_PARSER::begin_object(const TOKEN_VALUE* location, uint32_t name, uint32_t type, uint32_t kind)
{
    const uint32_t depth = push_item_context(msg::ALL_in_the_object, location, name);
    // Any kind other than OBJECT_SYSTEM makes an ordinary object.
    hold_object(std::make_unique<TLM1_OBJECT>(position_of(location), name, type, kind == OBJECT_SYSTEM),
                depth);
}

void TLM0_PARSER::begin_type(const TOKEN_VALUE* location, uint32_t name)
{
    const FILE_READ_ELT position = position_of(location);
    // Name 0 stands for the GLOBAL block; any other name is a type definition.
    if (name != 0) {
        main_catalogue.report_at(names()->text(position.file), position.line,
                                 msg::ALL_no_type_definition_in_BDF, names()->text(name));
        mark_failed();
        // No context is pushed for a refused type, so the depth given is the present one.
        hold_type(std::make_unique<TLM1_TYPE>(position, name), main_catalogue.context_depth());
        return;
    }
    const char* object_text = display_word(msg::INST_GLOBAL_OBJ_keyword);
    const uint32_t depth = push_item_context(msg::ALL_in_the_object, location, object_text);
    const uint32_t object_name = names()->intern(object_text);
    const uint32_t type_name = names()->intern(display_word(msg::INST_GLOBAL_keyword));
    // The last argument makes it a system object, as OBJECT_SYSTEM does in begin_object().
    hold_object(std::make_unique<TLM1_OBJECT>(position, object_name, type_name, true), depth);
}

void TLM0_PARSER::end_type()
{
    if (object_) {
        if (ok())
            check(model_->add_object(*object_.get()));
        // Dropped whether or not the model took it.
        drop_object();
        return;
    }
    drop_type();
}
