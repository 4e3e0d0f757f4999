/*
 * Turns resource text into entries of a ResourceSet, one line at a time. Parse cuts the text at
 * newlines, Tokenize splits a line into words and quoted texts, and Parser::Statement hands the
 * tokens to the handler of the block that is open. The handlers write straight into the caller's
 * set, so a refused line leaves the entries before it in place, and duplicates are found across
 * several files parsed into one set. A dialog or description stays open until its end line, and
 * Parse refuses text that stops inside one.
 */
#include "app/formats/resource_file.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace app::resources {
namespace {

// The quoted flag keeps a text such as "end" in quotes apart from the keyword end, since both have
// the same characters here.
struct Token {
    std::string text;
    bool quoted;
};

// The newline is absent because Parse has already cut the text there. The carriage return counts
// as blank, so lines ending in CR LF read the same as lines ending in LF.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits one line into words and quoted texts; a comment ends the line.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& reason) {
    // The caller reuses one vector for its lines. A blank or comment line leaves it empty and
    // still succeeds.
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // Inside quotes, blanks and # are ordinary characters. The quotes are dropped and
            // escapes resolved, so the token holds the final text.
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // Here i already stands past the backslash. The test for the line's end comes
                // first, so a backslash as the last character is refused without reading beyond
                // the line.
                if (d == '\\') {
                    if (i == line.size() || (line[i] != '"' && line[i] != '\\')) {
                        reason = "unknown escape in quoted text (only \\\" and \\\\)";
                        return false;
                    }
                    d = line[i++];
                }
                text += d;
            }
            // A quoted text cannot run on into the next line, because Tokenize sees one line at a
            // time.
            if (!closed) {
                reason = "quoted text not closed";
                return false;
            }
            tokens.push_back({std::move(text), true});
        } else {
            // A quote or # ends a word as a blank does, so 3"Name" gives the word 3 and the quoted
            // text Name. The branches above have ruled these characters out at start, so the word
            // has at least one character and the outer loop moves on.
            std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '"' && line[i] != '#') ++i;
            tokens.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return true;
}

// Takes a decimal 32-bit number that fills the whole word. A minus sign is accepted; a plus sign,
// 12a and a number out of range give none.
std::optional<int32_t> ParseId(const Token& token) {
    if (token.quoted || token.text.empty()) return std::nullopt;
    int32_t value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

// An index past the end answers false, so callers may ask before they have checked the token
// count.
bool IsWord(const std::vector<Token>& tokens, std::size_t index, std::string_view word) {
    return index < tokens.size() && !tokens[index].quoted && tokens[index].text == word;
}

// The shape "<keyword> <id> "<text>"" shared by strings, dialogs, fields and buttons.
bool IdAndText(const std::vector<Token>& tokens, int32_t& id, std::string& text, std::string& reason) {
    // The count is tested first: with any number of tokens but three, parsed stays empty and
    // tokens[2] is not touched.
    std::optional<int32_t> parsed = tokens.size() == 3 ? ParseId(tokens[1]) : std::nullopt;
    if (!parsed || !tokens[2].quoted) {
        reason = "expected: " + tokens[0].text + " <id> \"<text>\"";
        return false;
    }
    // The outputs are written after the checks, so a refusal leaves them as they were.
    id = *parsed;
    text = tokens[2].text;
    return true;
}

// "needs" followed by one or more pairs of a control kind and an id.
bool ParseNeeds(const std::vector<Token>& tokens, std::vector<NeededControl>& into) {
    // The keyword plus whole pairs makes an odd count: needs field 3 button 4 has five tokens.
    // This is also what keeps tokens[i + 1] in range below.
    if (tokens.size() < 3 || tokens.size() % 2 == 0) return false;
    for (std::size_t i = 1; i < tokens.size(); i += 2) {
        const bool field = IsWord(tokens, i, "field");
        if (!field && !IsWord(tokens, i, "button")) return false;
        const std::optional<int32_t> id = ParseId(tokens[i + 1]);
        if (!id) return false;
        // Pairs ahead of a bad one have been added by the time the line is refused.
        into.push_back({field ? Control::Kind::Field : Control::Kind::Button, *id});
    }
    return true;
}

// A resource file read line by line: the block a line stands in, and the entry it adds to.
class Parser {
public:
    // Keeps a reference, so the set must outlive the parser.
    explicit Parser(ResourceSet& into) : into_(into) {}

    // One statement's tokens; false with the reason it is refused.
    bool Statement(const std::vector<Token>& tokens, int lineNumber, std::string& reason) {
        // Needs at least one token; Parse skips empty lines before calling.
        if (tokens[0].quoted) return Refuse(reason, "a statement starts with a keyword");
        // Handled ahead of the switch, so one rule closes both kinds of block.
        if (tokens[0].text == "end") {
            if (tokens.size() != 1) return Refuse(reason, "nothing may follow end");
            if (block_ == Block::None) return Refuse(reason, "end without dialog or description");
            block_ = Block::None;
            return true;
        }
        // Blocks do not nest: a dialog line inside a dialog reaches InDialog, which refuses it as
        // an unknown kind of line.
        switch (block_) {
            case Block::None: return TopLevel(tokens, lineNumber, reason);
            case Block::Dialog: return InDialog(tokens, reason);
            case Block::Description: return InDescription(tokens, reason);
        }
        return true;
    }

    // The line of a block left open at the end of the file, else 0.
    int OpenBlockLine() const { return block_ == Block::None ? 0 : blockLine_; }

private:
    enum class Block { None, Dialog, Description };

    // Returns false so that a handler can set the reason and leave in one statement.
    static bool Refuse(std::string& reason, std::string why) {
        reason = std::move(why);
        return false;
    }

    // A string, or the start of a dialog or a description.
    bool TopLevel(const std::vector<Token>& tokens, int lineNumber, std::string& reason) {
        const std::string& keyword = tokens[0].text;
        int32_t id = 0;
        std::string label;
        if (keyword == "string") {
            if (!IdAndText(tokens, id, label, reason)) return false;
            if (!into_.strings.emplace(id, std::move(label)).second)
                return Refuse(reason, "string " + std::to_string(id) + " given twice");
        } else if (keyword == "dialog") {
            if (!IdAndText(tokens, id, label, reason)) return false;
            auto [entry, added] = into_.dialogs.try_emplace(id);
            if (!added) return Refuse(reason, "dialog " + std::to_string(id) + " given twice");
            // The pointer stays good while later entries are added, because std::map does not move
            // its elements.
            dialog_ = &entry->second;
            dialog_->id = id;
            dialog_->title = std::move(label);
            Open(Block::Dialog, lineNumber);
        } else if (keyword == "description") {
            if (tokens.size() != 2 || tokens[1].quoted) return Refuse(reason, "expected: description <name>");
            auto [entry, added] = into_.descriptions.try_emplace(tokens[1].text);
            if (!added) return Refuse(reason, "description " + tokens[1].text + " given twice");
            description_ = &entry->second;
            description_->name = tokens[1].text;
            Open(Block::Description, lineNumber);
        } else {
            return Refuse(reason, "unknown statement \"" + keyword + "\"");
        }
        return true;
    }

    // A field, a button, or the controls the dialog needs.
    bool InDialog(const std::vector<Token>& tokens, std::string& reason) {
        const std::string& keyword = tokens[0].text;
        if (keyword == "needs") {
            // dialog_ is set here, since TopLevel stores it before it opens the block that leads
            // to this method.
            if (!ParseNeeds(tokens, dialog_->needed))
                return Refuse(reason, "expected: needs field|button <id> ...");
            return true;
        }
        if (keyword != "field" && keyword != "button")
            return Refuse(reason, "a dialog holds only field, button and needs lines");
        int32_t id = 0;
        std::string label;
        if (!IdAndText(tokens, id, label, reason)) return false;
        // Fields and buttons share one range of ids within a dialog, so field 3 followed by button
        // 3 is refused. Another dialog may use 3 again.
        for (const Control& control : dialog_->controls)
            if (control.id == id) return Refuse(reason, "control " + std::to_string(id) + " given twice");
        dialog_->controls.push_back(
            {keyword == "field" ? Control::Kind::Field : Control::Kind::Button, id, std::move(label)});
        return true;
    }

    // A parameter of a description.
    bool InDescription(const std::vector<Token>& tokens, std::string& reason) {
        if (tokens[0].text != "parameter") return Refuse(reason, "a description holds only parameter lines");
        // As in IdAndText, a wrong token count leaves parsed empty, which stops the condition
        // below before it reads tokens[3].
        std::optional<int32_t> parsed = tokens.size() == 4 ? ParseId(tokens[1]) : std::nullopt;
        bool isText = IsWord(tokens, 2, "text");
        if (!parsed || !(isText || IsWord(tokens, 2, "button")) || !tokens[3].quoted)
            return Refuse(reason, "expected: parameter <id> text|button \"<label>\"");
        for (const Parameter& parameter : description_->parameters)
            if (parameter.id == *parsed)
                return Refuse(reason, "parameter " + std::to_string(*parsed) + " given twice");
        description_->parameters.push_back(
            {isText ? Parameter::Kind::Text : Parameter::Kind::Button, *parsed, tokens[3].text});
        return true;
    }

    void Open(Block block, int lineNumber) {
        block_ = block;
        blockLine_ = lineNumber;
    }

    ResourceSet& into_;
    Block block_ = Block::None;
    // Points into into_.dialogs. It keeps its value after end and has meaning while block_ is
    // Dialog; description_ works the same way for its block.
    DialogLayout* dialog_ = nullptr;
    Description* description_ = nullptr;
    int blockLine_ = 0;
};

}  // namespace

bool Parse(std::string_view text, const std::string& fileName, ResourceSet& into, std::string& error) {
    Parser parser(into);
    std::vector<Token> tokens;
    std::string reason;
    auto fail = [&](int line, const std::string& why) {
        error = fileName + ":" + std::to_string(line) + ": " + why;
        return false;
    };
    int lineNumber = 0;
    // For "a\nb" the lines are a and b. A newline at the very end adds no further empty line, and
    // empty text succeeds without a pass.
    for (std::size_t position = 0; position < text.size();) {
        const std::size_t newline = text.find('\n', position);
        const std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
        const std::string_view line = text.substr(position, lineEnd - position);
        position = newline == std::string_view::npos ? text.size() : newline + 1;
        // Blank and comment lines count too, so the number in an error matches what an editor
        // shows.
        ++lineNumber;
        if (!Tokenize(line, tokens, reason)) return fail(lineNumber, reason);
        if (!tokens.empty() && !parser.Statement(tokens, lineNumber, reason)) return fail(lineNumber, reason);
    }
    // Names the line that opened the block, not the end of the file. Lines count from 1, which
    // leaves 0 free to mean that no block is open.
    if (const int open = parser.OpenBlockLine()) return fail(open, "no end for this block");
    return true;
}

// Parse does not ask this itself. A needs line may stand before the controls it names, so the
// answer counts once the dialog is complete. With nothing needed it is true; button 4 does not
// satisfy a need for field 4.
bool DialogLayout::HoldsNeededControls() const {
    return std::all_of(needed.begin(), needed.end(), [&](const NeededControl& need) {
        return std::any_of(controls.begin(), controls.end(), [&](const Control& control) {
            return control.id == need.id && control.kind == need.kind;
        });
    });
}

}  // namespace app::resources
