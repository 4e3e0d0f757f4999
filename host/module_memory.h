// Module memory: every block comes from the host's memory service, tagged with its source and line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "host/host.h"

namespace host {

// Null when the host refuses. A request of 0 bytes is made as 1 byte.
void* AllocateMemory(std::size_t size, const char* sourceFile, int32_t line);
void FreeMemory(void* block);

// Constructs a T in a block of its own; null when the host refuses.
template <class T, class... Args>
T* New(const char* sourceFile, int32_t line, Args&&... args) {
    void* block = AllocateMemory(sizeof(T), sourceFile, line);
    return block ? new (block) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys an object made by New and gives its block back. Null does nothing.
template <class T>
void Delete(T* object) {
    if (!object) return;
    object->~T();
    FreeMemory(object);
}

}  // namespace host
