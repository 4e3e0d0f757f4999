// The one gate a name passes before it becomes part of a file name: an object's name from a
// document, a scene or a cache, a name given as an argument. It makes the name one component of a
// path as the module makes its point files' names, and refuses what no component can hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/problems/problem.h"

namespace app {

// Why a name cannot stand in a file name.
enum class NameRefusal {
    None,
    HoldsNul,     // the system ends a file name at a NUL: the file would be another one
    TooLong,      // with what the caller adds, longer than a component's 255 bytes
    NotOfItsOwn,  // "." or "..", as a folder: the folder itself or the one above
};

// A name as a path component: every "/", ":" and "\" as "_", as the module's point-file names
// have them, and an empty name "unnamed". Anything else stays, so "a\nb" stays "a\nb".
struct GatedName {
    std::string component;
    NameRefusal refusal = NameRefusal::None;
    explicit operator bool() const { return refusal == NameRefusal::None; }
};

// The component for a file whose name starts with name; `added` is how many bytes the caller
// puts after it (a number, a suffix), which count against the component's length.
GatedName GateFileName(std::string_view name, std::size_t added);

// The component for a folder of its own named after name: as GateFileName, and "." and ".."
// refused.
GatedName GateFolderName(std::string_view name);

// The component for a file named after name with its suffix set to suffix, as the module sets a
// point file's: whatever follows name's last "." is replaced, a name without one gets it added. A
// NUL anywhere in name is refused, whether or not the suffix would have cut it off.
GatedName GateFileNameWithSuffix(std::string_view name, std::string_view suffix);

// The problem of a refused name, `added` as it was given to the gate, so that a name too long tells
// the whole file name's length (None gives a problem of no kind: do not ask for one).
Problem NameProblem(const GatedName& gated, std::string_view name, std::size_t added = 0);

// What is wrong, as the end of a line that names the object: "its name holds a NUL character,
// which no file name can".
std::string RefusalReason(NameRefusal refusal);

// The longest component a file name may have on the systems the host runs on.
inline constexpr std::size_t LongestComponent = 255;

}  // namespace app
