#include "app/formats/obj_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

#include "app/files/file_contents.h"

namespace app {
namespace {

// Every statement keyword of the OBJ format, geometry and free-form alike; the reader keeps few.
constexpr std::string_view Statements[] = {
    "v",        "vt",       "vn",     "vp",         "f",         "l",      "p",     "o",    "g",    "s",
    "mg",       "mtllib",   "usemtl", "usemap",     "maplib",    "cstype", "deg",   "bmat", "step", "curv",
    "curv2",    "surf",     "parm",   "trim",       "hole",      "scrv",   "sp",    "end",  "con",  "bevel",
    "c_interp", "d_interp", "lod",    "shadow_obj", "trace_obj", "ctech",  "stech", "call", "csh"};

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view ZeroByteReason = "holds a zero byte, which no OBJ file does";
constexpr std::string_view BrokenFaceReason = "a face names a point the file does not define";
constexpr std::size_t MaxExponentDigits = 4;
constexpr std::size_t QuotedBytes = 40;  // of a word named in a reason

// What a byte means to the scanner; the order matters: below LineEnd a statement goes on.
enum ByteClass : uint8_t { WordByte, BlankByte, BackslashByte, LineEndByte, ZeroByte };

constexpr std::array<uint8_t, 256> MakeClasses() {
    std::array<uint8_t, 256> classes{};
    classes[' '] = classes['\t'] = BlankByte;
    classes['\\'] = BackslashByte;
    classes['\n'] = classes['\r'] = LineEndByte;
    classes[0] = ZeroByte;
    return classes;
}
constexpr std::array<uint8_t, 256> Classes = MakeClasses();

uint8_t ClassOf(char c) { return Classes[static_cast<unsigned char>(c)]; }
bool IsDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }
bool IsSign(char c) { return c == '+' || c == '-'; }
bool IsExponentMark(char c) { return c == 'e' || c == 'E'; }

enum class Keyword { Point, Normal, TextureCoordinate, Face, Line, PointList, Object, Other, None };

Keyword KeywordOf(std::string_view word) {
    if (word.size() == 1) {
        switch (word[0]) {
            case 'v': return Keyword::Point;
            case 'f': return Keyword::Face;
            case 'o': return Keyword::Object;
            case 'l': return Keyword::Line;
            case 'p': return Keyword::PointList;
            default: break;
        }
    } else if (word == "vn") {
        return Keyword::Normal;
    } else if (word == "vt") {
        return Keyword::TextureCoordinate;
    }
    return std::find(std::begin(Statements), std::end(Statements), word) == std::end(Statements)
               ? Keyword::None
               : Keyword::Other;
}

// The digits of a number's exponent after its leading zeros (a sign, digits, a fraction, then "e"
// or "E", a sign and digits); 0 when it has none.
std::size_t ExponentDigits(const char* i, const char* end) {
    auto skipDigits = [&] {
        const char* start = i;
        while (i < end && IsDigit(*i)) ++i;
        return i - start;
    };
    if (i < end && IsSign(*i)) ++i;
    bool mantissa = skipDigits() > 0;
    if (i < end && *i == '.') {
        ++i;
        mantissa = true;
        skipDigits();
    }
    if (!mantissa || i == end || !IsExponentMark(*i)) return 0;
    ++i;
    if (i < end && IsSign(*i)) ++i;
    while (i < end && *i == '0') ++i;
    return skipDigits();
}

// The value of a number too large or too small for a float: an infinity or a zero of its sign.
// number is what from_chars took: an optional "-", digits with a point, an exponent of at most four
// digits after its leading zeros.
float OutOfRange(const char* number, const char* end) {
    const bool negative = *number == '-';
    const char* i = number + (negative ? 1 : 0);
    int64_t integerDigits = 0;  // after leading zeros
    int64_t fractionZeros = 0;  // before the first other digit, when the integer part is all zeros
    for (; i < end && IsDigit(*i); ++i)
        if (integerDigits > 0 || *i != '0') ++integerDigits;
    if (i < end && *i == '.')
        for (++i; integerDigits == 0 && i < end && *i == '0'; ++i) ++fractionZeros;
    while (i < end && (IsDigit(*i) || *i == '.')) ++i;
    int64_t exponent = 0;
    if (i < end && IsExponentMark(*i)) {
        ++i;
        const bool down = i < end && *i == '-';
        if (i < end && IsSign(*i)) ++i;
        for (; i < end; ++i) exponent = std::min<int64_t>(exponent * 10 + (*i - '0'), 1'000'000);
        if (down) exponent = -exponent;
    }
    const int64_t magnitude = (integerDigits > 0 ? integerDigits : -fractionZeros) + exponent;
    const float value = magnitude > 0 ? std::numeric_limits<float>::infinity() : 0.0f;
    return negative ? -value : value;
}

// A float from text that from_chars takes whole, correctly rounded.
float FloatOf(const char* number, const char* end) {
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(number, end, value);
    return result.ec == std::errc::result_out_of_range ? OutOfRange(number, end) : value;
}

// A coordinate that does not start as a plain number does ("+1", "-.e3", "abc"), read as the
// common readers of OBJ read one: the longest prefix of the form sign, digits, fraction, exponent;
// a word without such a prefix, or one cut short after its "e", gives 0.
float UnusualCoordinate(const char* word, const char* end) {
    const char* i = word;
    bool negative = false;
    if (IsSign(*i)) negative = *i++ == '-';
    const char* mantissa = i;
    bool digits = false;
    if (i < end && *i == '.') {
        // digits after the point only
    } else {
        for (; i < end && IsDigit(*i); ++i) digits = true;
        if (!digits) return 0.0f;
    }
    if (i < end && *i == '.')
        for (++i; i < end && IsDigit(*i); ++i) digits = true;
    if (i < end && IsExponentMark(*i)) {
        ++i;
        if (i < end && IsSign(*i)) ++i;
        if (i == end || !IsDigit(*i)) return 0.0f;
        while (i < end && IsDigit(*i)) ++i;
    }
    if (!digits) return negative ? -0.0f : 0.0f;
    const float value = FloatOf(mantissa, i);
    return negative ? -value : value;
}

class Reader {
public:
    Reader(std::string_view text, bool keywordsOnly)
        : p_(text.data()), end_(text.data() + text.size()), keywordsOnly_(keywordsOnly) {
        if (text.starts_with(ByteOrderMark)) p_ += ByteOrderMark.size();
    }

    // The reason to refuse the text, empty when there is none; fills data unless keywordsOnly.
    std::string Run(ObjData* data, std::string_view unnamedObject) {
        data_ = data;
        unnamedObject_ = unnamedObject;
        std::string refusal = ReadStatements();
        // A zero byte says the file is no text at all, which outweighs whatever else is wrong in it.
        if (!refusal.empty() && refusal != ZeroByteReason && std::memchr(p_, 0, end_ - p_))
            return std::string(ZeroByteReason);
        if (refusal.empty() && brokenFace_) return std::string(BrokenFaceReason);
        return refusal;
    }

private:
    const char* p_;
    const char* end_;
    const bool keywordsOnly_;
    int64_t line_ = 1;
    int64_t points_ = 0;  // defined so far
    bool brokenFace_ = false;
    ObjData* data_ = nullptr;
    std::string_view unnamedObject_;
    ObjData::Object* current_ = nullptr;

    std::string ReadStatements() {
        for (;;) {
            SkipBlanks();
            if (p_ == end_) return {};
            const uint8_t byteClass = ClassOf(*p_);
            if (byteClass == LineEndByte) {
                SkipLineEnd();
                continue;
            }
            if (byteClass == ZeroByte) return std::string(ZeroByteReason);
            if (*p_ == '#') {
                // A comment ends at its line's end, a backslash before it or not.
                while (p_ < end_ && ClassOf(*p_) < LineEndByte) ++p_;
                continue;
            }
            const std::string_view word = Word();
            const Keyword keyword = KeywordOf(word);
            if (keyword == Keyword::None)
                return At() + "\"" + std::string(word.substr(0, QuotedBytes)) + "\" is not an OBJ statement";
            // A keyword without anything after it states nothing.
            const bool followed = p_ < end_ && (ClassOf(*p_) == BlankByte || ClassOf(*p_) == BackslashByte);
            if (keywordsOnly_ || !followed) {
                SkipStatement();
                continue;
            }
            std::string refusal;
            switch (keyword) {
                case Keyword::Point: refusal = PointStatement(); break;
                case Keyword::Face: refusal = CornerStatement(true); break;
                case Keyword::Line:
                case Keyword::PointList: refusal = CornerStatement(false); break;
                case Keyword::Normal:
                case Keyword::TextureCoordinate: refusal = NumberStatement(); break;
                case Keyword::Object: ObjectStatement(); break;
                default: SkipStatement();
            }
            if (!refusal.empty()) return refusal;
        }
    }

    std::string At() const { return "line " + std::to_string(line_) + ": "; }

    bool IsContinuation(const char* backslash) const {
        return backslash + 1 < end_ && ClassOf(backslash[1]) == LineEndByte;
    }

    // At a line end: past it, as "\n", "\r\n" or a lone "\r".
    void SkipLineEnd() {
        p_ += (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n') ? 2 : 1;
        ++line_;
    }

    // Past blanks and continuations, to the next word or the statement's end.
    void SkipBlanks() {
        for (;;) {
            while (p_ < end_ && ClassOf(*p_) == BlankByte) ++p_;
            if (p_ == end_ || *p_ != '\\' || !IsContinuation(p_)) return;
            ++p_;
            SkipLineEnd();
        }
    }

    bool AtStatementEnd() const { return p_ == end_ || ClassOf(*p_) >= LineEndByte; }

    // Past the word that starts here: up to a blank, a continuation or the statement's end.
    std::string_view Word() {
        const char* start = p_;
        for (;;) {
            while (p_ < end_ && ClassOf(*p_) == WordByte) ++p_;
            if (p_ == end_ || *p_ != '\\' || IsContinuation(p_)) break;
            ++p_;
        }
        return std::string_view(start, p_ - start);
    }

    void SkipStatement() {
        for (;;) {
            while (p_ < end_ && ClassOf(*p_) <= BlankByte) ++p_;
            if (AtStatementEnd()) return;
            if (IsContinuation(p_)) {
                ++p_;
                SkipLineEnd();
            } else {
                ++p_;
            }
        }
    }

    std::string ExponentRefusal(std::string_view word) const {
        return At() + "the exponent of " + std::string(word.substr(0, QuotedBytes)) +
               " has more than four digits";
    }

    void StartObject(std::string name) {
        ObjData::Object& object = data_->objects.emplace_back();
        object.name = std::move(name);
        object.firstPoint = points_;
        current_ = &object;
    }

    // `v x y z`: a point, its missing or unreadable coordinates 0.
    std::string PointStatement() {
        EptPoint point{0.0f, 0.0f, 0.0f};
        for (float* coordinate : {&point.x, &point.y, &point.z}) {
            SkipBlanks();
            if (AtStatementEnd()) break;
            if (!Coordinate(*coordinate)) return ExponentRefusal(Word());
        }
        if (std::string refusal = NumberStatement(); !refusal.empty()) return refusal;
        if (!current_) StartObject(std::string(unnamedObject_));
        current_->points.push_back(point);
        ++points_;
        return {};
    }

    // Reads the number that starts here into value; false, here, for an exponent of too many digits.
    bool Coordinate(float& value) {
        const char* word = p_;
        const char* digits = word + (*word == '-' ? 1 : 0);
        if (digits < end_ && (IsDigit(*digits) || *digits == '.')) {
            const auto [stop, failure] = std::from_chars(word, end_, value);
            if (failure == std::errc() || failure == std::errc::result_out_of_range) {
                // from_chars reads all the digits of an exponent it finds; count them back from its stop.
                const char* exponent = stop;
                while (exponent > word && IsDigit(exponent[-1])) --exponent;
                const char* mark = exponent > word && IsSign(exponent[-1]) ? exponent - 1 : exponent;
                const bool hasExponent = exponent < stop && mark > word && IsExponentMark(mark[-1]);
                if (hasExponent) {
                    while (exponent < stop && *exponent == '0') ++exponent;
                    if (static_cast<std::size_t>(stop - exponent) > MaxExponentDigits) return false;
                }
                if (failure == std::errc::result_out_of_range) value = OutOfRange(word, stop);
                // "1e" or "2.5e+" is no number at all to the common readers, rather than 1 or 2.5.
                if (!hasExponent && stop < end_ && IsExponentMark(*stop)) value = 0.0f;
                p_ = stop;
                Word();
                return true;
            }
        }
        const std::string_view whole = Word();
        if (ExponentDigits(whole.data(), p_) > MaxExponentDigits) {
            p_ = word;
            return false;
        }
        value = UnusualCoordinate(whole.data(), p_);
        return true;
    }

    // The rest of a `v`, `vn` or `vt` statement: only its exponents are checked.
    std::string NumberStatement() {
        for (;;) {
            SkipBlanks();
            if (AtStatementEnd()) return {};
            const std::string_view word = Word();
            if (ExponentDigits(word.data(), p_) > MaxExponentDigits) return ExponentRefusal(word);
        }
    }

    // `f`, `l` or `p`: each word names a point ("7", "-2", "7/1/3") by its sign and leading digits,
    // counted from 1, or back from the latest point when negative. A face keeps its corners.
    std::string CornerStatement(bool face) {
        std::size_t corners = 0;
        for (;;) {
            SkipBlanks();
            if (AtStatementEnd()) break;
            const char* word = p_;
            const bool negative = *p_ == '-';
            if (IsSign(*p_)) ++p_;
            int64_t given = 0;
            for (; p_ < end_ && IsDigit(*p_); ++p_) {
                given = given * 10 + (*p_ - '0');
                if (given > points_) break;  // past every point, and far from overflowing
            }
            if (given == 0 || given > points_) {
                p_ = word;
                const std::string_view named = Word();
                return At() + "names point " +
                       std::string(named.substr(0, named.find('/')).substr(0, QuotedBytes)) +
                       ", which the file does not define";
            }
            if (!face) {
                Word();
                continue;
            }
            // Common readers take a position, a texture coordinate and a normal ("1/2/3" or "1//3"),
            // and a further "/" as a corner of its own that names no point.
            int slashes = 0;
            for (const char c : Word()) slashes += c == '/';
            if (slashes > 2) brokenFace_ = true;
            current_->corners.push_back(static_cast<int32_t>(negative ? points_ - given : given - 1));
            ++corners;
        }
        if (corners > 0) current_->faceEnds.push_back(current_->corners.size());
        return {};
    }

    // `o name`: the name is the rest of the statement without blanks around it.
    void ObjectStatement() {
        std::string name;
        for (;;) {
            const char* start = p_;
            while (p_ < end_ && (ClassOf(*p_) <= BlankByte || (*p_ == '\\' && !IsContinuation(p_)))) ++p_;
            name.append(start, p_);
            if (AtStatementEnd()) break;
            name += ' ';
            ++p_;
            SkipLineEnd();
        }
        const std::size_t first = name.find_first_not_of(" \t");
        const std::size_t last = name.find_last_not_of(" \t");
        StartObject(first == std::string::npos ? std::string() : name.substr(first, last - first + 1));
    }
};

// The file's name without its folder and without the text from its last ".".
std::string NameWithoutSuffix(const std::string& file) {
    std::string name = std::filesystem::path(file).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

bool LooksLikeObj(std::string_view text) { return Reader(text, true).Run(nullptr, {}).empty(); }

bool ReadObjText(std::string_view text, std::string_view unnamedObject, ObjData& out, std::string& error) {
    out.objects.clear();
    error = Reader(text, false).Run(&out, unnamedObject);
    if (error.empty()) return true;
    out.objects.clear();
    return false;
}

bool ReadObj(const std::string& file, ObjData& out, std::string& error) {
    auto refuse = [&](std::string reason) {
        error = std::move(reason);
        out.objects.clear();
        return false;
    };
    try {
        std::string contents;
        if (!ReadWholeFile(file, contents)) {
            std::error_code failure;
            if (file.empty() || !std::filesystem::exists(file, failure)) return refuse("no such file");
            if (std::filesystem::is_directory(file, failure)) return refuse("is a folder, not a file");
            return refuse("cannot read the file");
        }
        return ReadObjText(contents, NameWithoutSuffix(file), out, error);
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory for the file");
    }
}

}  // namespace app
