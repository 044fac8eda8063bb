// What the readers and checks of the graphic descriptions share: the tag
// matching of the companion document and the located contexts of messages.
#pragma once

#include <cstdint>

#include "level1/kb/file_read_elt.h"
#include "support/messages/message_catalogue.h"
#include "support/text/tlm_symbol.h"
#include "utils/bloctab.h"

class XML_NODE;

// Whether the element has a text, and not an empty one.
bool gr_has_text(const XML_NODE& element);
// Whether the element's tag is the literal or the word of the keyword key in
// the current language.
bool gr_tagged(const XML_NODE& element, const char* literal, MESSAGE_NAME key);
// The first child so tagged, null when none.
const XML_NODE* gr_child(const XML_NODE& parent, const char* literal, MESSAGE_NAME key);
// The text of the first child so tagged interned in the names; 0 when there
// is no such child or it has no text.
uint32_t gr_child_name(const XML_NODE& parent, const char* literal, MESSAGE_NAME key, SYMBOL_TAB& names);
// The element's file (interned in the names) and line.
FILE_READ_ELT gr_position(const XML_NODE& element, SYMBOL_TAB& names);

// The first member of that name of a list of graphic members, null when none.
template <class T> const T* gr_member_named(const BLOCTAB<T>& list, uint32_t name)
{
    for (uint32_t i = 1; i <= list.nb_cur(); ++i)
        if (list.element(i)->name == name)
            return list.element(i);
    return nullptr;
}

// A context of main_catalogue located at a record's position, popped when
// the guard goes.
class GR_CONTEXT {
public:
    template <typename... ARGS>
    GR_CONTEXT(const FILE_READ_ELT& position, const SYMBOL_TAB& names, MESSAGE_NAME key, ARGS... args)
        : guard_(main_catalogue, names.text(position.file), position.line, MESSAGE_KEY(key), args...)
    {
    }

private:
    MESSAGE_CONTEXT_GUARD guard_;
};
