/*
 * Loads the .res files of a folder and answers lookups of strings, dialogs and descriptions in
 * them. Load lists and sorts the files and lets Parse add each one to the same set, line by line
 * through Tokenize. Only a set whose files were all read without error enters live, the list that
 * owns it and from which Free or ResetResources removes it. Lookups go through FindLive first, so
 * a handle no longer loaded finds nothing. The entries at the end offer loading, freeing and
 * strings to the module.
 */
#include "hostapp/resources.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>

#include "hostapp/file_contents.h"
#include "hostapp/guarded.h"
#include "hostapp/host_interface.h"
#include "hostapp/values.h"

namespace hostapp::resources {
namespace {

// Held by pointer so that a set keeps its address when the list grows or shrinks, since that
// address is the handle given out.
std::vector<std::unique_ptr<EptResources_>> live;

struct Token {
    std::string text;
    // Keeps "12" in quotes from passing as an id and "end" in quotes from passing as a keyword.
    bool quoted;
};

// The carriage return counts as blank because Parse splits at line feeds only, so files with
// "\r\n" line ends read the same.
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
            // Reached only outside quotes, so a # within a quoted text is kept as text.
            break;
        } else if (c == '"') {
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
                    // The first test catches a backslash at the very end of the line, where there
                    // is no next character to look at.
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
            // Added even when empty, so "" is a valid text.
            tokens.push_back({std::move(text), true});
        } else {
            // A quote or a # ends a word without a blank between them: button 3"OK" gives three
            // tokens.
            std::size_t start = i;
            while (i < line.size() && !IsBlank(line[i]) && line[i] != '"' && line[i] != '#') ++i;
            tokens.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return true;
}

// Takes a whole decimal number with an optional minus sign. "12x" fails because reading stops
// before the end, "+5" because from_chars takes no plus, and a number beyond 32 bits because it is
// out of range.
std::optional<int32_t> ParseId(const Token& token) {
    if (token.quoted || token.text.empty()) return std::nullopt;
    int32_t value = 0;
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

// An index past the end answers false, so callers can ask before they have checked the line's
// length.
bool IsWord(const std::vector<Token>& tokens, std::size_t index, std::string_view word) {
    return index < tokens.size() && !tokens[index].quoted && tokens[index].text == word;
}

// The shape "<keyword> <id> "<text>"" shared by strings, dialogs, fields and buttons.
bool IdAndText(const std::vector<Token>& tokens, int32_t& id, std::string& text, std::string& reason) {
    // The count is tested first, so a short line never reaches tokens[1], and tokens[2] below is
    // read only when an id was parsed.
    std::optional<int32_t> parsed = tokens.size() == 3 ? ParseId(tokens[1]) : std::nullopt;
    if (!parsed || !tokens[2].quoted) {
        reason = "expected: " + tokens[0].text + " <id> \"<text>\"";
        return false;
    }
    // The results are set only once the whole line is known to be right.
    id = *parsed;
    text = tokens[2].text;
    return true;
}

// "needs" followed by one or more pairs of a control kind and an id.
bool ParseNeeds(const std::vector<Token>& tokens, std::vector<NeededControl>& into) {
    // The keyword and its pairs make an odd count: "needs field 1 button 2" has 5 tokens. An even
    // count means a kind without an id.
    if (tokens.size() < 3 || tokens.size() % 2 == 0) return false;
    for (std::size_t i = 1; i < tokens.size(); i += 2) {
        const bool field = IsWord(tokens, i, "field");
        if (!field && !IsWord(tokens, i, "button")) return false;
        const std::optional<int32_t> id = ParseId(tokens[i + 1]);
        if (!id) return false;
        // Appended, so several needs lines in one dialog add up.
        into.push_back({field ? Control::Kind::Field : Control::Kind::Button, *id});
    }
    return true;
}

// Compares addresses without reading through the given pointer, so one that was already freed, or
// null, can be passed in and simply matches nothing.
EptResources_* FindLive(EptResources* resources) {
    for (const auto& handle : live)
        if (handle.get() == resources) return handle.get();
    return nullptr;
}

}  // namespace

// Reads line by line with one open block at most. The set may already hold entries of earlier
// files, so an id or name given twice is found across files as well. On failure it keeps what was
// read up to then, and Load throws it away.
bool Parse(std::string_view text, const std::string& fileName, EptResources_& into, std::string& error) {
    enum class Block { None, Dialog, Description };
    Block block = Block::None;
    // Points at the map entry being filled and is used only within its block. No dialog is added
    // while one is open, so the entry stays where it is.
    DialogLayout* dialog = nullptr;
    Description* description = nullptr;
    // Kept so that a missing end is reported where the block began and not at the end of the file.
    int blockLine = 0;
    std::vector<Token> tokens;
    std::string reason;
    int lineNumber = 0;

    auto fail = [&](int line, const std::string& why) {
        error = fileName + ":" + std::to_string(line) + ": " + why;
        return false;
    };

    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t newline = text.find('\n', position);
        std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(position, lineEnd - position);
        // A last line without a line feed is read too, and a text that ends in one brings no extra
        // empty line.
        position = newline == std::string_view::npos ? text.size() : newline + 1;
        ++lineNumber;

        if (!Tokenize(line, tokens, reason)) return fail(lineNumber, reason);
        if (tokens.empty()) continue;
        if (tokens[0].quoted) return fail(lineNumber, "a statement starts with a keyword");
        const std::string& keyword = tokens[0].text;
        int32_t id = 0;
        std::string label;

        // Handled ahead of the switch because it closes either kind of block. What follows the
        // keyword is refused, though a comment is already gone by now.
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
                    // emplace leaves an existing entry alone and says so in second, so the first
                    // string of an id is not overwritten.
                    if (!into.strings.emplace(id, std::move(label)).second)
                        return fail(lineNumber, "string " + std::to_string(id) + " given twice");
                } else if (keyword == "dialog") {
                    if (!IdAndText(tokens, id, label, reason)) return fail(lineNumber, reason);
                    // Makes an empty layout in place, which the lines up to end then fill through
                    // the pointer.
                    auto [entry, added] = into.dialogs.try_emplace(id);
                    if (!added) return fail(lineNumber, "dialog " + std::to_string(id) + " given twice");
                    dialog = &entry->second;
                    dialog->id = id;
                    dialog->title = std::move(label);
                    block = Block::Dialog;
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
                    // Checks only the form. Whether the dialog has these controls is left to
                    // HoldsNeededControls, so a needs line may stand before the controls it names.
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
                // Fields and buttons share one range of ids: after field 3, button 3 is refused.
                for (const Control& control : dialog->controls)
                    if (control.id == id)
                        return fail(lineNumber, "control " + std::to_string(id) + " given twice");
                dialog->controls.push_back({kind, id, std::move(label)});
                break;
            }

            case Block::Description: {
                if (keyword != "parameter")
                    return fail(lineNumber, "a description holds only parameter lines");
                // Four tokens are the keyword, the id, the kind and the label. tokens[3] is read
                // below only after this has given an id, which proves it is there.
                std::optional<int32_t> parsed = tokens.size() == 4 ? ParseId(tokens[1]) : std::nullopt;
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
    // Blocks end with their file, so one cannot be continued in the next.
    if (block != Block::None) return fail(blockLine, "no end for this block");
    return true;
}

EptResources* Load(const std::string& folder, std::string* error) {
    // Lets each failure below fill in the reason, when the caller wants one, and answer null in a
    // single statement.
    auto refuse = [&](const std::string& why) -> EptResources* {
        if (error) *error = why;
        return nullptr;
    };
    namespace fs = std::filesystem;
    std::error_code failure;
    std::vector<fs::path> files;
    if (folder.empty()) return refuse("no resource folder given");
    // With an error code given, a missing folder is reported through it and not thrown.
    fs::directory_iterator entries(folder, failure);
    if (failure) return refuse(folder + ": no such folder");
    for (; entries != fs::directory_iterator(); entries.increment(failure)) {
        std::string name = entries->path().filename().string();
        // The length test leaves out a file named just ".res".
        if (name.size() > 4 && name.ends_with(".res") && entries->is_regular_file(failure))
            files.push_back(entries->path());
        // Looked at before the loop's increment, which would overwrite an error from the file
        // check. An error of the increment itself ends the loop and is caught below.
        if (failure) break;
    }
    if (failure) return refuse(folder + ": cannot list the folder");
    if (files.empty()) return refuse(folder + ": no .res file");
    // A folder is listed in no fixed order. Sorting makes the files load in the same order each
    // time, so with several errors the same one is reported.
    std::sort(files.begin(), files.end());

    // Owned here until all files are read, so every refusal below also frees what was loaded so
    // far.
    auto resources = std::make_unique<EptResources_>();
    resources->folder = folder;
    std::string reason;
    for (const fs::path& file : files) {
        std::string contents;
        if (!ReadWholeFile(file.string(), contents)) return refuse(file.string() + ": cannot read");
        if (!Parse(contents, file.string(), *resources, reason)) return refuse(reason);
    }
    live.push_back(std::move(resources));
    return live.back().get();
}

// Null or an unknown handle is ignored, so freeing twice does no harm unless a new set has got the
// same address. Strings, dialogs and descriptions found through the handle are gone with it.
void Free(EptResources* resources) {
    auto found =
        std::find_if(live.begin(), live.end(), [&](const auto& handle) { return handle.get() == resources; });
    if (found != live.end()) live.erase(found);
}

// Null stands for an unknown handle as well as an unknown id. The string belongs to the set and
// lasts until that is freed.
const std::string* FindString(EptResources* resources, int32_t id) {
    EptResources_* loaded = FindLive(resources);
    if (!loaded) return nullptr;
    auto found = loaded->strings.find(id);
    return found == loaded->strings.end() ? nullptr : &found->second;
}

// Both id and kind must match, so a needed field 3 is not met by button 3. A dialog without needs
// lines answers true.
bool DialogLayout::HoldsNeededControls() const {
    return std::all_of(needed.begin(), needed.end(), [&](const NeededControl& need) {
        return std::any_of(controls.begin(), controls.end(), [&](const Control& control) {
            return control.id == need.id && control.kind == need.kind;
        });
    });
}

const DialogLayout* FindDialog(EptResources* resources, int32_t id) {
    EptResources_* loaded = FindLive(resources);
    if (!loaded) return nullptr;
    auto found = loaded->dialogs.find(id);
    return found == loaded->dialogs.end() ? nullptr : &found->second;
}

const Description* FindDescription(EptResources* resources, std::string_view name) {
    EptResources_* loaded = FindLive(resources);
    if (!loaded) return nullptr;
    auto found = loaded->descriptions.find(name);
    return found == loaded->descriptions.end() ? nullptr : &found->second;
}

std::size_t LiveHandles() { return live.size(); }

std::string LeakReport() {
    std::string report;
    for (const auto& handle : live) report += "resources of " + handle->folder + " still loaded\n";
    return report;
}

}  // namespace hostapp::resources

namespace hostapp {
namespace {

// The module names its own folder; its resource files sit in the res/ folder beside it.
EptResources* LoadResourcesEntry(const EptPath* moduleFolder) {
    return Guarded<EptResources*>(nullptr, [&]() -> EptResources* {
        std::string folder = PathString(moduleFolder);
        if (folder.empty()) return nullptr;
        // No error text is asked for, so the module sees only null, whether the folder is missing
        // or a line in it is wrong.
        return resources::Load((std::filesystem::path(folder) / resources::ResourceFolderName).string());
    });
}

void FreeResourcesEntry(EptResources* resources) { resources::Free(resources); }

int32_t GetResourceStringEntry(EptResources* resources, int32_t id, EptText* out) {
    return Guarded<int32_t>(0, [&] {
        const std::string* text = resources::FindString(resources, id);
        // A missing id passes on an empty text, so the returned 1 or 0 is what tells an empty
        // string from a missing one.
        SetText(out, text ? *text : std::string());
        return text ? 1 : 0;
    });
}

}  // namespace

void InstallResources(EptHostInterface& table) {
    table.LoadResources = LoadResourcesEntry;
    table.FreeResources = FreeResourcesEntry;
    table.GetResourceString = GetResourceStringEntry;
}

// Frees the sets still loaded, so LeakReport has to be asked before this; handles from earlier
// loads are then unknown to the lookups.
void ResetResources() { resources::live.clear(); }

}  // namespace hostapp
