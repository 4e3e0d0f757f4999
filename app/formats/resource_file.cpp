/*
 * Turns the text of a resource file into entries of a ResourceSet, one line at a time. Each line
 * is split into tokens, and the first token together with the block that is open decides how the
 * rest is read. A dialog or description statement adds its map entry at once and opens a block;
 * the lines up to its end fill that entry through a pointer. The first malformed line stops the
 * parse, and what was added before it stays in the set. Whether a dialog has the controls it needs
 * is a separate question, put to the finished layout.
 */
#include "app/formats/resource_file.h"

#include <algorithm>
#include <charconv>
#include <optional>

namespace app::resources {
namespace {

struct Token {
    std::string text;
    // Keeps a quoted text apart from a bare word of the same letters: keywords, ids and kinds must
    // be bare, labels and titles must be quoted.
    bool quoted;
};

// The carriage return counts as blank, so lines that end in \r\n parse like those that end in \n.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits one line into words and quoted texts; a comment ends the line.
bool Tokenize(std::string_view line, std::vector<Token>& tokens, std::string& reason) {
    tokens.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (IsBlank(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // This branch takes the text up to its closing quote, so blanks and # inside it are
            // kept. An empty pair of quotes still gives a token, which lets a label be empty.
            std::string text;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                if (d == '\\') {
                    // The end of the line is tested first, so a backslash as the last character is
                    // refused without reading past the line.
                    if (i == line.size() || (line[i] != '"' && line[i] != '\\')) {
                        reason = "unknown escape in quoted text (only \\\" and \\\\)";
                        return false;
                    }
                    d = line[i++];
                }
                text += d;
            }
            if (!closed) {
                reason = "quoted text not closed";
                return false;
            }
            tokens.push_back({std::move(text), true});
        } else {
            // A word also stops at a quote or a #, so field 3"Name" gives the same three tokens as
            // field 3 "Name".
            std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '"' && line[i] != '#') ++i;
            tokens.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return true;
}

std::optional<int32_t> ParseId(const Token& token) {
    if (token.quoted || token.text.empty()) return std::nullopt;
    int32_t value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto [end, error] = std::from_chars(first, last, value);
    // The number must fill the whole token and fit 32 bits: -5 passes, while 12x stops early, +5
    // does not start a number for from_chars, and 3000000000 is out of range.
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

bool IsWord(const std::vector<Token>& tokens, std::size_t index, std::string_view word) {
    return index < tokens.size() && !tokens[index].quoted && tokens[index].text == word;
}

// The shape "<keyword> <id> "<text>"" shared by strings, dialogs, fields and buttons.
bool IdAndText(const std::vector<Token>& tokens, int32_t& id, std::string& text, std::string& reason) {
    // The size is tested before tokens[1] is touched, and a failed parse ends the next condition
    // before tokens[2] is, so short lines reach the message.
    std::optional<int32_t> parsed = tokens.size() == 3 ? ParseId(tokens[1]) : std::nullopt;
    if (!parsed || !tokens[2].quoted) {
        reason = "expected: " + tokens[0].text + " <id> \"<text>\"";
        return false;
    }
    id = *parsed;
    text = tokens[2].text;
    return true;
}

// "needs" followed by one or more pairs of a control kind and an id.
bool ParseNeeds(const std::vector<Token>& tokens, std::vector<NeededControl>& into) {
    // The keyword plus whole pairs makes an odd count: needs field 3 button 4 has five tokens.
    // This also keeps tokens[i + 1] in range below.
    if (tokens.size() < 3 || tokens.size() % 2 == 0) return false;
    for (std::size_t i = 1; i < tokens.size(); i += 2) {
        const bool field = IsWord(tokens, i, "field");
        if (!field && !IsWord(tokens, i, "button")) return false;
        const std::optional<int32_t> id = ParseId(tokens[i + 1]);
        if (!id) return false;
        into.push_back({field ? Control::Kind::Field : Control::Kind::Button, *id});
    }
    return true;
}

}  // namespace

bool Parse(std::string_view text, const std::string& fileName, ResourceSet& into, std::string& error) {
    enum class Block { None, Dialog, Description };
    Block block = Block::None;
    DialogLayout* dialog = nullptr;
    Description* description = nullptr;
    int blockLine = 0;
    std::vector<Token> tokens;
    std::string reason;
    int lineNumber = 0;

    // Returns false so that a caller can set the error and leave in one statement.
    auto fail = [&](int line, const std::string& why) {
        error = fileName + ":" + std::to_string(line) + ": " + why;
        return false;
    };

    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t newline = text.find('\n', position);
        std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(position, lineEnd - position);
        // A last line without a newline ends at the text's end, and position then stops the loop.
        position = newline == std::string_view::npos ? text.size() : newline + 1;
        ++lineNumber;

        if (!Tokenize(line, tokens, reason)) return fail(lineNumber, reason);
        if (tokens.empty()) continue;
        if (tokens[0].quoted) return fail(lineNumber, "a statement starts with a keyword");
        // Refers into tokens, so it holds only until the next line is split.
        const std::string& keyword = tokens[0].text;
        int32_t id = 0;
        std::string label;

        // Handled ahead of the switch because it closes either kind of block; inside one, it is
        // never taken for a field or parameter line.
        if (keyword == "end") {
            if (tokens.size() != 1) return fail(lineNumber, "nothing may follow end");
            if (block == Block::None) return fail(lineNumber, "end without dialog or description");
            block = Block::None;
            continue;
        }

        switch (block) {
            case Block::None:
                if (keyword == "string") {
                    if (!IdAndText(tokens, id, label, reason)) return fail(lineNumber, reason);
                    // On a duplicate id, emplace leaves the first text in the map.
                    if (!into.strings.emplace(id, std::move(label)).second)
                        return fail(lineNumber, "string " + std::to_string(id) + " given twice");
                } else if (keyword == "dialog") {
                    if (!IdAndText(tokens, id, label, reason)) return fail(lineNumber, reason);
                    auto [entry, added] = into.dialogs.try_emplace(id);
                    if (!added) return fail(lineNumber, "dialog " + std::to_string(id) + " given twice");
                    // Entries of a std::map do not move when others are added, so the pointer
                    // stays good for the whole block.
                    dialog = &entry->second;
                    dialog->id = id;
                    dialog->title = std::move(label);
                    block = Block::Dialog;
                    // Kept so that a missing end is reported at the line that opened the block,
                    // not at the end of the file.
                    blockLine = lineNumber;
                } else if (keyword == "description") {
                    if (tokens.size() != 2 || tokens[1].quoted)
                        return fail(lineNumber, "expected: description <name>");
                    auto [entry, added] = into.descriptions.try_emplace(tokens[1].text);
                    if (!added) return fail(lineNumber, "description " + tokens[1].text + " given twice");
                    description = &entry->second;
                    description->name = tokens[1].text;
                    block = Block::Description;
                    blockLine = lineNumber;
                } else {
                    return fail(lineNumber, "unknown statement \"" + keyword + "\"");
                }
                break;

            case Block::Dialog: {
                if (keyword == "needs") {
                    // The needs are only recorded here, so they may stand before the controls they
                    // name.
                    if (!ParseNeeds(tokens, dialog->needed))
                        return fail(lineNumber, "expected: needs field|button <id> ...");
                    break;
                }
                Control::Kind kind;
                if (keyword == "field") {
                    kind = Control::Kind::Field;
                } else if (keyword == "button") {
                    kind = Control::Kind::Button;
                } else {
                    return fail(lineNumber, "a dialog holds only field, button and needs lines");
                }
                if (!IdAndText(tokens, id, label, reason)) return fail(lineNumber, reason);
                // Ids are unique within one dialog whatever the kind: field 3 and button 3 clash,
                // while another dialog may use 3 again.
                for (const Control& control : dialog->controls)
                    if (control.id == id)
                        return fail(lineNumber, "control " + std::to_string(id) + " given twice");
                dialog->controls.push_back({kind, id, std::move(label)});
                break;
            }

            case Block::Description: {
                if (keyword != "parameter")
                    return fail(lineNumber, "a description holds only parameter lines");
                std::optional<int32_t> parsed = tokens.size() == 4 ? ParseId(tokens[1]) : std::nullopt;
                // IsWord checks the index itself, so a line with too few tokens gives false here
                // instead of reading past the end.
                bool isText = IsWord(tokens, 2, "text");
                if (!parsed || !(isText || IsWord(tokens, 2, "button")) || !tokens[3].quoted)
                    return fail(lineNumber, "expected: parameter <id> text|button \"<label>\"");
                for (const Parameter& parameter : description->parameters)
                    if (parameter.id == *parsed)
                        return fail(lineNumber, "parameter " + std::to_string(*parsed) + " given twice");
                description->parameters.push_back(
                    {isText ? Parameter::Kind::Text : Parameter::Kind::Button, *parsed, tokens[3].text});
                break;
            }
        }
    }
    if (block != Block::None) return fail(blockLine, "no end for this block");
    return true;
}

bool DialogLayout::HoldsNeededControls() const {
    // Id and kind must match in the same control: a need for button 3 is not met by field 3. A
    // layout without needs passes.
    return std::all_of(needed.begin(), needed.end(), [&](const NeededControl& need) {
        return std::any_of(controls.begin(), controls.end(), [&](const Control& control) {
            return control.id == need.id && control.kind == need.kind;
        });
    });
}

}  // namespace app::resources
