/*
 * Predicts from file names alone which files of a folder get played, under which number and in
 * which order. A name is cut at its last dot and last underscore, and the text after the
 * underscore is read as a saturating 32-bit number. PlayOrder filters the names with TakesFile,
 * keys them with NumberOf and sorts the pairs. NumberEndingStem takes a number off a stem, and
 * NumberedFileName builds a name around one.
 */
#include "app/formats/filler_rules.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

namespace app::filler_rules {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t SuffixDot(std::string_view fileName) { return fileName.rfind('.'); }

std::string_view SuffixOf(std::string_view fileName) {
    const std::size_t dot = SuffixDot(fileName);
    return dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
}

// Without a dot SuffixDot gives npos, and substr then takes the whole name.
std::string_view StemOf(std::string_view fileName) { return fileName.substr(0, SuffixDot(fileName)); }

bool TakesFile(std::string_view fileName) {
    return SuffixDot(fileName) != std::string_view::npos && SuffixOf(fileName) == PointFileSuffix;
}

int32_t DecimalToInt32(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Past 2^31 the value is saturated anyway; stopping the growth there keeps it from overflowing.
    constexpr int64_t Limit = int64_t{1} << 31;
    int64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        magnitude = std::min(Limit, magnitude * 10 + (text[i] - '0'));
    const int64_t value = negative ? -magnitude : magnitude;
    // The magnitude can reach 2^31, which fits only when negated: "-2147483648" is read exactly,
    // while "2147483648" is clamped to 2147483647.
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

FileNumber NumberOf(std::string_view fileName) {
    // "_", digits and signs are single bytes that no longer UTF-8 sequence holds, so bytes give
    // what the filler's characters give.
    const std::string_view stem = StemOf(fileName);
    const std::size_t underscore = stem.rfind('_');
    FileNumber result;
    result.underscore = underscore != std::string_view::npos;
    result.text = result.underscore ? stem.substr(underscore + 1) : stem;
    result.number = DecimalToInt32(result.text);
    const std::string_view text = result.text;
    const std::size_t digitsStart = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    const std::string_view digits = text.substr(digitsStart);
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return result;
    // A saturated number does not give its digits back.
    const std::size_t significant = std::min(digits.find_first_not_of('0'), digits.size());
    const int64_t magnitude = result.number < 0 ? -int64_t{result.number} : int64_t{result.number};
    // "007" leaves "7", the number's own digits, so it is plain; "000" leaves nothing, which
    // matches the empty text used for 0; "2147483648" was clamped to 2147483647 and does not
    // match.
    result.plain = digits.substr(significant) == (magnitude == 0 ? std::string() : std::to_string(magnitude));
    return result;
}

std::vector<std::string> PlayOrder(const std::vector<std::string>& listedFiles) {
    std::vector<std::pair<int32_t, const std::string*>> records;
    for (const std::string& file : listedFiles)
        if (TakesFile(file)) records.emplace_back(NumberOf(file).number, &file);
    // Positions 1 to n, as the filler counts them; the sort is not stable, and that is its order.
    const auto at = [&records](std::size_t position) -> auto& { return records[position - 1]; };
    const std::size_t n = records.size();
    // While l is above 1 the heap is built; after that the largest record of 1 to ir goes to
    // position ir and ir shrinks. Two files of one number come out exchanged: the build leaves
    // them, then the first extraction swaps positions 1 and 2.
    std::size_t l = n / 2 + 1, ir = n;
    while (n >= 2) {
        std::size_t i;
        if (l > 1) {
            i = --l;
        } else {
            std::swap(at(1), at(ir));
            if (--ir == 1) break;
            i = 1;
        }
        for (std::size_t j = 2 * i; j <= ir; i = j, j = 2 * j) {
            // Takes the larger child, the left one on a tie; this and the >= below decide the
            // order among equal numbers.
            if (j < ir && at(j).first < at(j + 1).first) ++j;
            if (at(i).first >= at(j).first) break;
            std::swap(at(i), at(j));
        }
    }
    std::vector<std::string> order;
    order.reserve(records.size());
    for (const auto& record : records) order.push_back(*record.second);
    return order;
}

std::optional<StemNumber> NumberEndingStem(std::string_view stem, bool trailing) {
    std::size_t start = stem.size();
    while (start > 0 && IsDigit(stem[start - 1])) --start;
    if (start == stem.size()) return std::nullopt;
    // "wave_0012" gives the name "wave" and the digits "0012"; "wave12" passes only with trailing
    // set.
    const bool underscore = start > 0 && stem[start - 1] == '_';
    if (!underscore && !trailing) return std::nullopt;
    return StemNumber{stem.substr(0, underscore ? start - 1 : start), stem.substr(start), underscore};
}

std::string NumberedFileName(std::string_view name, std::string_view digits, std::size_t width,
                             std::string_view suffix) {
    std::string number(digits);
    // Leaves at least one digit, so "000" becomes "0"; with width 3, "0012" becomes "12" and then
    // "012".
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    if (number.size() < width) number.insert(0, width - number.size(), '0');
    return std::string(name) + "_" + number + "." + std::string(suffix);
}

}  // namespace app::filler_rules
