// Private to the array operations: what the three array families differ in
// (record, element type, buffer, name, element arithmetic), and the checks
// whose condition texts carry the family's name.  Every family operation is
// one template over these traits.
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

#include "model/arrays/array_buffers.h"
#include "model/messages/model_messages.h"

namespace array_family {

struct Real {
    using Array = RealArray;
    using Element = double;
    using Value = double;
    using VaValue = double; // the promoted type of a variable argument
    static constexpr const char* name = "Real";
    static Element* allocate(int32_t n) { return RealAllocate(n); }
    static Array copyDims(int32_t ndims, const int32_t* dims) { return RealCopyDims(ndims, dims); }
    static int32_t count(Array a) { return RealNrElements(a); }
    static bool matching(Array a, Array b) { return RealMatchingSizes(a, b) != 0; }
    static Element store(Value v) { return v; }
    static Element zero() { return 0.0; }
    static Element one() { return 1.0; }
    static Element lowest() { return -std::numeric_limits<double>::infinity(); }
    static Element highest() { return std::numeric_limits<double>::infinity(); }
    static Element add(Element a, Element b) { return a + b; }
    static Element subtract(Element a, Element b) { return a - b; }
    static Element multiply(Element a, Element b) { return a * b; }
    static Element negate(Element a) { return -a; }
    static void printElement(int32_t p, Element e) { modelMessageElement("", p, 1, e); }
};

// Integer arithmetic wraps in 32 bits: it is computed unsigned.
struct Integer {
    using Array = IntegerArray;
    using Element = int32_t;
    using Value = int32_t;
    using VaValue = int;
    static constexpr const char* name = "Integer";
    static Element* allocate(int32_t n) { return IntegerAllocate(n); }
    static Array copyDims(int32_t ndims, const int32_t* dims) { return IntegerCopyDims(ndims, dims); }
    static int32_t count(Array a) { return IntegerNrElements(a); }
    static bool matching(Array a, Array b) { return IntegerMatchingSizes(a, b) != 0; }
    static Element store(Value v) { return v; }
    static Element zero() { return 0; }
    static Element one() { return 1; }
    static Element lowest() { return std::numeric_limits<int32_t>::min(); }
    static Element highest() { return std::numeric_limits<int32_t>::max(); }
    static Element wrap(uint32_t v) { return static_cast<int32_t>(v); }
    static Element add(Element a, Element b)
    {
        return wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
    }
    static Element subtract(Element a, Element b)
    {
        return wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    }
    static Element multiply(Element a, Element b)
    {
        return wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
    }
    static Element negate(Element a) { return wrap(0u - static_cast<uint32_t>(a)); }
    static void printElement(int32_t p, Element e) { modelMessageElement("", p, 1, static_cast<double>(e)); }
};

// Texts are shared as pointers, never copied.
struct String {
    using Array = StringArray;
    using Element = char*;
    using Value = const char*;
    using VaValue = const char*;
    static constexpr const char* name = "String";
    static Element* allocate(int32_t n) { return StringAllocate(n); }
    static Array copyDims(int32_t ndims, const int32_t* dims) { return StringCopyDims(ndims, dims); }
    static int32_t count(Array a) { return StringNrElements(a); }
    static bool matching(Array a, Array b) { return StringMatchingSizes(a, b) != 0; }
    static Element store(Value v) { return const_cast<char*>(v); }
    static void printElement(int32_t, Element e) { modelMessage(e != nullptr ? e : ""); }
};

// A copy of a started argument list, ended on every way out.
struct ArgumentsCopy {
    va_list list;
    explicit ArgumentsCopy(va_list* from) { va_copy(list, *from); }
    ~ArgumentsCopy() { va_end(list); }
    ArgumentsCopy(const ArgumentsCopy&) = delete;
    ArgumentsCopy& operator=(const ArgumentsCopy&) = delete;
};

// A failed check: the condition text and the message (modelAssert).
inline void check(bool ok, const char* condition, const char* message)
{
    if (!ok)
        modelAssert(0, condition, message);
}

// The same with the family's name in place of each '#' of the condition.
template <class F> void checkNamed(bool ok, const char* condition, const char* message)
{
    if (ok)
        return;
    std::string text;
    for (const char* c = condition; *c != '\0'; ++c)
        if (*c == '#')
            text += F::name;
        else
            text += *c;
    modelAssert(0, text.c_str(), message);
}

// New array with a copy of the sizes and fresh elements.
template <class F> typename F::Array temporaryDims(int32_t ndims, const int32_t* dims)
{
    typename F::Array a = F::copyDims(ndims, dims);
    a.data = F::allocate(F::count(a));
    return a;
}

template <class F> typename F::Array temporaryOf(int32_t ndims, std::initializer_list<int32_t> dims)
{
    return temporaryDims<F>(ndims, dims.begin());
}

template <class F> typename F::Array temporaryCopy(typename F::Array a)
{
    typename F::Array res = temporaryDims<F>(a.ndims, a.dims);
    const int32_t n = F::count(a);
    if (n > 0)
        std::memmove(res.data, a.data, sizeof(typename F::Element) * static_cast<size_t>(n));
    return res;
}

} // namespace array_family
