// The lists of the knowledge base and of the study that the workbench fills
// its trees and tables with.
//
// Each list appends one element, named after the list, to the current answer
// element and one child per item, written by the knowledge base's own XML
// writers; without an answer element nothing is written.  Tables are walked
// in storage order, released entries skipped.  A name filter compares whole
// texts exactly; null or empty means no filter.
#pragma once

class TLM1_OBJECT;
class TLM1_TYPE;
class TLM_TYPOBJ;

// Each first checks that a knowledge base is loaded (require_knowledge_base).
// LIST_STAGES: one STAGE per name of each stage record.
void list_stages();
// LIST_GROUPS: one GROUP per declared group.
void list_groups();
// LIST_CLASSES: one CLASS per type, the root type included.
void list_classes();
// LIST_TERMINAL_CLASSES: one CLASS per type without sub-type.
void list_terminal_classes();

// LIST_VARIABLES (every variable of the class or object, with all its parts)
// or, failures_only, LIST_FAILURES (the failures that have reliability data,
// with their name and data).
void list_class_variables(const TLM_TYPOBJ& holder, const char* filter, bool failures_only);
// LIST_INTERFACES: one INTERFACE per interface definition of the class.
void list_class_interfaces(const TLM1_TYPE& type);
// LIST_INTERFACES: one INTERFACE per interface content of the object, with
// its objects.
void list_object_interfaces(const TLM1_OBJECT& object, const char* filter);
// LIST_INVERSES_INTERFACES: one OBJECT (NAME of the holder, INTERFACE of the
// content) per interface content of any object of the study that holds the
// object.  A filter that is no name of the knowledge base answers nothing.
void list_inverse_interfaces(const TLM1_OBJECT& object, const char* filter);
// LIST_OBJECTS: the objects of the study by class, only those of the class
// or of its sub-types when one is named (an unknown class is reported by its
// selection and lists nothing), only the deduced ones when asked.
void list_objects(const char* class_name, bool deduced_only);

// EVALUATE_EXPR_TLM1: the value of the expression text computed on the
// current object of the editing context in the instantiated study, as an
// EVALUATE_EXPR_TLM1 element whose EXPR_VALUE holds the value's text, an
// empty text when it could not be computed, or the text itself when it does
// not parse (the parser has said why).
void evaluate_expression(const char* text);
