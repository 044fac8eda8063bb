// Work buffers, marks, allocators and index functions of the array runtime.
#include "model/arrays/array_buffers.h"

#include <cstring>

#include "model/messages/model_messages.h"
#include "model/strings/string_buffer.h"

extern "C" {

double Realbuffer[kRealbufferSize];
int32_t Integerbuffer[kIntegerbufferSize];
int32_t Sizebuffer[kSizebufferSize];
char* Stringbuffer[kStringbufferSize];
double* const EndRealbuffer = Realbuffer + kRealbufferSize;
int32_t* const EndIntegerbuffer = Integerbuffer + kIntegerbufferSize;
int32_t* const EndSizebuffer = Sizebuffer + kSizebufferSize;
char** const EndStringbuffer = Stringbuffer + kStringbufferSize;

} // extern "C"

namespace {
// A constant expression, so both marks below are set before any dynamic initialiser runs and
// allocation works from the very start.
constexpr ArrayPlace kBufferStarts = {Realbuffer, Integerbuffer, Sizebuffer, Stringbuffer};
} // namespace

extern "C" {

const ArrayMark initialMark = {kBufferStarts, kBufferStarts};
ArrayMark currentMark = {kBufferStarts, kBufferStarts};
SubscriptEntry VA_handler[kVAHandlerSize];

} // extern "C"

namespace {

const char* const kNegativeSize = "Negative size of array allocation";

// Moves the top forward by n; the new top must stay strictly below the end.
template <typename T> T* allocate(T*& top, T* end, int32_t n, const char* condition, const char* message)
{
    // This check has to come first: a negative n would pass the capacity check below and move the
    // top back over live elements.
    modelAssert(n >= 0, "n>=0", kNegativeSize);
    // Compares counts before the top moves, so no pointer beyond the buffer is ever formed. As the
    // test is strict, an empty buffer of 50000 elements grants at most 49999.
    modelAssert(n < end - top, condition, message);
    T* start = top;
    top += n;
    return start;
}

// Compares the shapes only, never the elements. Two records without dimensions match, since the
// loop has nothing to compare.
template <typename A> int matchingSizes(const A& a, const A& b)
{
    if (a.ndims != b.ndims)
        return 0;
    for (int32_t k = 0; k < a.ndims; ++k)
        if (a.dims[k] != b.dims[k])
            return 0;
    return 1;
}

// The product wraps in 32 bits (computed unsigned), as the model's integer
// arithmetic does; sizes from a damaged record never overflow a signed type.
template <typename A> int32_t nrElements(const A& a)
{
    // Starting from 1 makes a record without dimensions count as one element. Sizes 65536 and
    // 65536 give 0, because the product 2^32 wraps.
    uint32_t n = 1;
    for (int32_t k = 0; k < a.ndims; ++k)
        n *= static_cast<uint32_t>(a.dims[k]);
    return static_cast<int32_t>(n);
}

// The sizes are copied so that the new record doesn't depend on the caller's dims array. The copy
// lasts only until the top of Sizebuffer is put back below it. An ndims of 0 or less is kept in
// the record, takes no space and never reads dims.
template <typename A> A copyDims(int32_t ndims, const int32_t* dims)
{
    A a{};
    a.ndims = ndims;
    a.dims = SizeAllocate(ndims > 0 ? ndims : 0);
    if (ndims > 0)
        std::memcpy(a.dims, dims, sizeof(int32_t) * static_cast<size_t>(ndims));
    return a;
}

// One dimension of a row-major offset, with the bounds check.
// The offset wraps in 32 bits like the element count.
int32_t flatStep(int32_t offset, int32_t size, int32_t index)
{
    // Since the index must lie in 1..size, a dimension of size 0 refuses every index. For sizes 3
    // and 4 with indices 2 and 3, the first step gives 0*3+2-1 = 1 and the second 1*4+3-1 = 6.
    modelAssert(index >= 1 && index <= size, "(j>=1)&&(j<=dim)", "Index out of bounds");
    return static_cast<int32_t>(static_cast<uint32_t>(offset) * static_cast<uint32_t>(size) +
                                static_cast<uint32_t>(index) - 1u);
}

} // namespace

extern "C" {

double* RealAllocate(int32_t n)
{
    return allocate(currentMark.place.Realbuffer, EndRealbuffer, n,
                    "currentMark.place.Realbuffer<EndRealbuffer",
                    "Out of memory for reals\nIt could due to too large matrices, infinite "
                    "recursion, or uninitialized variables.\nYou can increase the size of "
                    "'Realbuffer' in verdal/source/matrixop.");
}

int32_t* IntegerAllocate(int32_t n)
{
    return allocate(currentMark.place.Integerbuffer, EndIntegerbuffer, n,
                    "currentMark.place.Integerbuffer<EndIntegerbuffer",
                    "Out of memory for integers\nIt could due to too large matrices, infinite "
                    "recursion, or uninitialized variables.\nYou can increase the size of "
                    "'Integerbuffer' in verdal/source/matrixop.");
}

int32_t* SizeAllocate(int32_t n)
{
    return allocate(currentMark.place.Sizebuffer, EndSizebuffer, n,
                    "currentMark.place.Sizebuffer<EndSizebuffer",
                    "Out of memory for array dimensions\nIt could due to too many matrices, "
                    "infinite recursion, or uninitialized variables.\nYou can increase the size "
                    "of 'Sizebuffer' in verdal/source/matrixop.");
}

char** StringAllocate(int32_t n)
{
    return allocate(currentMark.place.Stringbuffer, EndStringbuffer, n,
                    "currentMark.place.Stringbuffer<EndStringbuffer",
                    "Out of memory for strings\nIt could due to too large matrices, infinite "
                    "recursion, or uninitialized variables.\nYou can increase the size of "
                    "'Stringbuffer' in verdal/source/matrixop.");
}

// The tops stay where they are; only markedPlace moves up to them. The returned mark still holds
// the outer markedPlace, so handing it to PopMark restores both the tops and the enclosing mark,
// which lets calls nest.
ArrayMark PushMark(void)
{
    ArrayMark saved = currentMark;
    currentMark.markedPlace = currentMark.place;
    return saved;
}

void PopMark(ArrayMark m) { currentMark = m; }

// Drops everything allocated since markedPlace was last set and leaves the mark itself in place,
// so it can be called again, for instance after each statement of a function. The elements aren't
// cleared, but later allocations will overwrite them.
void ReleaseToMark(void) { currentMark.place = currentMark.markedPlace; }

// Unlike PushMark, this replaces markedPlace without handing back the old one; *out receives only
// the tops. A caller that needs the enclosing mark again must have saved it with PushMark.
ArrayPlace* MarkPlace(ArrayPlace* out)
{
    currentMark.markedPlace = currentMark.place;
    if (out != nullptr)
        *out = currentMark.place;
    return out;
}

// Every array handed out earlier loses its storage to the next allocations, so no record may be
// kept across this call.
void ResetMarks(void)
{
    currentMark = initialMark;
    SetStringMark(simplestring);
}

void modelResetRuntime(void)
{
    ResetMarks();
    modelTrapState().top = nullptr;
}

int RealMatchingSizes(RealArray a, RealArray b) { return matchingSizes(a, b); }
int IntegerMatchingSizes(IntegerArray a, IntegerArray b) { return matchingSizes(a, b); }
int StringMatchingSizes(StringArray a, StringArray b) { return matchingSizes(a, b); }
int32_t RealNrElements(RealArray a) { return nrElements(a); }
int32_t IntegerNrElements(IntegerArray a) { return nrElements(a); }
int32_t StringNrElements(StringArray a) { return nrElements(a); }
RealArray RealCopyDims(int32_t ndims, const int32_t* dims) { return copyDims<RealArray>(ndims, dims); }
IntegerArray IntegerCopyDims(int32_t ndims, const int32_t* dims)
{
    return copyDims<IntegerArray>(ndims, dims);
}
StringArray StringCopyDims(int32_t ndims, const int32_t* dims) { return copyDims<StringArray>(ndims, dims); }

// Reads through the caller's own list, which is therefore left just after the last index and can
// be read further. Each index is checked before the next is fetched, and ndims of 0 gives offset 0
// without reading anything.
int32_t FlatIndex(int32_t ndims, const int32_t* dims, va_list* indices)
{
    int32_t offset = 0;
    for (int32_t k = 0; k < ndims; ++k)
        offset = flatStep(offset, dims[k], va_arg(*indices, int));
    return offset;
}

int32_t FlatIndexOf(int32_t ndims, const int32_t* dims, const int32_t* indices)
{
    int32_t offset = 0;
    for (int32_t k = 0; k < ndims; ++k)
        offset = flatStep(offset, dims[k], indices[k]);
    return offset;
}

// The table is one global, so the next call overwrites the result; a caller must finish with it,
// or copy it, before reading another list.
SubscriptEntry* ReadSubscripts(va_list* list)
{
    for (int32_t i = 0;; ++i) {
        // The largest i that passes is 95, as 95 + 4 is below 100. A list thus holds at most 95
        // subscripts and its skEnd.
        modelAssert(i + 4 < kVAHandlerSize, "i+4<sizeof(VA_handler)/sizeof(*VA_handler)",
                    "Out of memory for va_list");
        SubscriptEntry& e = VA_handler[i];
        e.kind = va_arg(*list, int);
        switch (e.kind) {
        case skRange:
            e.words[0] = va_arg(*list, int);
            // The stride of 1 gives a range the same layout as a strided subscript, start, stride,
            // stop: the range 2 to 5 is stored as 2, 1, 5.
            e.words[1] = 1;
            e.words[2] = va_arg(*list, int);
            break;
        case skStrided:
            e.words[0] = va_arg(*list, int);
            e.words[1] = va_arg(*list, int);
            e.words[2] = va_arg(*list, int);
            break;
        case skVector:
            // Only the record is copied; its sizes and data still belong to the caller and must
            // outlive the use of the table.
            e.vector = va_arg(*list, IntegerArray);
            e.words[0] = e.vector.ndims;
            break;
        case skScalar:
            e.words[0] = va_arg(*list, int);
            break;
        // skColon and skEnd take no arguments. Their words and vector keep what an earlier list
        // left in that entry, so only kind may be read.
        default:
            break;
        }
        // Tested after the entry is stored, so the table holds its own skEnd and a reader can stop
        // there without a count.
        if (e.kind == skEnd)
            return VA_handler;
    }
}

} // extern "C"
