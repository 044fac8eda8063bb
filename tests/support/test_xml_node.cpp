// XML document model: building, lookups, removal, copies, attributes.
#include "support/xml/xml_node.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Lists the names of the children in their current order. Children are numbered from 1 up to and
// including nb_children(), and 0 is kept for no child.
std::vector<std::string> child_names(const XML_NODE& n)
{
    std::vector<std::string> v;
    for (uint32_t i = 1; i <= n.nb_children(); ++i)
        v.push_back(n.child(i)->name());
    return v;
}

TEST(XmlItem, NamesValuesAndTheEmptyText)
{
    XML_ITEM none(nullptr, nullptr);
    EXPECT_EQ(none.name_symbol(), 0u);
    EXPECT_STREQ(none.name(), "");
    // The flag chooses what a missing value looks like: null with false, an empty text with true.
    // Code that has to tell missing from empty passes false.
    EXPECT_EQ(none.value(false), nullptr);
    EXPECT_STREQ(none.value(true), "");

    XML_ITEM empty("ITEM_EMPTY_VALUE", "");
    // An empty value is a real one: it has the symbol of the empty text, which is not 0, while a
    // null value has symbol 0.
    EXPECT_EQ(empty.value_symbol(), name_table.find(""));
    EXPECT_NE(empty.value_symbol(), 0u);
    EXPECT_STREQ(empty.value(false), "");

    XML_ITEM item("ITEM_NAME", "v\xe9");
    EXPECT_TRUE(item.has_name("ITEM_NAME"));
    EXPECT_FALSE(item.has_name("ITEM_NAM"));
    EXPECT_FALSE(item.has_name(nullptr));
    EXPECT_STREQ(item.value(false), "v\xe9");
    item.set_value(nullptr);
    EXPECT_EQ(item.value_symbol(), 0u);
    uint32_t w = name_table.intern("w");
    EXPECT_EQ(item.set_value_symbol(w), w);
    EXPECT_STREQ(item.value(), "w");
    item.set_name("ITEM_RENAMED");
    EXPECT_TRUE(item.has_name("ITEM_RENAMED"));
    EXPECT_EQ(item.file, 0u);
    EXPECT_EQ(item.line, 0u);
    EXPECT_STREQ(symbol_text(0), "");
}

TEST(XmlNode, LookupsNeverAddNames)
{
    // The name table keeps every name for the life of the process: a name of
    // its own for each run of the test.
    static int run = 0;
    const std::string unused = "NAME_NO_DOCUMENT_USES_" + std::to_string(++run);
    const char* name = unused.c_str();
    XML_NODE root("ROOT", nullptr);
    root.add_child("LOOKUP_A", "1");
    // Counted after the tree is built, so a name interned by one of the lookups below would change
    // it.
    uint32_t before = name_table.nb_symbols();
    EXPECT_EQ(root.find_child(name), nullptr);
    EXPECT_EQ(root.child_index(name), 0u);
    EXPECT_STREQ(root.child_text(name), "");
    EXPECT_EQ(root.find_attribute(name), nullptr);
    EXPECT_STREQ(root.attribute_text(name), "");
    EXPECT_EQ(root.find_child(nullptr), nullptr);
    EXPECT_EQ(name_table.nb_symbols(), before);
    EXPECT_EQ(name_table.find(name), 0u);
    // The counterpart of the lookups: building a node does enter its name in the table.
    root.add_child(name, nullptr);
    EXPECT_NE(name_table.find(name), 0u);

    // A nameless child is not found by the symbol 0.
    root.add_child_symbol(0);
    EXPECT_EQ(root.find_child_by_symbol(0), nullptr);
    EXPECT_EQ(root.child_index_by_symbol(0), 0u);
}

TEST(XmlNode, ChildrenLookupsAndValues)
{
    XML_NODE root("ROOT", nullptr);
    root.add_child("B", "second");
    root.add_child("A", "first");
    root.add_child("A", "again");
    root.add_child_int("I", -12);
    root.add_child_bool("T", true);
    root.add_child_bool("F", false);
    // The number is a count of significant digits, not of decimals: 3.14159 with 3 gives "3.14".
    // The line after next passes a printf format instead and gets two decimals.
    root.add_child_real("R", 3.14159, 3);
    root.add_child_real("G", 1e-7f);
    root.add_child_real("P", 2.0, "%.2f");
    EXPECT_EQ(root.child(1)->parent, &root);
    EXPECT_STREQ(root.child_text("A"), "first");
    EXPECT_EQ(root.child_index("A"), 2u);
    EXPECT_EQ(root.child_value_symbol("B"), name_table.find("second"));
    EXPECT_STREQ(root.child_text("I"), "-12");
    // Truth values are stored as the words VRAI and FAUX; code that compares the text must expect
    // these and not 1 and 0.
    EXPECT_STREQ(root.child_text("T"), "VRAI");
    EXPECT_STREQ(root.child_text("F"), "FAUX");
    EXPECT_STREQ(root.child_text("R"), "3.14");
    EXPECT_STREQ(root.child_text("G"), "1e-07");
    EXPECT_STREQ(root.child_text("P"), "2.00");
    // The order of the arguments decides, not the order of the children: B is child 1 and A is
    // child 2, yet A is returned.
    EXPECT_STREQ(root.find_child_either("A", "B")->value(), "first") << "the first name wins";
    EXPECT_STREQ(root.find_child_either("MISSING", "B")->value(), "second");
    EXPECT_EQ(root.find_child_either("MISSING", "MISSING_TOO"), nullptr);

    std::vector<uint32_t> as;
    // Visits each child of one name. The index 0 means there is none left and ends the loop, which
    // works because numbering starts at 1.
    for (uint32_t i = root.child_index("A"); i; i = root.next_child_same_name(i))
        as.push_back(i);
    EXPECT_EQ(as, (std::vector<uint32_t>{2, 3}));
    EXPECT_EQ(root.next_child_same_name(root.nb_children()), 0u);
}

TEST(XmlNode, InsertRemoveAndDelete)
{
    XML_NODE root("ROOT", nullptr);
    for (const char* n : {"C1", "C2", "C3"})
        root.add_child(n, nullptr)->add_child("DEEP", "x");
    // The last child moves into the gap: C1, C2, C3 becomes C3, C2. Order is not kept, and a loop
    // that removes while counting upwards would skip the child moved in.
    root.remove_child(1);
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"C3", "C2"}));
    // Insertion does keep the order and shifts the later children up. A position one past the end,
    // 4 with three children, appends.
    XML_NODE* n = root.insert_child(new XML_NODE("C0", nullptr), 1);
    EXPECT_EQ(n->parent, &root);
    root.insert_child(new XML_NODE("C9", nullptr), 4);
    EXPECT_EQ(child_names(root), (std::vector<std::string>{"C0", "C3", "C2", "C9"}));
    XML_NODE* other = new XML_NODE("OTHER", nullptr);
    // The node is handed over to root, which sets its parent; the test does not delete it itself.
    root.append_child(other);
    EXPECT_EQ(other->parent, &root);
    root.delete_children();
    EXPECT_EQ(root.nb_children(), 0u);
}

TEST(XmlNode, DeepCopiesBelongToTheCopy)
{
    XML_NODE src("SRC", "v");
    src.file = name_table.intern("file.xml");
    src.line = 7;
    src.add_attribute("K", "1");
    XML_NODE* a = src.add_child("A", nullptr);
    a->add_child("A1", "x")->add_attribute("Q", "2");
    src.add_child("B", "y");

    XML_NODE copy(src);
    // The copy stands alone even if its source had a parent. Inside it, each parent pointer has to
    // lead to the copied node, otherwise it would dangle once the source is deleted.
    EXPECT_EQ(copy.parent, nullptr);
    EXPECT_EQ(copy.file, src.file);
    EXPECT_EQ(copy.line, 7u);
    EXPECT_STREQ(copy.value(), "v");
    EXPECT_STREQ(copy.attribute_text("K"), "1");
    ASSERT_EQ(copy.nb_children(), 2u);
    EXPECT_NE(copy.child(1), a);
    EXPECT_EQ(copy.child(1)->parent, &copy);
    EXPECT_EQ(copy.child(1)->child(1)->parent, copy.child(1));
    EXPECT_STREQ(copy.child(1)->child(1)->attribute_text("Q"), "2");
    EXPECT_EQ(child_names(copy), child_names(src));

    XML_NODE holder("H", nullptr);
    holder.add_child("FIRST", nullptr);
    XML_NODE* c = holder.insert_child_copy(a, 1);
    EXPECT_EQ(c->parent, &holder);
    XML_NODE* whole = holder.add_child_copy(&src);
    // The copy inserted at position 1 pushed FIRST to 2, so the appended one is child 3.
    EXPECT_EQ(whole, holder.child(3));
    EXPECT_EQ(whole->child(1)->parent, whole);
    EXPECT_EQ(child_names(holder), (std::vector<std::string>{"A", "FIRST", "SRC"}));
    src.delete_children();
    EXPECT_STREQ(holder.child(1)->child_text("A1"), "x") << "copies are independent";
}

TEST(XmlNode, VeryDeepTreesAreCopiedAndDeletedWithoutRecursion)
{
    XML_NODE* root = new XML_NODE("DEEP_ROOT", nullptr);
    XML_NODE* n = root;
    // One chain of 200000 nodes: a copy or a delete that called itself for each level would need
    // as many stack frames and could exhaust the stack.
    for (int i = 0; i < 200000; ++i)
        n = n->add_child("D", nullptr);
    XML_NODE* copy = new XML_NODE(*root);
    // The original goes before the copy is walked, so a node shared by both would be noticed.
    delete root;
    XML_NODE* m = copy;
    int depth = 0;
    while (m->nb_children()) {
        m = m->child(1);
        ++depth;
    }
    EXPECT_EQ(depth, 200000);
    delete copy;
}

TEST(XmlNode, Attributes)
{
    XML_NODE node("N", nullptr);
    node.add_attribute("S", "text");
    // A null value gives symbol 0, yet attribute_text returns an empty text for it, so the text
    // alone does not tell it from an empty value.
    node.add_attribute("NV", static_cast<const char*>(nullptr));
    node.add_attribute("B", true);
    node.add_attribute("I", int32_t(-5));
    // Larger than a signed 32-bit number can hold: printed as int32_t it would come out as
    // -294967296. The next line does the same for the 64-bit form.
    node.add_attribute("U", uint32_t(4000000000u));
    node.add_attribute("L", int64_t(-9000000000LL));
    // Leading zeros are not significant digits, so three of them give 0.00123.
    node.add_attribute_real("R", 0.00123456, 3);
    node.add_attribute_real("F", 0.5f, "%.3f");
    struct Case {
        const char* name;
        const char* text;
    };
    for (Case c :
         {Case{"S", "text"}, Case{"NV", ""}, Case{"B", "VRAI"}, Case{"I", "-5"}, Case{"U", "4000000000"},
          Case{"L", "-9000000000"}, Case{"R", "0.00123"}, Case{"F", "0.500"}})
        EXPECT_STREQ(node.attribute_text(c.name), c.text) << c.name;
    EXPECT_EQ(node.attribute_value_symbol("NV"), 0u);
    EXPECT_EQ(node.attribute_index("I"), 4u);

    XML_ATTRIBUTE* sym = node.add_attribute_symbol(name_table.intern("SYM"));
    EXPECT_EQ(sym->value_symbol(), 0u);
    XML_ATTRIBUTE rec("REC", "r");
    node.add_attribute_record(rec);
    XML_ATTRIBUTE* ins = node.insert_attribute(XML_ATTRIBUTE("FIRST", "f"), 1);
    EXPECT_STREQ(ins->name(), "FIRST");
    // The insertion at 1 moved "S" from 1 to 2.
    EXPECT_EQ(node.attribute_index("S"), 2u);
    uint32_t count = node.nb_attributes();
    // Removal works as it does for children: the last attribute fills the gap, so positions noted
    // earlier may now belong to another attribute.
    node.remove_attribute(1);
    EXPECT_EQ(node.nb_attributes(), count - 1);
    EXPECT_STREQ(node.attribute(1)->name(), "REC") << "the last attribute takes the place";
}

TEST(XmlNode, SchemaLocation)
{
    XML_NODE node("N", nullptr);
    node.add_attribute("KEEP", "k");
    node.set_schema_location("a.xsd");
    // The second call replaces the location and adds nothing: KEEP, the namespace declaration and
    // the location make 3.
    node.set_schema_location("b.xsd");
    EXPECT_EQ(node.nb_attributes(), 3u);
    EXPECT_STREQ(node.attribute_text("xmlns:xsi"), "http://www.w3.org/2001/XMLSchema-instance");
    EXPECT_STREQ(node.attribute_text("xsi:noNamespaceSchemaLocation"), "b.xsd");
    // An empty location removes both attributes, the namespace declaration included. Null does the
    // same and does no harm when nothing is left to remove.
    node.set_schema_location("");
    EXPECT_EQ(node.nb_attributes(), 1u);
    EXPECT_STREQ(node.attribute(1)->name(), "KEEP");
    node.set_schema_location(nullptr);
    EXPECT_EQ(node.nb_attributes(), 1u);
}

TEST(XmlNode, RekeyedPosition)
{
    XML_NODE node("N", nullptr);
    node.file = name_table.intern("kb.xml");
    node.line = 12;
    SYMBOL_TAB other;
    // The node's file is a symbol of name_table, so its text is entered in the other table under a
    // symbol of that table; the line number is carried over as the value.
    GLOBAL_NAME g = GLOBAL_NAME::rekey(node, other);
    EXPECT_STREQ(other.text(g.name()), "kb.xml");
    EXPECT_EQ(g.value(), 12u);
}

} // namespace
