#include "sources/stack.h"

#include <cstddef>
#include <cstdio>
#include <functional>
#include <new>

#include "host/message_output.h"
#include "host/module_memory.h"
#include "host/text.h"

namespace ept {
namespace {

// The lines the reports and the allocation tag carry are fixed, wherever the statements stand.
constexpr int32_t AllocationLine = 215;
constexpr int32_t NoMemoryLine = 218;
constexpr int32_t PastCountLine = 98;

// Growth by one slot up to this capacity, by half the capacity above it.
constexpr int32_t SmallCapacity = 4;

// The largest block the host can be asked for: any object must be addressable by ptrdiff_t.
constexpr std::size_t LargestBlock = PTRDIFF_MAX;

// A default element that holds no host handle, so that it can sit in static storage.
template <class T>
T Vacant();

template <>
Point Vacant<Point>() {
    return Point{};
}

template <>
NumberedFile Vacant<NumberedFile>() {
    return NumberedFile{host::Path::Adopt(nullptr), 0};
}

// What At gives when there is no block. Re-defaulted at every use, so a caller that wrote into it
// before cannot leak into the next; never destroyed, since it may outlive the host's table.
template <class T>
T& Fallback() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const element = new (storage) T(Vacant<T>());
    *element = Vacant<T>();
    return *element;
}

template <class T>
void Release(T* block, int32_t slots) {
    if (!block) return;
    for (int32_t i = 0; i < slots; ++i) block[i].~T();
    host::FreeMemory(block);
}

}  // namespace

template <class T>
Stack<T>::~Stack() {
    Release(elements, capacity);
}

template <class T>
bool Stack<T>::Reserve(int32_t n) {
    if (n <= capacity) return true;  // capacity is never negative, so 0 and below end here too

    void* block = nullptr;
    if (static_cast<std::size_t>(n) <= LargestBlock / sizeof(T)) {
        block = host::AllocateMemory(static_cast<std::size_t>(n) * sizeof(T), __FILE_NAME__, AllocationLine);
    }
    if (!block) {
        Report(NoMemoryLine);
        return false;
    }

    T* grown = static_cast<T*>(block);
    for (int32_t i = 0; i < n; ++i) new (grown + i) T();
    for (int32_t i = 0; i < count; ++i) grown[i] = elements[i];
    Release(elements, capacity);
    elements = grown;
    capacity = n;
    return true;
}

template <class T>
void Stack<T>::Push(const T& element) {
    const T* source = &element;
    if (count == capacity) {
        // The element may sit in the block that growing is about to give back.
        const std::less<const T*> before;
        const bool inside = elements && !before(source, elements) && before(source, elements + capacity);
        const std::ptrdiff_t slot = inside ? source - elements : 0;

        if (capacity == INT32_MAX) {
            Report(NoMemoryLine);
            return;
        }
        const int64_t wanted =
            capacity <= SmallCapacity ? int64_t{capacity} + 1 : int64_t{capacity} + capacity / 2;
        if (!Reserve(static_cast<int32_t>(wanted < INT32_MAX ? wanted : INT32_MAX))) return;
        if (inside) source = elements + slot;
    }
    elements[count] = *source;
    ++count;
}

template <class T>
T& Stack<T>::At(int32_t i) {
    // A negative index is as far out of range as one past count.
    if (static_cast<uint32_t>(i) < static_cast<uint32_t>(count)) return elements[i];
    Report(PastCountLine);
    return elements ? elements[0] : Fallback<T>();
}

template <class T>
bool Stack<T>::SetCount(int32_t n) {
    if (!Reserve(n)) return false;
    if (count < n) count = n;
    return true;
}

template <class T>
void Stack<T>::Clear() {
    Release(elements, capacity);
    count = 0;
    capacity = 0;
    elements = nullptr;
}

template <class T>
void Stack<T>::Report(int32_t line) {
    char message[48];
    std::snprintf(message, sizeof message, "NO MEMORY: %s %d", __FILE_NAME__, static_cast<int>(line));
    const host::Text text(message);
    host::PrintMessage(text);
}

template class Stack<Point>;
template class Stack<NumberedFile>;

}  // namespace ept
