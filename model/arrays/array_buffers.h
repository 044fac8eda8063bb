// Work buffers of the array runtime, the mark that holds their tops, the
// allocators and the index functions shared by all array operations.
//
// Every array temporary of the model lives on one of four fixed buffers
// (reals, integers, dimension sizes, text pointers): an allocation moves the
// buffer's top forward, and a group of temporaries is released at once by
// putting the tops back to a saved mark.  Nothing here takes memory from the
// heap.  A function that returns an array allocates its result first, then
// takes m = PushMark(), allocates its temporaries and calls PopMark(m) before
// it returns.  The characters of texts live on the character buffer of
// model/strings/string_buffer.h, which ResetMarks releases too.
//
// Failures (buffer full, negative size, index out of bounds, subscript list
// too long) are model errors raised through modelAssert: they do not return.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "simrun/model_interface.h"

// Capacities of the buffers, in elements.
enum : int32_t {
    kRealbufferSize = 7000000,
    kIntegerbufferSize = 50000,
    kSizebufferSize = 50000,
    kStringbufferSize = 10000,
    kVAHandlerSize = 100
};

// The four tops (each the next free element of its buffer).
struct ArrayPlace {
    double* Realbuffer;
    int32_t* Integerbuffer;
    int32_t* Sizebuffer;
    char** Stringbuffer;
};

// The mark: the tops in use and the place of the most recent PushMark.
struct ArrayMark {
    ArrayPlace place;
    ArrayPlace markedPlace;
};

// Subscript kinds of a subscript list.
enum SubscriptKind : int32_t {
    skColon = 0,   // the whole dimension
    skRange = 1,   // start, stop (stored start, 1, stop)
    skStrided = 2, // start, stride, stop
    skVector = 3,  // an IntegerArray of indices, by value
    skScalar = 4,  // one index (the dimension is dropped)
    skEnd = 5      // end of the list
};

// One entry of the subscript table: the kind, its integer words and, for a
// vector subscript, its index array.
struct SubscriptEntry {
    int32_t kind;
    int32_t words[3];
    IntegerArray vector;
};

extern "C" {

extern double Realbuffer[kRealbufferSize];
extern int32_t Integerbuffer[kIntegerbufferSize];
extern int32_t Sizebuffer[kSizebufferSize];
extern char* Stringbuffer[kStringbufferSize];
extern double* const EndRealbuffer;
extern int32_t* const EndIntegerbuffer;
extern int32_t* const EndSizebuffer;
extern char** const EndStringbuffer;

extern ArrayMark currentMark;
extern const ArrayMark initialMark;
extern SubscriptEntry VA_handler[kVAHandlerSize];

// n fresh (not cleared) elements; the top moves by n and must stay strictly
// below the end.  n < 0 is refused.
double* RealAllocate(int32_t n);
int32_t* IntegerAllocate(int32_t n);
int32_t* SizeAllocate(int32_t n);
char** StringAllocate(int32_t n);

// Returns currentMark as it was and sets markedPlace to place.
ArrayMark PushMark(void);
// currentMark := m (both members).
void PopMark(ArrayMark m);
// place := markedPlace.
void ReleaseToMark(void);
// markedPlace := place; stores place into *out when given; returns out.
ArrayPlace* MarkPlace(ArrayPlace* out);
// currentMark := initialMark and the character buffer to its start.
void ResetMarks(void);
// Releases all work buffers (ResetMarks) and empties the model's function
// stack (model/messages/model_messages.h).
void modelResetRuntime(void);

// 1 when the numbers of dimensions and all sizes are equal, else 0.
int RealMatchingSizes(RealArray a, RealArray b);
int IntegerMatchingSizes(IntegerArray a, IntegerArray b);
int StringMatchingSizes(StringArray a, StringArray b);
// Product of the sizes (1 for ndims 0 or less).
int32_t RealNrElements(RealArray a);
int32_t IntegerNrElements(IntegerArray a);
int32_t StringNrElements(StringArray a);
// A record with ndims and a fresh copy of the sizes on Sizebuffer; data unset.
RealArray RealCopyDims(int32_t ndims, const int32_t* dims);
IntegerArray IntegerCopyDims(int32_t ndims, const int32_t* dims);
StringArray StringCopyDims(int32_t ndims, const int32_t* dims);

// 0-based row-major offset of the element with ndims 1-based indices, read
// from the argument list (int each); an index outside 1..size is the error
// "Index out of bounds".
int32_t FlatIndex(int32_t ndims, const int32_t* dims, va_list* indices);
// The same with the indices in an array.
int32_t FlatIndexOf(int32_t ndims, const int32_t* dims, const int32_t* indices);

// Reads a subscript list (kind, then that kind's arguments, up to and
// including skEnd) into VA_handler[0], [1], ... and returns the table.
SubscriptEntry* ReadSubscripts(va_list* list);

} // extern "C"
