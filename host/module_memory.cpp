/*
 * Forwards to the host's memory service, whose entry takes line before sourceFile.
 */
#include "host/module_memory.h"

namespace host {

void* AllocateMemory(std::size_t size, const char* sourceFile, int32_t line) {
    return Interface().AllocateMemory(size == 0 ? 1 : size, line, sourceFile);
}

void FreeMemory(void* block) { Interface().FreeMemory(block); }

}  // namespace host
