#include "app/formats/obj_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <new>
#include <optional>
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
constexpr uint8_t WordByte = 0, BlankByte = 1, BackslashByte = 2, LineEndByte = 3, ZeroByte = 4;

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

enum class Keyword {
    Point,
    Normal,
    TextureCoordinate,
    Face,
    Line,
    PointList,
    Object,
    MaterialLibrary,
    Material,
    Group,
    Smoothing,
    Other,
    None
};

Keyword KeywordOf(std::string_view word) {
    if (word.size() == 1) {
        switch (word[0]) {
            case 'v': return Keyword::Point;
            case 'f': return Keyword::Face;
            case 'o': return Keyword::Object;
            case 'l': return Keyword::Line;
            case 'p': return Keyword::PointList;
            case 'g': return Keyword::Group;
            case 's': return Keyword::Smoothing;
            default: break;
        }
    } else if (word == "vn") {
        return Keyword::Normal;
    } else if (word == "vt") {
        return Keyword::TextureCoordinate;
    } else if (word == "usemtl") {
        return Keyword::Material;
    } else if (word == "mtllib") {
        return Keyword::MaterialLibrary;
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

// A coordinate that does not start as a plain number does ("+1", "1.5abc"), read as the common
// readers of OBJ read one: the longest prefix of the form sign, digits, fraction, exponent. None for
// a word without such a prefix ("abc", "-.e3") or one cut short after its "e": no number at all,
// where reading 0 would move the point without a word.
std::optional<float> UnusualCoordinate(const char* word, const char* end) {
    const char* i = word;
    bool negative = false;
    if (IsSign(*i)) negative = *i++ == '-';
    const char* mantissa = i;
    bool digits = false;
    if (i < end && *i == '.') {
        // digits after the point only
    } else {
        for (; i < end && IsDigit(*i); ++i) digits = true;
        if (!digits) return std::nullopt;
    }
    if (i < end && *i == '.')
        for (++i; i < end && IsDigit(*i); ++i) digits = true;
    if (i < end && IsExponentMark(*i)) {
        ++i;
        if (i < end && IsSign(*i)) ++i;
        if (i == end || !IsDigit(*i)) return std::nullopt;
        while (i < end && IsDigit(*i)) ++i;
    }
    if (!digits) return std::nullopt;
    const float value = FloatOf(mantissa, i);
    return negative ? -value : value;
}

// Powers of ten that doubles hold exactly.
constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal ("-12.345678": a sign, at most 15 digits with a point, a blank or line end after
// it), the way most files write their coordinates, read without from_chars: its digits and the
// power of ten are exact doubles, so their quotient is the correctly rounded double, and rounding
// that to a float is correct unless the double lies just halfway between two floats. False, value
// unchanged, for any other text; from_chars reads those.
bool PlainDecimal(const char* p, const char* end, float& value, const char*& stop) {
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    uint64_t digits = 0;
    const char* first = p;
    while (p < end && IsDigit(*p)) digits = digits * 10 + (*p++ - '0');
    const char* point = p;
    if (p < end && *p == '.') {
        for (++p; p < end && IsDigit(*p);) digits = digits * 10 + (*p++ - '0');
    }
    const std::size_t fraction = p == point ? 0 : p - point - 1;
    const std::size_t count = (point - first) + fraction;
    if (count == 0 || count > 15 || (p < end && ClassOf(*p) != BlankByte && ClassOf(*p) != LineEndByte))
        return false;
    const double quotient = static_cast<double>(digits) / ExactPowersOfTen[fraction];
    if ((std::bit_cast<uint64_t>(quotient) & 0x1FFFFFFF) == 0x10000000) return false;  // a float midpoint
    const auto rounded = static_cast<float>(quotient);
    value = negative ? -rounded : rounded;
    stop = p;
    return true;
}

// What a reader does with the statements it reads.
enum class Mode {
    Keywords,    // checks that each starts with a keyword, and nothing more
    Points,      // keeps the objects and their points into ObjData
    Everything,  // keeps faces and texture coordinates as well
    Piece,       // keeps points into an ObjPiece, read without the text before it
};

// A corner naming more points than this, in a piece read alone, is left to the reading from the start.
constexpr int64_t MostPointsNamedAlone = int64_t{1} << 40;

class Reader {
public:
    Reader(Mode mode, ObjData* data, std::string_view unnamedObject, ObjPiece* piece = nullptr)
        : mode_(mode), data_(data), unnamedObject_(unnamedObject), piece_(piece) {}

    // Reads the statements of text, which ends where a statement does; one reader reads the pieces of
    // one text in order. atFileStart: the text starts the file, and a byte-order mark is skipped.
    // False once the text is refused; Stopped() then tells where in text.
    bool Read(std::string_view text, bool atFileStart) {
        const char* start = text.data();
        end_ = start + text.size();
        if (atFileStart && text.starts_with(ByteOrderMark)) start += ByteOrderMark.size();
        stop_ = ReadStatements(start);
        return refusal_.empty();
    }
    const char* Stopped() const { return stop_; }
    const char* End() const { return end_; }

    // The reason to refuse all that was read, empty when there is none. zeroByteLater: the text after
    // where the reading stopped holds a zero byte.
    std::string Refusal(bool zeroByteLater) {
        // A zero byte says the file is no text at all, which outweighs whatever else is wrong in it.
        if (!refusal_.empty() && refusal_ != ZeroByteReason && zeroByteLater)
            return std::string(ZeroByteReason);
        if (refusal_.empty() && brokenFace_) return std::string(BrokenFaceReason);
        return refusal_;
    }

private:
    const Mode mode_;
    const char* end_ = nullptr;
    const char* stop_ = nullptr;
    int64_t line_ = 1;
    int64_t points_ = 0;                 // defined so far (in a piece, by the piece)
    int64_t textures_ = 0;               // texture coordinates defined so far
    std::vector<int32_t> faceTextures_;  // of the face being read
    bool brokenFace_ = false;
    std::string refusal_;
    ObjData* const data_;
    const std::string_view unnamedObject_;
    ObjPiece* const piece_;
    ObjData::Object* current_ = nullptr;
    std::string inForce_[3];  // the latest `usemtl`, `g` and `s` statements

    // Each reading step below takes the position it starts at and answers the one it stopped at: the
    // statement's end, or where refusal_ was set.
    const char* ReadStatements(const char* p) {
        for (;;) {
            p = SkipBlanks(p);
            if (p == end_) return p;
            const uint8_t byteClass = ClassOf(*p);
            if (byteClass == LineEndByte) {
                p = SkipLineEnd(p);
                continue;
            }
            if (byteClass == ZeroByte) {
                refusal_ = ZeroByteReason;
                return p;
            }
            if (*p == '#') {
                // A comment ends at its line's end, a backslash before it or not.
                while (p < end_ && ClassOf(*p) < LineEndByte) ++p;
                continue;
            }
            const char* start = p;
            p = SkipWord(p);
            const std::string_view word(start, p - start);
            const Keyword keyword = KeywordOf(word);
            if (keyword == Keyword::None) {
                refusal_ =
                    At() + "\"" + std::string(word.substr(0, QuotedBytes)) + "\" is not an OBJ statement";
                return p;
            }
            // A keyword without anything after it states nothing.
            const bool followed = p < end_ && (ClassOf(*p) == BlankByte || ClassOf(*p) == BackslashByte);
            if (mode_ == Mode::Keywords || !followed) {
                p = SkipStatement(p);
                continue;
            }
            switch (keyword) {
                case Keyword::Point: p = PointStatement(p); break;
                case Keyword::Face: p = CornerStatement(p, true); break;
                case Keyword::Line:
                case Keyword::PointList: p = CornerStatement(p, false); break;
                case Keyword::Normal: p = NumberStatement(p); break;
                case Keyword::TextureCoordinate: p = TextureStatement(p); break;
                case Keyword::Object: p = ObjectStatement(p); break;
                case Keyword::MaterialLibrary:
                case Keyword::Material:
                case Keyword::Group:
                case Keyword::Smoothing: p = KeptStatement(p, word, keyword); break;
                default: p = SkipStatement(p);
            }
            if (!refusal_.empty()) return p;
        }
    }

    std::string At() const { return "line " + std::to_string(line_) + ": "; }

    bool IsContinuation(const char* backslash) const {
        return backslash + 1 < end_ && ClassOf(backslash[1]) == LineEndByte;
    }

    // Past the line end at p: "\n", "\r\n" or a lone "\r".
    const char* SkipLineEnd(const char* p) {
        ++line_;
        return p + ((*p == '\r' && p + 1 < end_ && p[1] == '\n') ? 2 : 1);
    }

    // Past blanks and continuations, to the next word or the statement's end.
    const char* SkipBlanks(const char* p) {
        for (;;) {
            while (p < end_ && ClassOf(*p) == BlankByte) ++p;
            if (p == end_ || *p != '\\' || !IsContinuation(p)) return p;
            p = SkipLineEnd(p + 1);
        }
    }

    bool AtStatementEnd(const char* p) const { return p == end_ || ClassOf(*p) >= LineEndByte; }

    // Past the word at p: up to a blank, a continuation or the statement's end.
    const char* SkipWord(const char* p) const {
        for (;;) {
            while (p < end_ && ClassOf(*p) == WordByte) ++p;
            if (p == end_ || *p != '\\' || IsContinuation(p)) return p;
            ++p;
        }
    }

    const char* SkipStatement(const char* p) {
        for (;;) {
            while (p < end_ && ClassOf(*p) <= BlankByte) ++p;
            if (AtStatementEnd(p)) return p;
            p = IsContinuation(p) ? SkipLineEnd(p + 1) : p + 1;
        }
    }

    const char* RefuseExponent(const char* word) {
        const char* end = SkipWord(word);
        refusal_ = At() + "the exponent of " +
                   std::string(word, std::min<std::size_t>(end - word, QuotedBytes)) +
                   " has more than four digits";
        return word;
    }

    void StartObject(std::string name) {
        if (piece_) {
            piece_->objects.push_back({piece_->points.size(), std::move(name)});
            return;
        }
        ObjData::Object& object = data_->objects.emplace_back();
        object.name = std::move(name);
        object.firstPoint = points_;
        current_ = &object;
        // A material, group or smoothing group stays in force from one object to the next.
        for (const std::string& statement : inForce_)
            if (!statement.empty()) Keep(statement);
    }

    // A statement for the faces from the current object's next one on; it takes the place of one of
    // its kind that no face followed.
    void Keep(const std::string& statement) {
        std::vector<FaceStatement>& statements = current_->statements;
        const std::size_t face = current_->faceEnds.size();
        const std::string_view kind = std::string_view(statement).substr(0, statement.find(' ') + 1);
        std::erase_if(statements, [&](const FaceStatement& kept) {
            return kept.beforeFace == face && kept.text.starts_with(kind);
        });
        statements.push_back({face, statement});
    }

    // `mtllib`, `usemtl`, `g`, `s`: the rest of the statement kept as its text, blanks around it left out.
    // They speak of faces, so a reading that keeps none skips them.
    const char* KeptStatement(const char* p, std::string_view word, Keyword keyword) {
        if (mode_ != Mode::Everything) return SkipStatement(p);
        const std::string text = RestOfStatement(p);
        if (keyword == Keyword::MaterialLibrary) {
            data_->materialLibraries.push_back(text);
            return p;
        }
        const std::string statement = std::string(word) + " " + text;
        inForce_[keyword == Keyword::Material ? 0 : keyword == Keyword::Group ? 1 : 2] = statement;
        if (current_) Keep(statement);
        return p;
    }

    // The words up to the statement's end, continuations as blanks, without blanks around them; p
    // is left at the end.
    std::string RestOfStatement(const char*& p) {
        std::string text;
        for (;;) {
            const char* start = p;
            while (p < end_ && (ClassOf(*p) <= BlankByte || (*p == '\\' && !IsContinuation(p)))) ++p;
            text.append(start, p);
            if (AtStatementEnd(p)) break;
            text += ' ';
            p = SkipLineEnd(p + 1);
        }
        const std::size_t first = text.find_first_not_of(" \t");
        const std::size_t last = text.find_last_not_of(" \t");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }

    const char* RefuseNonNumber(const char* word) {
        const char* end = SkipWord(word);
        refusal_ = At() + "the coordinate " +
                   std::string(word, std::min<std::size_t>(end - word, QuotedBytes)) + " is not a number";
        return word;
    }

    // The numbers of a `v` or `vt` statement into values in turn, missing ones left as they are, a
    // word that is no number refused; the words after them checked as NumberStatement does.
    const char* Numbers(const char* p, std::initializer_list<float*> values) {
        for (float* value : values) {
            p = SkipBlanks(p);
            if (AtStatementEnd(p)) break;
            bool number = true;
            const char* stop = Coordinate(p, *value, number);
            if (!stop) return RefuseExponent(p);
            if (!number) return RefuseNonNumber(p);
            p = stop;
        }
        return NumberStatement(p);
    }

    // `v x y z`: a point, its missing coordinates 0.
    const char* PointStatement(const char* p) {
        EptPoint point{0.0f, 0.0f, 0.0f};
        p = Numbers(p, {&point.x, &point.y, &point.z});
        if (!refusal_.empty()) return p;
        if (piece_) {
            piece_->points.push_back(point);  // before any `o` of the piece: the open object's
        } else {
            if (!current_) StartObject(std::string(unnamedObject_));
            current_->points.push_back(point);
        }
        ++points_;
        return p;
    }

    // `vt u v w`: a texture coordinate, its missing values 0. A reading that keeps no texture
    // coordinates still reads them, so that it refuses the same words.
    const char* TextureStatement(const char* p) {
        TextureCoordinate coordinate;
        if (mode_ != Mode::Everything) return Numbers(p, {&coordinate.u, &coordinate.v, &coordinate.w});
        p = Numbers(p, {&coordinate.u, &coordinate.v, &coordinate.w});
        if (!refusal_.empty()) return p;
        data_->textureCoordinates.push_back(coordinate);
        ++textures_;
        return p;
    }

    // The texture coordinate a face corner names after its point ("/2" of "7/2/3"), 0-based into
    // all of the file's, by its sign and leading digits as a point is named; -1 for none or one
    // the file has not defined.
    int32_t CornerTexture(const char* p, const char* wordEnd) const {
        if (p == wordEnd || *p != '/') return -1;
        ++p;
        const bool negative = p < wordEnd && *p == '-';
        if (p < wordEnd && IsSign(*p)) ++p;
        int64_t given = 0;
        for (; p < wordEnd && IsDigit(*p) && given <= textures_; ++p) given = given * 10 + (*p - '0');
        if (given == 0 || given > textures_) return -1;
        return static_cast<int32_t>(negative ? textures_ - given : given - 1);
    }

    // Reads the number of the word at p into value and answers the word's end; null for an
    // exponent of too many digits; number false for a word that holds none.
    const char* Coordinate(const char* word, float& value, bool& number) const {
        const char* stop = nullptr;
        if (PlainDecimal(word, end_, value, stop)) return stop;
        const char* digits = word + (*word == '-' ? 1 : 0);
        if (digits < end_ && (IsDigit(*digits) || *digits == '.')) {
            const auto [taken, failure] = std::from_chars(word, end_, value);
            if (failure == std::errc() || failure == std::errc::result_out_of_range) {
                // from_chars reads all the digits of an exponent it finds; count them back from its stop.
                const char* exponent = taken;
                while (exponent > word && IsDigit(exponent[-1])) --exponent;
                const char* mark = exponent > word && IsSign(exponent[-1]) ? exponent - 1 : exponent;
                const bool hasExponent = exponent < taken && mark > word && IsExponentMark(mark[-1]);
                if (hasExponent) {
                    while (exponent < taken && *exponent == '0') ++exponent;
                    if (static_cast<std::size_t>(taken - exponent) > MaxExponentDigits) return nullptr;
                }
                if (failure == std::errc::result_out_of_range) value = OutOfRange(word, taken);
                // "1e" or "2.5e+" is no number at all to the common readers, rather than 1 or 2.5.
                if (!hasExponent && taken < end_ && IsExponentMark(*taken)) number = false;
                return SkipWord(taken);
            }
        }
        stop = SkipWord(word);
        if (ExponentDigits(word, stop) > MaxExponentDigits) return nullptr;
        // A coordinate that is no finite number is written by its name ("nan", "-inf"), as strtof
        // reads it back; the name is the whole word.
        const char* name = word + (IsSign(*word) ? 1 : 0);
        if (name < stop && ((*name | 0x20) == 'i' || (*name | 0x20) == 'n')) {
            float named = 0.0f;
            const auto [taken, failure] = std::from_chars(name, stop, named);
            if (failure == std::errc() && taken == stop) {
                value = *word == '-' ? -named : named;
                return stop;
            }
        }
        const std::optional<float> unusual = UnusualCoordinate(word, stop);
        number = unusual.has_value();
        if (number) value = *unusual;
        return stop;
    }

    // The rest of a `v`, `vn` or `vt` statement: only its exponents are checked.
    const char* NumberStatement(const char* p) {
        for (;;) {
            p = SkipBlanks(p);
            if (AtStatementEnd(p)) return p;
            const char* word = p;
            p = SkipWord(p);
            if (ExponentDigits(word, p) > MaxExponentDigits) return RefuseExponent(word);
        }
    }

    // `f`, `l` or `p`: each word names a point ("7", "-2", "7/1/3") by its sign and leading digits,
    // counted from 1, or back from the latest point when negative. A face keeps its corners when the
    // reading keeps everything. A piece counts the points it names beyond its own, for the join.
    const char* CornerStatement(const char* p, bool face) {
        const int64_t defined = points_;
        const bool alone = mode_ == Mode::Piece;
        const int64_t most = alone ? MostPointsNamedAlone : defined;
        const bool keep = face && mode_ == Mode::Everything;
        std::size_t corners = 0;
        bool textured = keep;
        faceTextures_.clear();
        for (;;) {
            p = SkipBlanks(p);
            if (AtStatementEnd(p)) break;
            const char* word = p;
            const bool negative = *p == '-';
            if (IsSign(*p)) ++p;
            int64_t given = 0;
            while (p < end_ && IsDigit(*p)) {
                given = given * 10 + (*p++ - '0');
                if (given > most) break;  // past every point, and far from overflowing
            }
            if (given == 0 || given > most) {
                const std::string_view named(word, SkipWord(word) - word);
                refusal_ = At() + "names point " +
                           std::string(named.substr(0, named.find('/')).substr(0, QuotedBytes)) +
                           ", which the file does not define";
                return word;
            }
            if (alone && given > defined)
                piece_->pointsNeeded = std::max(piece_->pointsNeeded, given - defined);
            const char* rest = p;
            p = SkipWord(p);
            if (!face) continue;
            // Common readers take a position, a texture coordinate and a normal ("1/2/3" or "1//3"),
            // and a further "/" as a corner of its own that names no point.
            if (rest < p && std::count(rest, p, '/') > 2) brokenFace_ = true;
            if (!keep) continue;
            current_->corners.push_back(static_cast<int32_t>(negative ? defined - given : given - 1));
            ++corners;
            if (textured) {
                const int32_t texture = CornerTexture(rest, p);
                textured = texture >= 0;
                faceTextures_.push_back(texture);
            }
        }
        if (corners == 0) return p;
        std::vector<int32_t>& textures = current_->cornerTextures;
        if (textured || !textures.empty()) {
            // The object's faces before its first textured one get -1s only now.
            textures.resize(current_->corners.size() - corners, -1);
            if (textured)
                textures.insert(textures.end(), faceTextures_.begin(), faceTextures_.end());
            else
                textures.resize(current_->corners.size(), -1);
        }
        current_->faceEnds.push_back(current_->corners.size());
        return p;
    }

    // `o name`: the name is the rest of the statement without blanks around it.
    const char* ObjectStatement(const char* p) {
        StartObject(RestOfStatement(p));
        return p;
    }
};

// How much of a file the reader is handed at a time.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;

Mode ModeOf(ObjKeep keep) { return keep == ObjKeep::Everything ? Mode::Everything : Mode::Points; }

bool HoldsZeroByte(const char* from, const char* end) { return std::memchr(from, 0, end - from) != nullptr; }

bool IsStatementStart(std::string_view text, std::size_t at) {
    if (at == 0) return true;
    if (text[at - 1] != '\n') return false;
    const bool continued =
        (at >= 2 && text[at - 2] == '\\') || (at >= 3 && text[at - 2] == '\r' && text[at - 3] == '\\');
    return !continued;
}

// The last place in text, after its start, where a statement starts for certain; 0 for none.
std::size_t LastStatementStart(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0) {
        const void* found = memrchr(text.data(), '\n', end);
        if (!found) return 0;
        const std::size_t at = static_cast<const char*>(found) - text.data() + 1;
        if (IsStatementStart(text, at)) return at;
        end = at - 1;
    }
    return 0;
}

// The points of objects[index] gathered from a piece: a slice of its points, moved whole when the
// slice is the piece's points and all the object has.
void Gather(ObjData::Object& object, std::size_t objectSize, std::vector<EptPoint>& points, std::size_t from,
            std::size_t to) {
    if (from == to) return;
    if (object.points.empty() && from == 0 && to == points.size() && objectSize == to) {
        object.points = std::move(points);
        return;
    }
    if (object.points.empty()) object.points.reserve(objectSize);
    object.points.insert(object.points.end(), points.begin() + static_cast<std::ptrdiff_t>(from),
                         points.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

std::string UnnamedObjectOf(const std::string& file) {
    std::string name = std::filesystem::path(file).filename().string();
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool LooksLikeObj(std::string_view text) { return Reader(Mode::Keywords, nullptr, {}).Read(text, true); }

bool ReadObjText(std::string_view text, std::string_view unnamedObject, ObjData& out, std::string& error,
                 ObjKeep keep) {
    out = {};
    Reader reader(ModeOf(keep), &out, unnamedObject);
    const bool read = reader.Read(text, true);
    error = reader.Refusal(!read && HoldsZeroByte(reader.Stopped(), reader.End()));
    if (error.empty()) return true;
    out = {};
    return false;
}

bool ReadObj(const std::string& file, ObjData& out, std::string& error, ObjKeep keep) {
    auto refuse = [&](std::string reason) {
        error = std::move(reason);
        out = {};
        return false;
    };
    try {
        out = {};
        const std::string unnamedObject = UnnamedObjectOf(file);
        Reader reader(ModeOf(keep), &out, unnamedObject);
        bool first = true, refused = false, zeroByteLater = false;
        // Each thread keeps its buffer from file to file.
        thread_local ReadBuffer buffer;
        const bool read = ReadFileInBlocks(file, buffer, BlockBytes, [&](std::string_view bytes, bool atEnd) {
            const std::size_t cut = atEnd ? bytes.size() : LastStatementStart(bytes);
            if (cut == 0) return cut;
            const std::string_view text = bytes.substr(0, cut);
            // A refused text is still read to its end, for a zero byte that outweighs the refusal and
            // for a read that fails, as when the file is read whole.
            if (!refused) {
                refused = !reader.Read(text, first);
                zeroByteLater = refused && HoldsZeroByte(reader.Stopped(), reader.End());
            } else if (!zeroByteLater) {
                zeroByteLater = HoldsZeroByte(text.data(), text.data() + text.size());
            }
            first = false;
            return cut;
        });
        if (!read) {
            std::error_code failure;
            if (file.empty() || !std::filesystem::exists(file, failure)) return refuse("no such file");
            if (std::filesystem::is_directory(file, failure)) return refuse("is a folder, not a file");
            return refuse("cannot read the file");
        }
        error = reader.Refusal(zeroByteLater);
        if (!error.empty()) return refuse(std::move(error));
        return true;
    } catch (const std::bad_alloc&) {
        return refuse("not enough memory for the file");
    }
}

std::size_t StatementStart(std::string_view text, std::size_t from) {
    if (from == 0) return 0;
    for (std::size_t at = from; at <= text.size();) {
        if (IsStatementStart(text, at)) return at;
        const void* found = std::memchr(text.data() + at, '\n', text.size() - at);
        if (!found) break;
        at = static_cast<const char*>(found) - text.data() + 1;
    }
    return text.size();
}

void ReadObjPiece(std::string_view text, bool atFileStart, ObjPiece& out) {
    out.points.clear();
    out.objects.clear();
    out.pointsNeeded = 0;
    Reader reader(Mode::Piece, nullptr, {}, &out);
    reader.Read(text, atFileStart);
    out.readAlone = reader.Refusal(false).empty();
}

bool JoinObjPieces(std::vector<ObjPiece>& pieces, std::string_view unnamedObject, ObjData& out) {
    out = {};
    // First the objects' sizes, so that each is gathered into the room it needs.
    std::vector<std::size_t> sizes;
    int64_t before = 0;
    for (const ObjPiece& piece : pieces) {
        if (!piece.readAlone || piece.pointsNeeded > before) return false;
        const std::size_t lead =
            piece.objects.empty() ? piece.points.size() : piece.objects.front().firstPoint;
        if (lead > 0) {
            if (sizes.empty()) sizes.push_back(0);  // the object of points before any `o`
            sizes.back() += lead;
        }
        for (std::size_t i = 0; i < piece.objects.size(); ++i)
            sizes.push_back(
                (i + 1 < piece.objects.size() ? piece.objects[i + 1].firstPoint : piece.points.size()) -
                piece.objects[i].firstPoint);
        before += static_cast<int64_t>(piece.points.size());
    }
    out.objects.reserve(sizes.size());
    before = 0;
    for (ObjPiece& piece : pieces) {
        const std::size_t count = piece.points.size();
        const std::size_t lead = piece.objects.empty() ? count : piece.objects.front().firstPoint;
        if (lead > 0) {
            if (out.objects.empty()) out.objects.emplace_back().name = std::string(unnamedObject);
            Gather(out.objects.back(), sizes[out.objects.size() - 1], piece.points, 0, lead);
        }
        for (std::size_t i = 0; i < piece.objects.size(); ++i) {
            ObjData::Object& object = out.objects.emplace_back();
            object.name = std::move(piece.objects[i].name);
            object.firstPoint = before + static_cast<int64_t>(piece.objects[i].firstPoint);
            const std::size_t end = i + 1 < piece.objects.size() ? piece.objects[i + 1].firstPoint : count;
            Gather(object, sizes[out.objects.size() - 1], piece.points, piece.objects[i].firstPoint, end);
        }
        before += static_cast<int64_t>(count);
    }
    return true;
}

}  // namespace app
