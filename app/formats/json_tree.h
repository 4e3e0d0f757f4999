// JSON text read into one flat tree, for files of many megabytes whose bulk is a few long texts
// (the base64 blocks of saved scenes): every value is one small entry of one array, a text without
// escapes is a view of the file's own bytes, and nothing is allocated per value. The reading is
// strict JSON (RFC 8259) and stricter where a file that says two things must not mean one: a member
// given twice is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app::json {

// One step of the way from the top of a tree to a value: a member's name or an element's index.
struct PathStep {
    std::string member;  // empty for an index
    std::size_t index = 0;
    bool isIndex = false;
};

// The way as one short line, root first ("scene.objects[0].name"): names quoted when they are no
// plain words, long ones cut, and a deep way shown by its first and last steps with the count of
// those left out, so that no file can make the line long.
std::string PathText(std::string_view root, const std::vector<PathStep>& steps);

enum class Kind : uint8_t { Null, False, True, Integer, Number, Text, Array, Object };

class Tree;

// A value of a tree, or none (a member that is not there). Valid while the tree is.
class Value {
public:
    Value() = default;

    bool Exists() const { return tree_ != nullptr; }
    Kind TypeOf() const;
    bool IsNull() const { return Exists() && TypeOf() == Kind::Null; }
    bool IsObject() const { return Exists() && TypeOf() == Kind::Object; }
    bool IsArray() const { return Exists() && TypeOf() == Kind::Array; }
    bool IsText() const { return Exists() && TypeOf() == Kind::Text; }
    // A number written without fraction or exponent that fits 64 bits signed.
    bool IsInteger() const { return Exists() && TypeOf() == Kind::Integer; }
    bool IsNumber() const { return Exists() && (TypeOf() == Kind::Integer || TypeOf() == Kind::Number); }

    int64_t Integer() const;  // of an integer
    // Of any number, correctly rounded; a number past the range of a double is an infinity.
    double Number() const;
    std::string_view Text() const;  // of a text: its bytes, escapes undone
    std::size_t Size() const;       // the elements of an array, the members of an object; else 0

    // The member of that name of an object; none when it has none or this is no object.
    Value Member(std::string_view name) const;

    // The elements of an array, or the members of an object, in file order: First, then Next until
    // it answers none. Name is the name of a member.
    Value First() const;
    Value Next() const;
    std::string_view Name() const;

private:
    friend class Tree;
    Value(const Tree* tree, uint32_t at, uint32_t nameAt) : tree_(tree), at_(at), nameAt_(nameAt) {}

    const Tree* tree_ = nullptr;
    uint32_t at_ = 0;
    uint32_t nameAt_ = 0;  // a member's: the entry of its name; else the value's own
    uint32_t end_ = 0;     // of an element or member: where its container ends
};

// Why a text is no JSON tree.
struct ParseError {
    enum class Reason {
        CutShort,     // the text ends inside a value
        NoJson,       // the text stops being JSON at `byte`
        MemberTwice,  // an object gives `member` twice; `path` leads to the object
        TooLarge,     // more values, or a longer text, than one tree holds
    } reason = Reason::NoJson;
    std::size_t byte = 0;  // where it was found, counted from 0
    std::vector<PathStep> path;
    std::string member;
};

class Tree {
public:
    // Reads text whole. The tree keeps views of it: text must outlive the tree and stay unchanged.
    // False, with why in error and the tree empty, when text is no single JSON value (white space
    // around it aside).
    bool Parse(std::string_view text, ParseError& error);

    Value Root() const;

private:
    friend class Value;
    struct Entry {
        uint64_t payload;  // an integer's or a number's bits, a text's offset, a container's end
        uint32_t size;     // a text's length in bytes, a container's elements or members
        Kind kind;
        bool unescaped;  // a text that lies in unescaped_, not in the source
    };
    class Parser;
    static Value MakeValue(const Tree* tree, uint32_t at, uint32_t nameAt);

    std::string_view source_;
    std::vector<Entry> entries_;
    std::string unescaped_;  // the texts that held escapes, escapes undone
};

}  // namespace app::json
