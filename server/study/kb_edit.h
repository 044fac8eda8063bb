// Editing of the knowledge base by requests: the editing context and the
// operations the editing, list and expression requests call on it.
//
// The context is process-wide and lives inside one request: the current class
// or object, the selected variable of that class or object, and the working
// copies that an edit changes instead of the knowledge base itself (of a
// variable, of a failure's reliability data, of an interface content of the
// current object).  The end of the request (end_object_request,
// end_class_request) checks and commits the working copies, or discards them,
// and empties the context.  Only the creation, renaming and deletion of
// objects and variables act on the knowledge base directly.
//
// Every operation acts on the current study (server/study/session.h) and
// reports through the main catalogue; each returns true on success, and a
// null text reads as an empty one.  Elements that a request creates carry the
// source position {origin name, line 0}.
#pragma once

#include <cstdint>

#include "level1/kb/tlm1_variable.h"
#include "support/text/zstring.h"
#include "utils/bloctab.h"

class TLM0_INTERFACE;
class TLM1_OBJECT;
class TLM1_TYPE;
class TLM_FIAB_DATA;

// ------------------------------------------------------------ the context

// The items of the context, null when none.
TLM1_TYPE* edit_current_class();
TLM1_OBJECT* edit_current_object();
TLM1_VARIABLE* edit_selected_variable();
TLM1_VARIABLE* edit_working_copy();

// Discards every working copy and empties the context; the request dispatch
// calls it before each request.
void clear_edit_context();

// ------------------------------------------------------------ selection

// Makes the named type the current class (XML_no_type_name_specified,
// XML_type_unknown).
bool edit_select_class(const char* name);
// Without a class name (null or empty), makes the named object of the study
// the current object; with one, creates the object of that class, which then
// is current (none after a failure).
bool edit_select_object(const char* name, const char* class_name);
// Selects the named variable of the current object (of the current class when
// there is no current object).  creation_kind 0: the variable must exist; for
// modification it must be the object's own, and a working copy of it is made.
// Another kind (4 attribute, 1 constant, 3 effect, 5 failure): the name must
// be free and a new identifier; a new variable of that kind becomes the
// working copy.  A failure leaves neither a selected variable nor a working copy.
bool edit_select_variable(const char* name, bool for_modification, VARIABLE_KIND creation_kind);

// ------------------------------------------------------------ objects and variables

// Renames the current object (and every reference to it).
bool edit_rename_object(const char* new_name);
// Deletes the current object (and every reference to it); no current object
// afterwards, in every case.
bool edit_delete_object();
// Renames the selected variable of the current object.
bool edit_rename_variable(const char* new_name);
// Removes the selected variable from the current object; no selected variable
// and no working copy afterwards.
bool edit_delete_variable();

// ------------------------------------------------------------ setters of the working copy

// Each takes the text of its request element; a null or empty text changes
// nothing and succeeds, but for edit_set_default, for which it clears the
// value expression.
bool edit_set_default(const char* text);
bool edit_set_role(const char* text);
bool edit_set_reinit(const char* text);
bool edit_set_label(const char* text);
bool edit_set_edition(const char* text);
// The domain: "BOOLEEN", "ENTIER", "REEL", or a word beginning with "ENUM"
// with the listed values; a null or empty word changes nothing.
bool set_pending_domain(const char* type_word, const BLOCTAB<ZSTRING>& values);

// ------------------------------------------------------------ reliability data

// Takes the selected variable's reliability data for the edit; with create,
// makes the current reliability data that the setters below change.
bool begin_failure_edit(bool create);
bool edit_set_default_model(const char* text);
bool edit_set_replace_failure(const char* text);
// The use of the model (added when missing) and, with a value text, the
// value of one of its parameters.
bool edit_set_model_parameter(const char* model, const char* parameter, const char* value);
// The groups (looked up without insertion).
bool set_pending_failure_groups(const BLOCTAB<ZSTRING>& groups);

// ------------------------------------------------------------ interface contents

// Selects the current object's content of the interface; with
// make_working_copy, the working content becomes a copy of it.
bool select_interface(const char* name, bool make_working_copy);
// Replaces (replace), removes (remove) or adds the named objects in the working content.
bool edit_pending_interface(const BLOCTAB<ZSTRING>& names, bool replace, bool remove);

// ------------------------------------------------------------ end of a request

// Each commits its working copy after checking it, or discards it (discard),
// and clears it; true when nothing failed.
bool commit_pending_failure(bool discard);
bool commit_pending_variable(bool discard);
bool commit_pending_interface(bool discard);
// Commits (or discards) the pending variable and interface edits, then leaves
// no current object; true when neither commit failed.
bool end_object_request(bool discard);
// Discards the pending edits and leaves no current class.
bool end_class_request();

// ------------------------------------------------------------ class lists and verification

// Append LIST_FATHERS_CLASSES (ancestors) or LIST_CHILDREN_CLASSES
// (descendants) of the current class to the current answer element.
void list_father_classes();
void list_child_classes();
// Verifies the expression in the context of the current object, else class,
// else the root type; reports XML_verif_ok when it verifies.  domain: the
// selected variable's domain code when there is no working copy.
void edit_verify_expression(const char* text, uint32_t domain);
