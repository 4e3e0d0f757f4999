#include "app/formats/obj_reader.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include "app/files/file_contents.h"

namespace app {
namespace {

// Every statement keyword of the OBJ format, geometry and free-form alike; the reader uses few.
constexpr std::string_view ObjStatements[] = {
    "v",        "vt",       "vn",     "vp",         "f",         "l",      "p",     "o",    "g",    "s",
    "mg",       "mtllib",   "usemtl", "usemap",     "maplib",    "cstype", "deg",   "bmat", "step", "curv",
    "curv2",    "surf",     "parm",   "trim",       "hole",      "scrv",   "sp",    "end",  "con",  "bevel",
    "c_interp", "d_interp", "lod",    "shadow_obj", "trace_obj", "ctech",  "stech", "call", "csh"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSign(char c) { return c == '+' || c == '-'; }

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// Some tools start their UTF-8 files with a byte-order mark; it belongs to no statement.
std::string_view WithoutByteOrderMark(std::string_view text) {
    return text.starts_with(ByteOrderMark) ? text.substr(ByteOrderMark.size()) : text;
}

// The lines of a text as the OBJ library splits them: at "\n", "\r\n" or a lone "\r".
class Lines {
public:
    explicit Lines(std::string_view text) : text_(text) {}

    bool Next(std::string_view& line) {
        if (position_ >= text_.size()) return false;
        std::size_t end = text_.find_first_of("\r\n", position_);
        if (end == std::string_view::npos) end = text_.size();
        line = text_.substr(position_, end - position_);
        position_ = end + (text_.substr(end).starts_with("\r\n") ? 2 : 1);
        ++number_;
        return true;
    }
    int Number() const { return number_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    int number_ = 0;
};

// The words of a line, between blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The digits of a number's exponent after its leading zeros, reading the number as the OBJ library
// does (a sign, digits, a fraction, then "e" or "E", a sign and digits); 0 when it has none.
std::size_t ExponentDigits(std::string_view word) {
    std::size_t i = 0;
    auto skipDigits = [&] {
        const std::size_t start = i;
        while (i < word.size() && IsDigit(word[i])) ++i;
        return i - start;
    };
    if (i < word.size() && IsSign(word[i])) ++i;
    bool mantissa = skipDigits() > 0;
    if (i < word.size() && word[i] == '.') {
        ++i;
        mantissa = true;
        skipDigits();
    }
    if (!mantissa || i == word.size() || (word[i] != 'e' && word[i] != 'E')) return 0;
    ++i;
    if (i < word.size() && IsSign(word[i])) ++i;
    while (i < word.size() && word[i] == '0') ++i;
    return skipDigits();
}

constexpr std::size_t MaxExponentDigits = 4;

// The point a corner of a face, line or point statement names ("7", "-2", "7/1/3"), counted from 0,
// with `defined` points so far. Read as the library reads it: a sign and the leading digits, no
// digits meaning 0, which names no point. Nullopt when it names no point the file defines.
std::optional<int64_t> NamedPoint(std::string_view word, int64_t defined) {
    std::size_t i = 0;
    const bool negative = i < word.size() && word[i] == '-';
    if (i < word.size() && IsSign(word[i])) ++i;
    int64_t given = 0;
    for (; i < word.size() && IsDigit(word[i]); ++i) {
        given = given * 10 + (word[i] - '0');
        if (given > defined) return std::nullopt;  // past every point, and far from overflowing
    }
    if (given == 0) return std::nullopt;
    return negative ? defined - given : given - 1;
}

// The reason the host refuses the text before the library reads any of it; empty when there is
// none. keywordsOnly looks no further than whether every line is an OBJ statement.
std::string Refusal(std::string_view text, bool keywordsOnly) {
    if (text.find('\0') != std::string_view::npos) return "holds a zero byte, which no OBJ file does";
    Lines lines(text);
    std::string_view line;
    int64_t points = 0;  // defined so far, counted as the library counts them
    while (lines.Next(line)) {
        auto at = [&] { return "line " + std::to_string(lines.Number()) + ": "; };
        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0].starts_with('#')) continue;
        const std::string_view keyword = words[0];
        if (std::find(std::begin(ObjStatements), std::end(ObjStatements), keyword) == std::end(ObjStatements))
            return at() + "\"" + std::string(keyword.substr(0, 40)) + "\" is not an OBJ statement";
        if (keywordsOnly) continue;

        if (keyword == "v" || keyword == "vn" || keyword == "vt") {
            for (std::size_t w = 1; w < words.size(); ++w)
                if (ExponentDigits(words[w]) > MaxExponentDigits)
                    return at() + "the exponent of " + std::string(words[w].substr(0, 40)) +
                           " has more than four digits";
        }
        // The library takes a statement only when a blank follows its keyword.
        const bool followed = keyword.data() + keyword.size() < line.data() + line.size();
        if (keyword == "v" && followed) ++points;
        if ((keyword == "f" || keyword == "l" || keyword == "p") && followed) {
            for (std::size_t w = 1; w < words.size(); ++w) {
                if (!NamedPoint(words[w], points)) {
                    const std::string_view point = words[w].substr(0, words[w].find('/'));
                    return at() + "names point " + std::string(point.substr(0, 40)) +
                           ", which the file does not define";
                }
            }
        }
    }
    return {};
}

std::string Trimmed(std::string_view text) {
    auto first = std::find_if_not(text.begin(), text.end(), [](char c) { return IsBlank(c); });
    auto last = std::find_if_not(text.rbegin(), text.rend(), [](char c) { return IsBlank(c); }).base();
    return first < last ? std::string(first, last) : std::string();
}

// The file's name without its folder and without the text from its last ".".
std::string NameWithoutSuffix(const std::string& file) {
    std::string name = std::filesystem::path(file).filename().string();
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Collects the file's statements as the reader reports them, in file order.
struct Collector {
    ObjData& data;
    std::string fileObjectName;
    int64_t pointsSoFar = 0;  // of the whole file
    bool broken = false;

    ObjData::Object& Current() {
        if (data.objects.empty()) data.objects.push_back({fileObjectName, {}, {}});
        return data.objects.back();
    }

    static void OnVertex(void* user, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z,
                         tinyobj::real_t) {
        auto& self = *static_cast<Collector*>(user);
        self.Current().points.push_back({x, y, z});
        ++self.pointsSoFar;
    }

    static void OnObject(void* user, const char* name) {
        static_cast<Collector*>(user)->data.objects.push_back({Trimmed(name), {}, {}});
    }

    static void OnFace(void* user, tinyobj::index_t* indices, int count) {
        auto& self = *static_cast<Collector*>(user);
        std::vector<int32_t> corners;
        for (int i = 0; i < count; ++i) {
            // OBJ counts from 1, and backwards from the latest point with negative numbers; 0 is none.
            int64_t given = indices[i].vertex_index;
            int64_t index = given > 0 ? given - 1 : self.pointsSoFar + given;
            if (given == 0 || index < 0 || index >= self.pointsSoFar) {
                self.broken = true;
                return;
            }
            corners.push_back(static_cast<int32_t>(index));
        }
        // A valid corner means a point exists, so an object does too.
        self.Current().faces.push_back(std::move(corners));
    }
};

}  // namespace

bool LooksLikeObj(std::string_view text) { return Refusal(WithoutByteOrderMark(text), true).empty(); }

bool ReadObj(const std::string& file, ObjData& out, std::string& error) {
    auto refuse = [&](std::string reason) {
        error = std::move(reason);
        out.objects.clear();
        return false;
    };
    std::string contents;
    if (!ReadWholeFile(file, contents)) {
        std::error_code failure;
        if (file.empty() || !std::filesystem::exists(file, failure)) return refuse("no such file");
        if (std::filesystem::is_directory(file, failure)) return refuse("is a folder, not a file");
        return refuse("cannot read the file");
    }
    if (std::string_view(contents).starts_with(ByteOrderMark)) contents.erase(0, ByteOrderMark.size());
    if (std::string reason = Refusal(contents, false); !reason.empty()) return refuse(std::move(reason));

    out.objects.clear();
    try {
        Collector collector{out, NameWithoutSuffix(file)};
        tinyobj::callback_t callbacks;
        callbacks.vertex_cb = Collector::OnVertex;
        callbacks.object_cb = Collector::OnObject;
        callbacks.index_cb = Collector::OnFace;
        std::istringstream stream(std::move(contents));
        if (!tinyobj::LoadObjWithCallback(stream, callbacks, &collector) || collector.broken)
            return refuse("a face names a point the file does not define");
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory for the file");
    } catch (...) {
        return refuse("cannot be read as an OBJ file");
    }
    return true;
}

}  // namespace app
