// Stack: the module's one container, a growable array in a single block from the host's memory.
#pragma once

#include <cstdint>

#include "host/path.h"

namespace ept {

struct Point {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};
static_assert(sizeof(Point) == sizeof(EptPoint), "a Point is laid out as the host's points");

// One point file of a folder: its name without the suffix, and the number the name ends in.
struct NumberedFile {
    host::Path fileName;
    int32_t number = 0;
};

// Elements live in slots 0 to count - 1; every slot at or past count holds a default element, and
// elements is null exactly when capacity is 0. Trouble is reported on the host's message output as
// "NO MEMORY: stack.cpp <line>"; nothing throws, and a failed operation leaves the array as it was.
// Instantiated for Point and NumberedFile only.
template <class T>
class Stack {
public:
    int32_t count = 0;
    int32_t capacity = 0;
    T* elements = nullptr;

    Stack() = default;
    ~Stack();
    Stack(const Stack&) = delete;
    Stack& operator=(const Stack&) = delete;

    // Room for at least n elements. False, with a report, when the host refuses the block.
    bool Reserve(int32_t n);

    // Appends a copy; when the array is full and cannot grow, the element is dropped.
    void Push(const T& element);

    // The element at i, or, with a report, the first slot when i is not below count. An array
    // without a block gives a default element that nothing may rely on.
    T& At(int32_t i);

    // Holds at least n elements afterwards; never lowers count. False when memory ran out.
    bool SetCount(int32_t n);

    // Empties the array and gives its block back.
    void Clear();

private:
    void Report(int32_t line);
};

extern template class Stack<Point>;
extern template class Stack<NumberedFile>;

}  // namespace ept
