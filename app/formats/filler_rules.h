// The track filler's naming rules, as the module applies them to a folder's entries, written once
// on the host's side for every place that must know beforehand what a fill will play: which files
// it takes, the number each one sorts by, and the names that give the numbers meant.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app::filler_rules {

// The suffix of the point files the filler takes, exactly as written: "ept", not "EPT".
inline constexpr std::string_view PointFileSuffix = "ept";

// Where a file name's suffix starts: at its last ".", whatever stands before it (".ept" and
// "a..ept" have the suffix "ept"); npos for a name without one.
std::size_t SuffixDot(std::string_view fileName);
// The text after the last ".", empty for a name without one.
std::string_view SuffixOf(std::string_view fileName);
// The name without its last suffix, as the filler keeps it (the whole name without one).
std::string_view StemOf(std::string_view fileName);

// Whether the filler takes a file of this name (a folder entry that is no folder): its suffix is
// exactly PointFileSuffix.
bool TakesFile(std::string_view fileName);

// The host's decimal reading of a text, which the filler applies to names: an optional sign and
// leading digits are read, anything else ends the number, no digits give 0, values past the
// 32-bit range saturate.
int32_t DecimalToInt32(std::string_view text);

// The number the filler sorts a file by, and what it was read from.
struct FileNumber {
    int32_t number = 0;
    std::string_view text;  // after the last "_" of the stem, or the whole stem when it has none
    bool underscore = false;
    // The text is an optional sign and one or more digits and the number is their value: no
    // letters read as 0 or cut short, no value clamped at the 32-bit range.
    bool plain = false;
};
// The number of a file named fileName. The view points into fileName.
FileNumber NumberOf(std::string_view fileName);

// The files the filler takes of a folder's file names (folders left out, in the listing's order), in
// the order it gives their keys: by number, with the filler's own heapsort, so that files of one
// number come out in the order the filler leaves them.
std::vector<std::string> PlayOrder(const std::vector<std::string>& listedFiles);

// A frame number as a name's stem ends in it: the digits after the stem's last "_", or, where
// `trailing` is set, the digits that end the stem without a "_" before them (as "wave12" ends in
// "12"). None for a stem without such digits.
struct StemNumber {
    std::string_view name;    // what stands before the number, its "_" left out
    std::string_view digits;  // as written, leading zeros included
    bool underscore = false;  // the digits follow a "_"
};
std::optional<StemNumber> NumberEndingStem(std::string_view stem, bool trailing);

// name + "_" + digits padded with zeros to width (never cut) + "." + suffix: the name the filler
// reads the number of digits from, for any width. Leading zeros of digits beyond width go.
std::string NumberedFileName(std::string_view name, std::string_view digits, std::size_t width,
                             std::string_view suffix);

}  // namespace app::filler_rules
