// The reader of a knowledge base's companion XML document
// (level1/io/kb_xml_reader.cpp).
#pragma once

class TLM1_MODEL;
class XML_NODE;

// Reads the companion document, read after the text base, into the base:
// true when every element was read and inserted without error.  A root other
// than "BDC" or "KB" reads nothing; otherwise the base is marked modified.
bool read_xml_node(const XML_NODE& root, TLM1_MODEL& kb);
