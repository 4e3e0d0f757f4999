// PluginObject: the root of every object the module hands to the host. The host holds such an
// object as a plain address and gives it back to the entries below and to the dispatch entries.
#pragma once

#include <cstdint>

namespace ept {

class PluginObject {
public:
    virtual ~PluginObject() = default;
};

// The address the host holds for an object, and the way back; always through PluginObject, so that
// every entry sees the object it was given whatever the derived class looks like.
inline void* ToHost(PluginObject* object) { return object; }

template <class T>
T* FromHost(void* object) {
    return static_cast<T*>(static_cast<PluginObject*>(object));
}

// The destroy entry of every registered object: runs its destructor and, when flags has bit 0,
// gives its memory back to the host. Null does nothing.
extern "C" void PluginObjectDestroy(void* object, int32_t flags);

}  // namespace ept
