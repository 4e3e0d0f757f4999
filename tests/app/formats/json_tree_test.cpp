// The flat JSON tree: what it reads agrees with an independent reader on every text both take, what
// it refuses says why and where in a short line, and no text is too deep or too long for it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "app/formats/json_tree.h"

namespace {

using app::json::Kind;
using app::json::ParseError;
using app::json::Tree;
using app::json::Value;
using Reason = ParseError::Reason;

// The tree as the other reader's value, numbers as the double or integer they were read as.
nlohmann::json AsOtherReaders(Value value) {
    // Calls itself for each nested value, which suits shallow texts only; the generated ones nest
    // just a few containers deep.
    switch (value.TypeOf()) {
        case Kind::Null: return nullptr;
        case Kind::False: return false;
        case Kind::True: return true;
        // The library may hold the same digits as unsigned, but its == compares numbers of
        // different kinds by value, so a signed 17 still equals its 17.
        case Kind::Integer: return value.Integer();
        case Kind::Number: return value.Number();
        case Kind::Text: return std::string(value.Text());
        case Kind::Array: {
            // Made as an array outright: a default value is null, and an empty list would then
            // compare unequal to [].
            nlohmann::json array = nlohmann::json::array();
            for (Value element = value.First(); element.Exists(); element = element.Next())
                array.push_back(AsOtherReaders(element));
            return array;
        }
        case Kind::Object: {
            nlohmann::json object = nlohmann::json::object();
            // Assigning by name would let a later member replace an earlier one of the same name,
            // but Parse refuses such objects, so none is lost.
            for (Value member = value.First(); member.Exists(); member = member.Next())
                object[std::string(member.Name())] = AsOtherReaders(member);
            return object;
        }
    }
    return {};
}

bool HoldsAnInfinity(Value value) {
    // Either sign counts. Other scalars go on to the loop, which relies on First() of a value
    // without elements not existing.
    if (value.TypeOf() == Kind::Number) return std::isinf(value.Number());
    for (Value inner = value.First(); inner.Exists(); inner = inner.Next())
        if (HoldsAnInfinity(inner)) return true;
    return false;
}

TEST(JsonTreeTest, ReadsEveryKindOfValue) {
    // The raw literal hands the escapes to the parser undecoded, and the spaces at both ends show
    // that white space around the value is allowed.
    const std::string text = R"( {"a": [1, -0, -0.0, 2.5e3, 18446744073709551615, 1e-400, 1e400, -1e400],
        "t": "plain", "e": "caf\u00e9 \ud83d\ude00 \"q\" \\ \/ \b\f\n\r\t \u0000 end",
        "raw": "ünï", "n": null, "y": true, "f": false, "empty": {}, "none": [],
        "nested": {"x": [[], {"k": [3]}], "z": 4}} )";
    Tree tree;
    ParseError error;
    ASSERT_TRUE(tree.Parse(text, error)) << error.byte;
    const Value root = tree.Root();
    ASSERT_TRUE(root.IsObject());
    // Direct members alone: x, k and z inside nested are not counted.
    EXPECT_EQ(root.Size(), 10u);

    const Value numbers = root.Member("a");
    ASSERT_EQ(numbers.Size(), 8u);
    std::vector<Value> n;
    for (Value element = numbers.First(); element.Exists(); element = element.Next()) n.push_back(element);
    ASSERT_EQ(n.size(), 8u);
    EXPECT_TRUE(n[0].IsInteger());
    EXPECT_EQ(n[0].Integer(), 1);
    EXPECT_TRUE(n[1].IsInteger()) << "-0 is a whole number";
    // Compared by bits, since -0.0 == 0.0 holds. The sign survives only in a double: the plain -0
    // above is an integer, which has no negative zero.
    EXPECT_EQ(std::bit_cast<uint64_t>(n[2].Number()), std::bit_cast<uint64_t>(-0.0)) << "the sign of -0.0";
    EXPECT_FALSE(n[3].IsInteger());
    EXPECT_EQ(n[3].Number(), 2500.0);
    // 2^64 - 1 is past the greatest int64_t, 9223372036854775807, so it is read as a double and
    // rounded to 2^64; the literal it is compared with rounds the same way.
    EXPECT_FALSE(n[4].IsInteger()) << "past 64 bits signed";
    EXPECT_EQ(n[4].Number(), 18446744073709551615.0);
    EXPECT_EQ(n[5].Number(), 0.0) << "below the least double";
    EXPECT_EQ(n[6].Number(), INFINITY) << "past the greatest double";
    EXPECT_EQ(n[7].Number(), -INFINITY);

    EXPECT_EQ(root.Member("t").Text(), "plain");
    // The surrogate pair joins into one character of four UTF-8 bytes. The zero is added as a char
    // because a C string literal would be cut short at it.
    EXPECT_EQ(root.Member("e").Text(),
              std::string("caf\xc3\xa9 \xf0\x9f\x98\x80 \"q\" \\ / \b\f\n\r\t ") + '\0' + " end");
    EXPECT_EQ(root.Member("raw").Text(), "ünï");
    EXPECT_TRUE(root.Member("n").IsNull());
    EXPECT_EQ(root.Member("y").TypeOf(), Kind::True);
    EXPECT_EQ(root.Member("f").TypeOf(), Kind::False);
    EXPECT_TRUE(root.Member("empty").IsObject());
    EXPECT_FALSE(root.Member("empty").First().Exists());
    EXPECT_TRUE(root.Member("none").IsArray());
    EXPECT_EQ(root.Member("none").Size(), 0u);
    EXPECT_FALSE(root.Member("missing").Exists());
    EXPECT_FALSE(root.Member("t").Member("t").Exists()) << "a text has no members";
    // Members after nested containers are found: each container's end is where its members stop.
    const Value nested = root.Member("nested");
    EXPECT_EQ(nested.Member("z").Integer(), 4);
    // x holds an empty array and then the object with k, so Next() has to step over a container
    // with nothing in it.
    EXPECT_EQ(nested.Member("x").First().Next().Member("k").First().Integer(), 3);
    std::vector<std::string> names;
    for (Value member = root.First(); member.Exists(); member = member.Next())
        names.emplace_back(member.Name());
    EXPECT_EQ(names,
              (std::vector<std::string>{"a", "t", "e", "raw", "n", "y", "f", "empty", "none", "nested"}))
        << "file order";
}

TEST(JsonTreeTest, RefusesWhatIsNoJsonSayingWhere) {
    struct Case {
        const char* what;
        std::string text;
        Reason reason;
        std::size_t byte;
    };
    // Bytes count from 0. CutShort stands at the text's length, where more bytes could still
    // complete it. NoJson mostly stands at the first byte that does not fit, as the 2 of [1 2] at
    // 3; a lone surrogate is reported just past its escape, and bad UTF-8 at the start of its
    // text, 2, not at the bad byte, 5. MemberTwice stands just past the object's closing brace,
    // not at the second name.
    const Case cases[] = {
        {"nothing", "", Reason::CutShort, 0},
        {"white space alone", "  \n", Reason::CutShort, 3},
        {"an open object", "{", Reason::CutShort, 1},
        {"an open array after a comma", "[1,", Reason::CutShort, 3},
        {"an open text", "[\"abc", Reason::CutShort, 5},
        {"an open literal", "[tru", Reason::CutShort, 4},
        {"a number without its exponent", "[1e", Reason::CutShort, 3},
        {"a cut escape", "[\"\\u00", Reason::CutShort, 6},
        {"no comma", "[1 2]", Reason::NoJson, 3},
        {"no colon", "{\"a\" 1}", Reason::NoJson, 5},
        {"a comma before the end", "{\"a\": 1,}", Reason::NoJson, 8},
        {"a name that is no text", "{a: 1}", Reason::NoJson, 1},
        {"a leading zero", "[01]", Reason::NoJson, 2},
        {"a point without digits", "[1.]", Reason::NoJson, 3},
        {"a sign alone", "[-]", Reason::NoJson, 2},
        {"a plus sign", "[+1]", Reason::NoJson, 1},
        {"a misspelt literal", "[nul1]", Reason::NoJson, 4},
        {"an unknown escape", "[\"a\\x\"]", Reason::NoJson, 4},
        {"a lone high surrogate", "[\"\\ud800 \"]", Reason::NoJson, 8},
        {"a lone low surrogate", "[\"\\udc00\"]", Reason::NoJson, 8},
        {"a line break in a text", "[\"a\nb\"]", Reason::NoJson, 3},
        {"bytes that are no UTF-8", "[\"caf\xe9\"]", Reason::NoJson, 2},
        {"more after the value", "{} {}", Reason::NoJson, 3},
        {"a member given twice", "{\"a\": 1, \"b\": 2, \"a\": 3}", Reason::MemberTwice, 24},
        {"one of many members given twice",
         [] {
             // The opening brace, 10 members of 9 bytes, 90 of 10 and the last 9 bytes with the
             // closing brace make 1 + 90 + 900 + 9 = 1000, the byte expected.
             std::string text = "{";
             for (int i = 0; i < 100; ++i) text += "\"m" + std::to_string(i) + "\": 0, ";
             return text + "\"m50\": 1}";
         }(),
         Reason::MemberTwice, 1000},
        {"empty names twice", "{\"\": 1, \"\": 2}", Reason::MemberTwice, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree tree;
        ParseError error;
        EXPECT_FALSE(tree.Parse(c.text, error));
        EXPECT_EQ(error.reason, c.reason);
        EXPECT_EQ(error.byte, c.byte);
        EXPECT_FALSE(tree.Root().Exists()) << "a refused text leaves an empty tree";
    }
}

TEST(JsonTreeTest, AMemberGivenTwiceIsNamedWithTheWayToItsObject) {
    Tree tree;
    ParseError error;
    // The path leads to the object that holds the member twice; the member's own name is given
    // apart from it.
    ASSERT_FALSE(tree.Parse(R"({"objects": [{}, {"tracks": [{"plugin": 1, "plugin": 2}]}]})", error));
    EXPECT_EQ(error.reason, Reason::MemberTwice);
    EXPECT_EQ(error.member, "plugin");
    EXPECT_EQ(app::json::PathText("scene", error.path), "scene.objects[1].tracks[0]");
}

TEST(JsonTreeTest, PathsStayOneShortLine) {
    using app::json::PathStep;
    std::vector<PathStep> deep;
    // 200001 steps in all: 100000 pairs of a name and an index, then points. The shown text gives
    // 199991 of them as a count, so ten are written out.
    for (int i = 0; i < 100000; ++i) {
        deep.push_back({"children", 0, false});
        deep.push_back({"", 7, true});
    }
    deep.push_back({"points", 0, false});
    const std::string shown = app::json::PathText("scene", deep);
    EXPECT_LT(shown.size(), 200u) << shown;
    // Searching backwards from position 0 can match only there, so this asks how the text begins.
    EXPECT_EQ(shown.rfind("scene.children[7].children[7]", 0), 0u) << shown;
    EXPECT_NE(shown.find("199991 steps"), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 7), ".points") << shown;

    // A line break is escaped and its name put in quotes, while 5000 letters are shortened, so no
    // single name can break or flood the line.
    const std::string odd =
        app::json::PathText("scene", {{"line\nbreak", 0, false}, {std::string(5000, 'x'), 0, false}});
    EXPECT_EQ(odd.find('\n'), std::string::npos) << odd;
    EXPECT_LT(odd.size(), 120u) << odd;
    EXPECT_EQ(odd.rfind("scene.\"line\\nbreak\".", 0), 0u) << odd;
}

// Long texts are scanned several bytes at a time: whatever ends, escapes or breaks a text is found at
// every place of it.
TEST(JsonTreeTest, EveryPlaceOfALongTextIsRead) {
    // The special byte moves through 40 places, more than a 32-byte block has, so it meets each
    // offset of such a block and of smaller ones.
    for (std::size_t place = 0; place < 40; ++place) {
        SCOPED_TRACE(place);
        const std::string before(place, 'A'), after(40 - place, 'z');
        // The tree keeps views of its text.
        const std::string escaped = "[\"" + before + "\\n" + after + "\"]";
        const std::string accented = "[\"" + before + "\xc3\xa9" + after + "\"]";
        const std::string ended = "[\"" + before + "\", \"" + after + "\"]";
        Tree tree;
        ParseError error;
        ASSERT_TRUE(tree.Parse(escaped, error));
        EXPECT_EQ(tree.Root().First().Text(), before + "\n" + after);
        ASSERT_TRUE(tree.Parse(accented, error));
        EXPECT_EQ(tree.Root().First().Text(), before + "\xc3\xa9" + after);
        ASSERT_TRUE(tree.Parse(ended, error));
        EXPECT_EQ(tree.Root().First().Text(), before);
        // A temporary will do here: a refused text leaves no values that could view it, while the
        // texts above must live as long as their values are read.
        EXPECT_FALSE(tree.Parse("[\"" + before + "\x1f" + after + "\"]", error));
        // The bracket and the opening quote stand before the text and add two.
        EXPECT_EQ(error.byte, place + 2) << "a control character";
        EXPECT_FALSE(tree.Parse("[\"" + before + "\xff" + after + "\"]", error));
        EXPECT_EQ(error.reason, Reason::NoJson) << "a byte of no UTF-8";
    }
}

TEST(JsonTreeTest, NestingOfAnyDepthIsRead) {
    // A reader that called itself for each level could run out of stack at this depth, on the
    // closed text and on the unclosed one alike.
    const int depth = 200000;
    const std::string text = std::string(depth, '[') + std::string(depth, ']');
    Tree tree;
    ParseError error;
    ASSERT_TRUE(tree.Parse(text, error));
    Value value = tree.Root();
    // The root is the first array already, so 199999 steps reach the innermost, which is empty.
    for (int i = 1; i < depth; ++i) value = value.First();
    EXPECT_TRUE(value.IsArray());
    EXPECT_EQ(value.Size(), 0u);

    const std::string unclosed = std::string(depth, '[');
    EXPECT_FALSE(tree.Parse(unclosed, error));
    EXPECT_EQ(error.reason, Reason::CutShort);
}

// Random texts of every kind of value, and the same texts with a byte changed: whatever the other
// reader takes, the tree takes and reads as the same values, and what it refuses the tree refuses,
// but for members given twice, which only the tree refuses, and numbers past a double's range, which
// only the other reader refuses.
TEST(JsonTreeTest, AgreesWithAnotherReader) {
    // A fixed seed and plain remainders give the same texts in every run; the standard
    // distributions may give different numbers from one library to another.
    std::mt19937 random(27);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* scalars[] = {"0",
                             "-0",
                             "17",
                             "-2147483648",
                             "4.5e-3",
                             "1E+2",
                             "123456789012345678901",
                             "true",
                             "false",
                             "null",
                             "\"\"",
                             "\"a\\\"b\"",
                             "\"\\u20ac\"",
                             "\"\\ud834\\udd1e\"",
                             "\"ü\"",
                             "1.0000000000000002"};
    std::function<std::string(int)> generate = [&](int depth) -> std::string {
        // Past depth 3 only scalars are made, which ends the recursion. Otherwise 0 and 1 give a
        // scalar, 2 an array and 3 an object.
        const int kind = depth > 3 ? 0 : pick(4);
        if (kind <= 1) return scalars[pick(std::size(scalars))];
        const bool object = kind == 3;
        std::string text(1, object ? '{' : '[');
        const int count = pick(4);
        for (int i = 0; i < count; ++i) {
            if (i > 0) text += pick(2) ? ", " : ",";
            // Names are numbered within their object, so an unchanged text never gives a member
            // twice.
            if (object) text += "\"k" + std::to_string(i) + "\":" + (pick(2) ? " " : "");
            text += generate(depth + 1);
        }
        return text + (object ? '}' : ']');
    };
    const char changes[] = {'"', '\\', ',', ':', '[', ']', '{', '}', '0', '-', 'e', '.', ' ', '\x01', '\xff'};
    int taken = 0, refused = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = "{\"v\": " + generate(0) + "}";
        // Even rounds stay valid JSON. In odd ones the byte may be replaced by itself or by one
        // that fits as well, so a changed text is not bound to be refused.
        if (round % 2 == 1)
            text[static_cast<std::size_t>(pick(static_cast<int>(text.size())))] =
                changes[pick(std::size(changes))];
        SCOPED_TRACE(text);
        Tree tree;
        ParseError error;
        const bool ours = tree.Parse(text, error);
        nlohmann::json theirs;
        bool other = true;
        try {
            // Throws for broken text and for numbers past a double's range alike, and both
            // exceptions derive from the one caught.
            theirs = nlohmann::json::parse(text);
        } catch (const nlohmann::json::exception&) {
            other = false;
        }
        // A changed byte can turn k1 into k0 beside another k0, where the readers differ by
        // design, so the round is left out.
        if (!ours && error.reason == Reason::MemberTwice) continue;
        // For example 123456789012345678901 with its second digit changed to e: an infinity to the
        // tree, an error to the library.
        if (ours && !other && HoldsAnInfinity(tree.Root())) continue;
        EXPECT_EQ(ours, other);
        if (ours && other) {
            EXPECT_EQ(AsOtherReaders(tree.Root()), theirs);
            ++taken;
        } else {
            // Disagreements are counted here too, but the check above has failed by then.
            ++refused;
        }
    }
    // Keeps the comparison from passing on too few texts. The 2000 unchanged rounds are enough for
    // the first bound; the second depends on the changed ones.
    EXPECT_GT(taken, 1000);
    EXPECT_GT(refused, 500);
}

}  // namespace
