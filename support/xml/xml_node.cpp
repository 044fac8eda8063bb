// XML document model: building, copying, searching and pruning trees.
#include "support/xml/xml_node.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "support/xml/xml_writer.h"

// Builds, copies, searches and deletes trees of XML elements whose names and values are symbols of
// the shared name_table. The constructors and add methods turn texts and numbers into symbols,
// then store the result through append_child or the attribute table. Lookups by symbol rest on one
// index search for children and one for attributes, from which the node, value symbol or text is
// fetched. Positions count from 1, so index 0 can mean not found. Each node deletes its children
// when it is destroyed.
const char* symbol_text(uint32_t symbol) { return name_table.text(symbol); }

namespace {

uint32_t intern_or_none(const char* text) { return text ? name_table.intern(text) : 0; }
// Values are texts of the document (see DOCUMENT_TEXTS).
uint32_t value_or_none(const char* text) { return text ? name_table.intern_transient(text) : 0; }

// The const char* result makes add_attribute(name, bool) pick the text overload instead of calling
// itself.
const char* bool_text(bool value) { return value ? "VRAI" : "FAUX"; }

} // namespace

XML_ITEM::XML_ITEM(const char* name, const char* value)
    : name_(intern_or_none(name)), value_(value_or_none(value))
{
}

void XML_ITEM::set_name(const char* text) { name_ = intern_or_none(text); }

void XML_ITEM::set_value(const char* text) { value_ = value_or_none(text); }

// Compares characters, so name_table is not searched. An unnamed item reads as "" and therefore
// matches an empty text, but a null text matches nothing.
bool XML_ITEM::has_name(const char* text) const { return text && std::strcmp(name(), text) == 0; }

const char* XML_ITEM::value(bool empty_if_none) const
{
    // Tests the symbol, not the text: a value that is the empty text has its own nonzero symbol
    // and gives "" even when empty_if_none is false.
    if (value_)
        return name_table.text(value_);
    return empty_if_none ? "" : nullptr;
}

GLOBAL_NAME GLOBAL_NAME::rekey(const XML_ITEM& item, SYMBOL_TAB& other)
{
    // A file symbol has a meaning in name_table only, so its text is interned again in the other
    // table; 0 stays 0.
    return GLOBAL_NAME(item.file ? other.intern(name_table.text(item.file)) : 0, item.line);
}

// Parent and children keep their defaults, null and empty; copying the child pointers would make
// two destructors delete the same nodes.
XML_NODE::XML_NODE(const XML_NODE& other, shallow_copy) : XML_ITEM(other), attributes(other.attributes) {}

XML_NODE::XML_NODE(const XML_NODE& other) : XML_NODE(other, shallow_copy{})
{
    // Level by level with a work list, so that a deep tree takes no recursion.
    std::vector<std::pair<const XML_NODE*, XML_NODE*>> pending{{&other, this}};
    while (!pending.empty()) {
        auto [from, to] = pending.back();
        pending.pop_back();
        for (uint32_t i = 1; i <= from->nb_children(); ++i) {
            // Siblings keep their order although the work list is taken from its end: with
            // children A and B, both are appended first, then B's subtree is filled before A's.
            XML_NODE* copy = to->append_child(new XML_NODE(*from->child(i), shallow_copy{}));
            pending.emplace_back(from->child(i), copy);
        }
    }
}

XML_NODE::~XML_NODE() { delete_children(); }

void XML_NODE::delete_children()
{
    // Each node handed to delete has no children left, so deleting a deep
    // tree takes no recursion.
    std::vector<XML_NODE*> pending;
    for (uint32_t i = 1; i <= nb_children(); ++i)
        pending.push_back(child(i));
    children.clear();
    while (!pending.empty()) {
        XML_NODE* node = pending.back();
        pending.pop_back();
        for (uint32_t i = 1; i <= node->nb_children(); ++i)
            pending.push_back(node->child(i));
        // Must come before the delete: the destructor calls delete_children again, and a table
        // still filled would delete the queued children a second time.
        node->children.clear();
        delete node;
    }
}

// The node must come from new and have no other owner: it is not detached from a former parent,
// which would delete it as well.
XML_NODE* XML_NODE::append_child(XML_NODE* node)
{
    children.add(node);
    node->parent = this;
    return node;
}

XML_NODE* XML_NODE::insert_child(XML_NODE* node, uint32_t position)
{
    children.insert(node, position);
    node->parent = this;
    return node;
}

XML_NODE* XML_NODE::add_child(const char* name, const char* value)
{
    return append_child(new XML_NODE(name, value));
}

XML_NODE* XML_NODE::add_child_symbol(uint32_t name_symbol) { return append_child(new XML_NODE(name_symbol)); }

XML_NODE* XML_NODE::add_child_int(const char* name, int32_t value)
{
    // The longest text, "-2147483648", takes 11 characters and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return add_child(name, text);
}

XML_NODE* XML_NODE::add_child_bool(const char* name, bool value) { return add_child(name, bool_text(value)); }

XML_NODE* XML_NODE::add_child_real(const char* name, double value, int digits)
{
    // The value is left out here because number_symbol already returns a symbol, which is stored
    // directly.
    XML_NODE* node = add_child(name, nullptr);
    node->set_value_symbol(number_symbol(value, digits));
    return node;
}

XML_NODE* XML_NODE::add_child_real(const char* name, double value, const char* format)
{
    XML_NODE* node = add_child(name, nullptr);
    node->set_value_symbol(number_symbol(value, format));
    return node;
}

XML_NODE* XML_NODE::add_child_real(const char* name, float value)
{
    return add_child_real(name, double(value), "%g");
}

XML_NODE* XML_NODE::add_child_copy(const XML_NODE* node) { return append_child(new XML_NODE(*node)); }

XML_NODE* XML_NODE::insert_child_copy(const XML_NODE* node, uint32_t position)
{
    return insert_child(new XML_NODE(*node), position);
}

void XML_NODE::remove_child(uint32_t index)
{
    // The pointer must be used before its slot is refilled. Afterwards the former last child has
    // this index, so a loop that removes while counting up has to test the same index again.
    delete child(index);
    children.remove(index);
}

// Starting at child_index and repeating until 0 visits the children of one tag. The index must be
// a valid position, since that child is read at once.
uint32_t XML_NODE::next_child_same_name(uint32_t index) const
{
    uint32_t symbol = child(index)->name_symbol();
    for (uint32_t i = index + 1; i <= nb_children(); ++i)
        if (child(i)->name_symbol() == symbol)
            return i;
    return 0;
}

uint32_t XML_NODE::child_index_by_symbol(uint32_t symbol) const
{
    // Unnamed children carry symbol 0, so without this test a name unknown to the table would find
    // one of them.
    if (!symbol)
        return 0;
    for (uint32_t i = 1; i <= nb_children(); ++i)
        if (child(i)->name_symbol() == symbol)
            return i;
    return 0;
}

XML_NODE* XML_NODE::find_child_by_symbol(uint32_t symbol) const
{
    uint32_t i = child_index_by_symbol(symbol);
    return i ? child(i) : nullptr;
}

XML_NODE* XML_NODE::find_child_either(const char* name1, const char* name2) const
{
    XML_NODE* node = find_child(name1);
    return node ? node : find_child(name2);
}

uint32_t XML_NODE::child_value_symbol_by_symbol(uint32_t symbol) const
{
    XML_NODE* node = find_child_by_symbol(symbol);
    return node ? node->value_symbol() : 0;
}

const char* XML_NODE::child_text_by_symbol(uint32_t symbol) const
{
    // A missing child and a child without a value both arrive here as symbol 0 and read as "".
    return name_table.text(child_value_symbol_by_symbol(symbol));
}

uint32_t XML_NODE::attribute_index_by_symbol(uint32_t symbol) const
{
    if (!symbol)
        return 0;
    for (uint32_t i = 1; i <= nb_attributes(); ++i)
        if (attribute(i)->name_symbol() == symbol)
            return i;
    return 0;
}

XML_ATTRIBUTE* XML_NODE::find_attribute_by_symbol(uint32_t symbol) const
{
    uint32_t i = attribute_index_by_symbol(symbol);
    return i ? attribute(i) : nullptr;
}

uint32_t XML_NODE::attribute_value_symbol_by_symbol(uint32_t symbol) const
{
    XML_ATTRIBUTE* a = find_attribute_by_symbol(symbol);
    return a ? a->value_symbol() : 0;
}

const char* XML_NODE::attribute_text_by_symbol(uint32_t symbol) const
{
    return name_table.text(attribute_value_symbol_by_symbol(symbol));
}

XML_ATTRIBUTE* XML_NODE::add_attribute(const char* name, const char* value)
{
    // Names are not checked for duplicates: a second attribute of the same name is appended, and
    // lookups go on finding the first.
    return attributes.element(attributes.add(XML_ATTRIBUTE(name, value)));
}

XML_ATTRIBUTE* XML_NODE::add_attribute(const char* name, bool value)
{
    return add_attribute(name, bool_text(value));
}

XML_ATTRIBUTE* XML_NODE::add_attribute(const char* name, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return add_attribute(name, text);
}

XML_ATTRIBUTE* XML_NODE::add_attribute(const char* name, uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    return add_attribute(name, text);
}

XML_ATTRIBUTE* XML_NODE::add_attribute(const char* name, int64_t value)
{
    // Room for the 20 characters of the lowest int64_t and the closing zero.
    char text[24];
    std::snprintf(text, sizeof text, "%" PRId64, value);
    return add_attribute(name, text);
}

XML_ATTRIBUTE* XML_NODE::add_attribute_real(const char* name, double value, int digits)
{
    XML_ATTRIBUTE* a = add_attribute(name, static_cast<const char*>(nullptr));
    a->set_value_symbol(number_symbol(value, digits));
    return a;
}

XML_ATTRIBUTE* XML_NODE::add_attribute_real(const char* name, double value, const char* format)
{
    XML_ATTRIBUTE* a = add_attribute(name, static_cast<const char*>(nullptr));
    a->set_value_symbol(number_symbol(value, format));
    return a;
}

XML_ATTRIBUTE* XML_NODE::add_attribute_real(const char* name, float value, const char* format)
{
    return add_attribute_real(name, double(value), format);
}

XML_ATTRIBUTE* XML_NODE::add_attribute_symbol(uint32_t name_symbol)
{
    return attributes.element(attributes.add(XML_ATTRIBUTE(name_symbol)));
}

XML_ATTRIBUTE* XML_NODE::add_attribute_record(const XML_ATTRIBUTE& record)
{
    return attributes.element(attributes.add(record));
}

XML_ATTRIBUTE* XML_NODE::insert_attribute(const XML_ATTRIBUTE& record, uint32_t position)
{
    return attributes.insert(record, position);
}

void XML_NODE::remove_attribute(uint32_t index) { attributes.remove(index); }

XML_ATTRIBUTE* XML_NODE::set_attribute(const char* name, const char* value)
{
    XML_ATTRIBUTE* a = find_attribute(name);
    if (!a)
        return add_attribute(name, value);
    a->set_value(value);
    return a;
}

void XML_NODE::set_schema_location(const char* location)
{
    static const char* const namespace_name = "xmlns:xsi";
    static const char* const location_name = "xsi:noNamespaceSchemaLocation";
    if (location && *location) {
        set_attribute(namespace_name, "http://www.w3.org/2001/XMLSchema-instance");
        set_attribute(location_name, location);
        return;
    }
    for (const char* name : {namespace_name, location_name}) {
        // Searched anew for each name because a removal moves the last attribute: with namespace,
        // id and location at 1, 2 and 3, removing the first brings location to 1.
        uint32_t i = attribute_index(name);
        if (i)
            remove_attribute(i);
    }
}
