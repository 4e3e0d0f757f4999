/*
 * Parses JSON text into one flat list of entries and reads values back out of it. The parser adds
 * entries in the order of the text: a container before its contents, a member's name right before
 * its value. When a container closes, its entry receives its count and the index just past its
 * last descendant, which is how First and Next walk it without child lists. Texts are kept as an
 * offset and a length, into the source or, if they had escapes, into a shared buffer of unescaped
 * text. A failed parse leaves the tree empty and the reason in the error.
 */
#include "app/formats/json_tree.h"

#include <locale.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/files/shown_name.h"
#include "app/formats/utf8.h"

namespace app::json {
namespace {

// A name longer than this is cut in a path: the line stays short whatever a file names.
constexpr std::size_t ShownNameLength = 40;
// A way of more steps is shown by this many first and last ones.
constexpr std::size_t ShownSteps = 5;

bool IsPlainWord(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

// Index 3 gives [3] and member mesh_1 gives .mesh_1; other names are quoted, so that a dot or
// bracket inside one does not read as a step.
void AppendStep(std::string& text, const PathStep& step) {
    if (step.isIndex) {
        text.append("[").append(std::to_string(step.index)).append("]");
    } else if (step.member.size() <= ShownNameLength && IsPlainWord(step.member)) {
        text.append(".").append(step.member);
    } else if (step.member.size() <= ShownNameLength) {
        text.append(".").append(Quoted(step.member));
    } else {
        text.append(".").append(Quoted(step.member.substr(0, ShownNameLength))).append("...");
    }
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What a number's text says when from_chars finds it past a double's range: strtod's answer, an
// infinity or the nearest subnormal, read in the "C" locale whatever the process has set.
double OutOfRangeNumber(std::string_view text) {
    static const locale_t plain = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod_l reads up to a terminating zero, which a piece of the source does not have.
    const std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, plain);
}

// Whether none of eight bytes ends or escapes a text or is other than ASCII: no quote, backslash,
// control character or byte from 0x80.
bool AllPlain(uint64_t bytes) {
    constexpr uint64_t Ones = 0x0101010101010101, Highs = 0x8080808080808080;
    // Not zero exactly when some byte of x is zero. XOR with a repeated character makes the bytes
    // equal to that character zero, so the same test finds quotes and backslashes.
    const auto anyZero = [](uint64_t x) { return (x - Ones) & ~x & Highs; };
    // Byte 0x1F less 0x20 wraps to 0xFF and sets its high bit, while 0x20 gives 0. A borrow can
    // mark a neighbour wrongly, but it starts at a byte that is itself below 0x20, so the answer
    // for the eight together holds.
    const uint64_t belowSpace = (bytes - Ones * 0x20) & ~bytes & Highs;
    return (anyZero(bytes ^ (Ones * '"')) | anyZero(bytes ^ (Ones * '\\')) | belowSpace | (bytes & Highs)) ==
           0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string PathText(std::string_view root, const std::vector<PathStep>& steps) {
    std::string text(root);
    // Up to 11 steps are shown whole, as cutting 11 would hide a single step. Of 12, the first 5
    // and the last 5 are shown with "2 steps" between them.
    if (steps.size() <= 2 * ShownSteps + 1) {
        for (const PathStep& step : steps) AppendStep(text, step);
        return text;
    }
    for (std::size_t i = 0; i < ShownSteps; ++i) AppendStep(text, steps[i]);
    text += " ... " + std::to_string(steps.size() - 2 * ShownSteps) + " steps ... ";
    for (std::size_t i = steps.size() - ShownSteps; i < steps.size(); ++i) AppendStep(text, steps[i]);
    return text;
}

// ---- Reading --------------------------------------------------------------------------------------

// One pass over the text with a stack of the open arrays and objects, so that nesting costs no
// stack of the thread however deep a file goes.
class Tree::Parser {
public:
    Parser(Tree& tree, std::string_view text, ParseError& error)
        : tree_(tree),
          begin_(text.data()),
          at_(text.data()),
          end_(text.data() + text.size()),
          error_(error) {}

    // The outer loop starts a value, the inner one runs each time a value has ended. In [1,[2]]
    // the 2 ends, then the inner array, then the outer one, all in the inner loop, until no frame
    // is left and nothing but space may follow.
    bool Run() {
        for (;;) {
            if (!StartValue()) return false;
            if (opened_) continue;  // its first element or member comes next
            // After a whole value: the next of its container, the container's end, or the text's end.
            for (;;) {
                if (frames_.empty()) {
                    SkipSpace();
                    return at_ == end_ || Fail(ParseError::Reason::NoJson);
                }
                Frame& frame = frames_.back();
                // Counts the value just ended. A container that Close has finished is itself such
                // a value, so the continue below brings it here to be counted in its parent.
                ++frame.count;
                SkipSpace();
                if (at_ == end_) return Fail(ParseError::Reason::CutShort);
                if (*at_ == (frame.object ? '}' : ']')) {
                    ++at_;
                    if (!Close()) return false;
                    continue;
                }
                if (*at_ != ',') return Fail(ParseError::Reason::NoJson);
                // A value or name has to follow the comma: in [1,] the bracket reaches Number and
                // in {"a":1,} the brace reaches Name, and both refuse it.
                ++at_;
                if (frame.object && !Name()) return false;
                break;
            }
        }
    }

private:
    struct Frame {
        uint32_t entry;      // the container's
        uint32_t count = 0;  // its elements or members read so far
        uint32_t name = 0;   // an object's: the entry of the name of the member being read
        bool object;
    };

    // The error's byte is wherever at_ stands, so a caller that means an earlier place moves at_
    // back first. The result is false so that callers can return it directly.
    bool Fail(ParseError::Reason reason) {
        error_.reason = reason;
        error_.byte = static_cast<std::size_t>(at_ - begin_);
        return false;
    }

    void SkipSpace() {
        while (at_ != end_ && IsSpace(*at_)) ++at_;
    }

    bool Add(Kind kind, uint64_t payload, uint32_t size, bool unescaped = false) {
        // Entries are referred to by 32-bit indices, and a container's end index may equal the
        // entry count, so the count itself has to fit as well.
        if (tree_.entries_.size() >= std::numeric_limits<uint32_t>::max())
            return Fail(ParseError::Reason::TooLarge);
        tree_.entries_.push_back({payload, size, kind, unescaped});
        return true;
    }

    // A whole value, or the opening of an array or object that holds something (opened_ then says
    // so, and its first member's name is read).
    bool StartValue() {
        opened_ = false;
        SkipSpace();
        if (at_ == end_) return Fail(ParseError::Reason::CutShort);
        switch (*at_) {
            case '{':
            case '[': return Open(*at_ == '{');
            case '"': return Text();
            case 't': return Literal("true", Kind::True);
            case 'f': return Literal("false", Kind::False);
            case 'n': return Literal("null", Kind::Null);
            // Also takes any character that starts no value; Digits then refuses it.
            default: return Number();
        }
    }

    bool Open(bool object) {
        ++at_;
        // Kept as an index, since entries_ may move in memory while the contents are added.
        // Payload and size stay 0 until Close.
        const auto entry = static_cast<uint32_t>(tree_.entries_.size());
        if (!Add(object ? Kind::Object : Kind::Array, 0, 0)) return false;
        frames_.push_back({entry, 0, 0, object});
        SkipSpace();
        if (at_ == end_) return Fail(ParseError::Reason::CutShort);
        if (*at_ == (object ? '}' : ']')) {
            ++at_;
            // An empty container is whole already: opened_ stays false, so Run goes on to what
            // follows it.
            return Close();
        }
        opened_ = true;
        return !object || Name();
    }

    // The name of the next member and its colon.
    bool Name() {
        SkipSpace();
        if (at_ == end_) return Fail(ParseError::Reason::CutShort);
        if (*at_ != '"') return Fail(ParseError::Reason::NoJson);
        // Text adds a single entry, so this is the index the name will have; the value's entry
        // comes right after it, which First and Next rely on.
        frames_.back().name = static_cast<uint32_t>(tree_.entries_.size());
        if (!Text()) return false;
        SkipSpace();
        if (at_ == end_) return Fail(ParseError::Reason::CutShort);
        if (*at_ != ':') return Fail(ParseError::Reason::NoJson);
        ++at_;
        return true;
    }

    // Completes the container's entry: [1,2] as a whole text has entries 0 to 2, so entry 0 gets
    // payload 3 and size 2. Both must be set before MembersOnce, which walks the members through
    // them, and the frame is popped after it because the error's path is built from frames_.
    bool Close() {
        const Frame frame = frames_.back();
        Entry& entry = tree_.entries_[frame.entry];
        entry.payload = tree_.entries_.size();
        entry.size = frame.count;
        if (frame.object && !MembersOnce(frame)) return false;
        frames_.pop_back();
        return true;
    }

    // Refuses an object whose members are not all of different names: a file that says two things
    // of one member is broken, whichever of them it meant.
    bool MembersOnce(const Frame& frame) {
        std::vector<std::string_view>& names = names_;
        names.clear();
        for (json::Value member = MakeValue(&tree_, frame.entry, frame.entry).First(); member.Exists();
             member = member.Next())
            names.push_back(member.Name());
        const std::string_view* twice = nullptr;
        // Few names are compared pair by pair, at most 120 comparisons for 16. More are sorted, so
        // that equal names become neighbours and a huge object does not take quadratic time.
        if (names.size() <= 16) {
            for (std::size_t i = 0; i < names.size() && !twice; ++i)
                for (std::size_t k = i + 1; k < names.size() && !twice; ++k)
                    if (names[i] == names[k]) twice = &names[i];
        } else {
            std::sort(names.begin(), names.end());
            const auto found = std::adjacent_find(names.begin(), names.end());
            if (found != names.end()) twice = &*found;
        }
        if (!twice) return true;
        error_.reason = ParseError::Reason::MemberTwice;
        error_.byte = static_cast<std::size_t>(at_ - begin_);
        // A copy, because the name's view points into text the tree gives up when the parse fails.
        error_.member = std::string(*twice);
        // The last frame is the object itself, so the path takes a step from each container around
        // it.
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) error_.path.push_back(StepInto(frames_[i]));
        return false;
    }

    PathStep StepInto(const Frame& frame) const {
        // The count covers finished elements, so it is also the index of the one being read: after
        // two of them, index 2.
        if (!frame.object) return {std::string(), frame.count, true};
        return {std::string(MakeValue(&tree_, frame.name, frame.name).Text()), 0, false};
    }

    // A text that ends inside the word is cut short, a wrong letter is no JSON. What follows the
    // word is left to Run, which refuses the x of truex.
    bool Literal(std::string_view word, Kind kind) {
        for (char c : word) {
            if (at_ == end_) return Fail(ParseError::Reason::CutShort);
            if (*at_ != c) return Fail(ParseError::Reason::NoJson);
            ++at_;
        }
        return Add(kind, 0, 0);
    }

    bool Digits() {
        if (at_ == end_) return Fail(ParseError::Reason::CutShort);
        if (!IsDigit(*at_)) return Fail(ParseError::Reason::NoJson);
        while (at_ != end_ && IsDigit(*at_)) ++at_;
        return true;
    }

    bool Number() {
        const char* const start = at_;
        if (*at_ == '-') ++at_;
        if (at_ == end_) return Fail(ParseError::Reason::CutShort);
        // A leading 0 stands alone: in 01 the 1 is left over, and Run refuses it.
        if (*at_ == '0') {
            ++at_;
        } else if (!Digits()) {
            return false;
        }
        bool integral = true;
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!Digits()) return false;
            integral = false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!Digits()) return false;
            integral = false;
        }
        if (integral) {
            int64_t value = 0;
            // A whole number past int64_t, such as 9223372036854775808, fails here and is read as
            // a double below.
            if (std::from_chars(start, at_, value).ec == std::errc())
                return Add(Kind::Integer, static_cast<uint64_t>(value), 0);
        }
        double value = 0;
        // The form has been checked above, so what can fail here is the range.
        if (std::from_chars(start, at_, value).ec != std::errc())
            value = OutOfRangeNumber(std::string_view(start, static_cast<std::size_t>(at_ - start)));
        return Add(Kind::Number, std::bit_cast<uint64_t>(value), 0);
    }

    bool Text() {
        ++at_;  // the opening quote
        const char* const start = at_;
        bool ascii = true;
        // The long texts of a file (base64 blocks) hold nothing but plain characters: a quick scan,
        // eight at a time, then one at a time from the first that is not plain.
        for (uint64_t eight = 0; end_ - at_ >= 8; at_ += 8) {
            std::memcpy(&eight, at_, 8);
            if (!AllPlain(eight)) break;
        }
        while (at_ != end_) {
            const auto c = static_cast<unsigned char>(*at_);
            if (c == '"' || c == '\\' || c < 0x20) break;
            // The blocks skipped above were all ASCII, so the flag needs updating just here; it
            // spares plain texts the UTF-8 check.
            ascii = ascii && c < 0x80;
            ++at_;
        }
        if (at_ == end_) return Fail(ParseError::Reason::CutShort);
        if (*at_ == '"') {
            const std::string_view text(start, static_cast<std::size_t>(at_ - start));
            if (!ascii && !utf8::IsValid(text)) {
                // The error then names the start of the text, not its closing quote.
                at_ = start;
                return Fail(ParseError::Reason::NoJson);
            }
            ++at_;
            return AddText(static_cast<uint64_t>(start - begin_), text.size(), false);
        }
        if (static_cast<unsigned char>(*at_) < 0x20) return Fail(ParseError::Reason::NoJson);
        return EscapedText(start);
    }

    // A text with escapes, from its start; the part before the first escape is read already.
    bool EscapedText(const char* start) {
        std::string& out = tree_.unescaped_;
        // An offset and not a pointer: the buffer holds the escaped texts of the whole file and
        // may move as it grows.
        const std::size_t offset = out.size();
        out.append(start, at_);
        while (at_ != end_ && *at_ != '"') {
            const auto c = static_cast<unsigned char>(*at_);
            if (c < 0x20) return Fail(ParseError::Reason::NoJson);
            if (c != '\\') {
                out += *at_++;
                continue;
            }
            if (++at_ == end_) return Fail(ParseError::Reason::CutShort);
            const char escaped = *at_++;
            switch (escaped) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u':
                    if (!CodePoint(out)) return false;
                    break;
                // Steps back so that the error's byte is the unknown escape letter.
                default: --at_; return Fail(ParseError::Reason::NoJson);
            }
        }
        if (at_ == end_) return Fail(ParseError::Reason::CutShort);
        ++at_;
        const std::string_view text(out.data() + offset, out.size() - offset);
        // Bytes from 0x80 were copied unchecked, so the finished text is checked as a whole.
        if (!utf8::IsValid(text)) {
            at_ = start;
            return Fail(ParseError::Reason::NoJson);
        }
        return AddText(offset, text.size(), true);
    }

    // Four digits, the highest first: 00E9 gives 233. On a wrong digit at_ stays on it for the
    // error.
    bool Hex4(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ == end_) return Fail(ParseError::Reason::CutShort);
            const int digit = HexDigit(*at_);
            if (digit < 0) return Fail(ParseError::Reason::NoJson);
            value = value << 4 | static_cast<uint32_t>(digit);
            ++at_;
        }
        return true;
    }

    // After "\u": the code point, a surrogate pair as one, appended as UTF-8.
    bool CodePoint(std::string& out) {
        uint32_t value = 0;
        if (!Hex4(value)) return false;
        // The second half of a surrogate pair cannot come first.
        if (value >= 0xDC00 && value <= 0xDFFF) return Fail(ParseError::Reason::NoJson);
        if (value >= 0xD800 && value <= 0xDBFF) {
            if (at_ == end_ || at_ + 1 == end_) return Fail(ParseError::Reason::CutShort);
            if (at_[0] != '\\' || at_[1] != 'u') return Fail(ParseError::Reason::NoJson);
            at_ += 2;
            uint32_t low = 0;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail(ParseError::Reason::NoJson);
            // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            value = 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8::Append(static_cast<char32_t>(value), out);
        return true;
    }

    bool AddText(uint64_t offset, std::size_t length, bool unescaped) {
        // An entry holds the length in 32 bits, but the offset in 64, so a text may start past 4
        // GiB.
        if (length > std::numeric_limits<uint32_t>::max()) return Fail(ParseError::Reason::TooLarge);
        return Add(Kind::Text, offset, static_cast<uint32_t>(length), unescaped);
    }

    Tree& tree_;
    const char* const begin_;
    const char* at_;
    const char* const end_;
    ParseError& error_;
    // The innermost open container is last.
    std::vector<Frame> frames_;
    // Scratch of MembersOnce, a member so that its memory serves one object after another. The
    // views hold for one call, as the unescaped buffer may move later.
    std::vector<std::string_view> names_;
    // Set by StartValue and Open, and read by Run right after.
    bool opened_ = false;
};

// The source is set before the parser runs, because the check for repeated names already reads
// texts through the tree. Each call drops the earlier contents, so values taken from the tree
// before it no longer hold.
bool Tree::Parse(std::string_view text, ParseError& error) {
    source_ = text;
    entries_.clear();
    unescaped_.clear();
    error = {};
    if (Parser(*this, text, error).Run()) return true;
    source_ = {};
    entries_ = {};
    unescaped_ = {};
    return false;
}

Value Tree::MakeValue(const Tree* tree, uint32_t at, uint32_t nameAt) { return Value(tree, at, nameAt); }

Value Tree::Root() const { return entries_.empty() ? Value() : Value(this, 0, 0); }

// ---- Values ---------------------------------------------------------------------------------------

Kind Value::TypeOf() const { return tree_->entries_[at_].kind; }

// For a value of Kind::Integer: the kind is not checked, and another kind's payload would come
// back as a meaningless number.
int64_t Value::Integer() const { return static_cast<int64_t>(tree_->entries_[at_].payload); }

// Takes both kinds of number. An integer beyond 2^53 may be rounded, as a double cannot hold them
// all.
double Value::Number() const {
    const Tree::Entry& entry = tree_->entries_[at_];
    if (entry.kind == Kind::Integer) return static_cast<double>(static_cast<int64_t>(entry.payload));
    return std::bit_cast<double>(entry.payload);
}

// For a text or a name, whose payload is an offset; a container's payload is an index of entries.
std::string_view Value::Text() const {
    const Tree::Entry& entry = tree_->entries_[at_];
    const std::string_view from = entry.unescaped ? std::string_view(tree_->unescaped_) : tree_->source_;
    return from.substr(entry.payload, entry.size);
}

// A text's entry also has a size, its length in bytes, which is not given out here.
std::size_t Value::Size() const {
    const Tree::Entry& entry = tree_->entries_[at_];
    return entry.kind == Kind::Array || entry.kind == Kind::Object ? entry.size : 0;
}

// Looks through the members in order, so the time grows with their number; code that needs many
// members of a large object does better to walk it once.
Value Value::Member(std::string_view name) const {
    if (!IsObject()) return {};
    for (json::Value member = First(); member.Exists(); member = member.Next())
        if (member.Name() == name) return member;
    return {};
}

// For {"a":1,"b":2} the entries are the object, "a", 1, "b", 2 at 0 to 4, with payload 5. First
// gives entry 2 named by 1. An array's element has no name entry, which is marked by a name index
// equal to its own.
Value Value::First() const {
    const Tree::Entry& entry = tree_->entries_[at_];
    if ((entry.kind != Kind::Array && entry.kind != Kind::Object) || entry.size == 0) return {};
    json::Value first = entry.kind == Kind::Object ? json::Value(tree_, at_ + 2, at_ + 1)
                                                   : json::Value(tree_, at_ + 1, at_ + 1);
    // The container's end goes along with the value, so that Next can tell where the siblings
    // stop.
    first.end_ = static_cast<uint32_t>(entry.payload);
    return first;
}

Value Value::Next() const {
    const Tree::Entry& entry = tree_->entries_[at_];
    const bool container = entry.kind == Kind::Array || entry.kind == Kind::Object;
    // A container's payload leads past all it holds, so stepping over it costs the same however
    // much that is. In the example at First, entry 2 leads to the name at 3 and so to value 4;
    // after that, 5 reaches the end and the result is empty.
    const uint32_t after = container ? static_cast<uint32_t>(entry.payload) : at_ + 1;
    if (after >= end_) return {};
    json::Value next =
        nameAt_ != at_ ? json::Value(tree_, after + 1, after) : json::Value(tree_, after, after);
    next.end_ = end_;
    return next;
}

// Meant for a member of an object; an array's element would have its own entry read as the name.
std::string_view Value::Name() const { return json::Value(tree_, nameAt_, nameAt_).Text(); }

}  // namespace app::json
