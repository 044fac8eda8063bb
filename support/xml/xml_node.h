// XML document model.
//
// A document is a tree of XML_NODE elements.  Each element and attribute is
// an XML_ITEM {file, line, name, value} whose name and value are symbols of
// the process-wide name_table (0 = none; the empty text is a symbol of its
// own), so comparing tags is comparing numbers.  A node owns its children
// (block table of pointers, in document order) and its attributes (block
// table of records).  Removing a child or an attribute moves the last one
// into its place: the order of the others is not kept.
//
// Lookups by a name text use name_table.find and never add the text; a text
// the table does not hold, like the symbol 0, finds nothing.
#pragma once

#include <cstdint>
#include <ostream>

#include "support/text/tlm_symbol.h"
#include "utils/bloctab.h"

// Text of a name_table symbol, "" for 0.
const char* symbol_text(uint32_t symbol);

class XML_ITEM {
public:
    uint32_t file = 0; // symbol of the file the item was read from
    uint32_t line = 0; // line where the reader created it

    XML_ITEM() = default;
    // Name and value interned; a null text gives 0.
    XML_ITEM(const char* name, const char* value);
    explicit XML_ITEM(uint32_t name_symbol) : name_(name_symbol) {}

    void set_name(const char* text);
    void set_name_symbol(uint32_t symbol) { name_ = symbol; }
    void set_value(const char* text);
    uint32_t set_value_symbol(uint32_t symbol) { return value_ = symbol; }

    uint32_t name_symbol() const { return name_; }
    uint32_t value_symbol() const { return value_; }
    // The name text, "" when none.
    const char* name() const { return symbol_text(name_); }
    // True when the name text is exactly the text.
    bool has_name(const char* text) const;
    // The value text; without a value, "" when empty_if_none, else null.
    const char* value(bool empty_if_none = true) const;

private:
    uint32_t name_ = 0;
    uint32_t value_ = 0;
};

struct XML_ATTRIBUTE : XML_ITEM {
    using XML_ITEM::XML_ITEM;
};

class XML_NODE : public XML_ITEM {
public:
    XML_NODE* parent = nullptr;
    BLOCTAB<XML_NODE*> children{10};
    BLOCTAB<XML_ATTRIBUTE> attributes{10};

    explicit XML_NODE(uint32_t name_symbol) : XML_ITEM(name_symbol) {}
    XML_NODE(const char* name, const char* value) : XML_ITEM(name, value) {}
    // Deep copy: item, attributes and every child; the copy has no parent.
    XML_NODE(const XML_NODE& other);
    XML_NODE& operator=(const XML_NODE&) = delete;
    // Deletes the whole subtree (without recursion, whatever its depth).
    ~XML_NODE();

    uint32_t nb_children() const { return children.nb_cur(); }
    XML_NODE* child(uint32_t i) const { return *children.element(i); }
    uint32_t nb_attributes() const { return attributes.nb_cur(); }
    XML_ATTRIBUTE* attribute(uint32_t i) const { return attributes.element(i); }

    // Children: each new or given node is owned by this node afterwards.
    XML_NODE* add_child(const char* name, const char* value = nullptr);
    XML_NODE* add_child_symbol(uint32_t name_symbol);
    XML_NODE* add_child_int(const char* name, int32_t value); // "%d"
    XML_NODE* add_child_bool(const char* name, bool value);   // "VRAI" / "FAUX"
    XML_NODE* add_child_real(const char* name, double value, int digits);
    XML_NODE* add_child_real(const char* name, double value, const char* format);
    XML_NODE* add_child_real(const char* name, float value); // "%g"
    XML_NODE* append_child(XML_NODE* node);
    // At a 1-based position, the following children one place up.
    XML_NODE* insert_child(XML_NODE* node, uint32_t position);
    XML_NODE* add_child_copy(const XML_NODE* node);
    XML_NODE* insert_child_copy(const XML_NODE* node, uint32_t position);
    // Deletes child i with its subtree; the last child takes its place.
    void remove_child(uint32_t index);
    void delete_children();
    // Next child after index with the same tag as child index; 0 when none.
    uint32_t next_child_same_name(uint32_t index) const;

    // Lookups: the first match in table order.
    XML_NODE* find_child(const char* name) const { return find_child_by_symbol(name_table.find(name)); }
    XML_NODE* find_child_by_symbol(uint32_t symbol) const;
    XML_NODE* find_child_either(const char* name1, const char* name2) const;
    uint32_t child_index(const char* name) const { return child_index_by_symbol(name_table.find(name)); }
    uint32_t child_index_by_symbol(uint32_t symbol) const;
    uint32_t child_value_symbol(const char* name) const
    {
        return child_value_symbol_by_symbol(name_table.find(name));
    }
    uint32_t child_value_symbol_by_symbol(uint32_t symbol) const;
    const char* child_text(const char* name) const { return child_text_by_symbol(name_table.find(name)); }
    const char* child_text_by_symbol(uint32_t symbol) const;
    // A pointer into the attribute table, valid until the table changes.
    XML_ATTRIBUTE* find_attribute(const char* name) const
    {
        return find_attribute_by_symbol(name_table.find(name));
    }
    XML_ATTRIBUTE* find_attribute_by_symbol(uint32_t symbol) const;
    uint32_t attribute_index(const char* name) const
    {
        return attribute_index_by_symbol(name_table.find(name));
    }
    uint32_t attribute_index_by_symbol(uint32_t symbol) const;
    uint32_t attribute_value_symbol(const char* name) const
    {
        return attribute_value_symbol_by_symbol(name_table.find(name));
    }
    uint32_t attribute_value_symbol_by_symbol(uint32_t symbol) const;
    const char* attribute_text(const char* name) const
    {
        return attribute_text_by_symbol(name_table.find(name));
    }
    const char* attribute_text_by_symbol(uint32_t symbol) const;

    // Attributes, appended {0, 0, name, value}; each returns the new record
    // (valid until the table changes).
    XML_ATTRIBUTE* add_attribute(const char* name, const char* value); // null: no value
    XML_ATTRIBUTE* add_attribute(const char* name, bool value);        // "VRAI" / "FAUX"
    XML_ATTRIBUTE* add_attribute(const char* name, int32_t value);
    XML_ATTRIBUTE* add_attribute(const char* name, uint32_t value); // "%u"
    XML_ATTRIBUTE* add_attribute(const char* name, int64_t value);
    XML_ATTRIBUTE* add_attribute_real(const char* name, double value, int digits);
    XML_ATTRIBUTE* add_attribute_real(const char* name, double value, const char* format);
    XML_ATTRIBUTE* add_attribute_real(const char* name, float value, const char* format);
    XML_ATTRIBUTE* add_attribute_symbol(uint32_t name_symbol); // no value
    XML_ATTRIBUTE* add_attribute_record(const XML_ATTRIBUTE& record);
    XML_ATTRIBUTE* insert_attribute(const XML_ATTRIBUTE& record, uint32_t position);
    // Removes attribute i; the last attribute takes its place.
    void remove_attribute(uint32_t index);
    // Sets (or, for a null or empty location, removes) the schema-instance
    // namespace and the no-namespace schema location.
    void set_schema_location(const char* location);

    // Writes the node and its subtree: indented by `indentation` tabs (one
    // more per level) when it is 0 or more, compact when it is negative.
    void write(std::ostream& os, int indentation) const;
    // Declaration, optional style sheet and document type, then the tree.
    void write_document(std::ostream& os, const char* doctype, const char* stylesheet) const;

private:
    struct shallow_copy {};
    // Item and attributes only.
    XML_NODE(const XML_NODE& other, shallow_copy);
    XML_ATTRIBUTE* set_attribute(const char* name, const char* value);
};
