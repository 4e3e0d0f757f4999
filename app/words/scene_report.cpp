/*
 * Prints a scene's JSON report as indented text. PrintScene writes the head line and passes each
 * top-level object to PrintObject, which writes the object's tracks, sequences and keys and then
 * calls itself for the children. The report is read by fixed key names and types without checks,
 * so whatever makes the report has to change together with this printer: a value of another type
 * throws, and operator[] on a const object with a key that is absent is undefined behaviour.
 */
#include "app/words/scene_report.h"

#include <cstdio>
#include <sstream>

#include "app/files/shown_name.h"
#include "app/words/sentence.h"
#include "host/host_api.h"

namespace app::words {
namespace {

using Json = nlohmann::ordered_json;

// Three decimals at the most: a time in frames and seconds.
std::string Decimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string trimmed = text;
    // "2.500" becomes "2.5" and "100.000" becomes "100."; the decimal point stops the trimming
    // before the zeros of the whole part, and is then dropped itself.
    trimmed.erase(trimmed.find_last_not_of('0') + 1);
    if (trimmed.back() == '.') trimmed.pop_back();
    // A tiny negative time such as -0.0001 is printed as "-0.000" and trimmed to "-0", hence the
    // last test.
    return trimmed == "-0" ? "0" : trimmed;
}

std::string TimeText(const Json& time) {
    // A null marks a time that is not known; it has to be tested first, as get<double> throws on
    // null.
    if (time["seconds"].is_null()) return "no time";
    return "frame " + Decimals(time["frame"].get<double>()) + " (" + Decimals(time["seconds"].get<double>()) +
           " s)";
}

std::string TypeText(int32_t type) {
    switch (type) {
        case EPT_OBJECT_MESH: return "mesh";
        case EPT_OBJECT_GROUP: return "group";
        default: return "type " + std::to_string(type);
    }
}

void PrintObject(std::ostream& out, const Json& object, const std::string& indent) {
    std::string name = object["name"].get<std::string>();
    out << indent << (name.empty() ? "(unnamed)" : Quoted(name)) << " ("
        << TypeText(object["type"].get<int32_t>())
        << "): " << Counted(static_cast<double>(object["points"].get<std::size_t>()), "point") << ", "
        << Counted(static_cast<double>(object["faces"].get<std::size_t>()), "face")
        << (object["active"].get<bool>() ? ", active" : "") << "\n";
    // Numbers start at 0 and restart within each parent: tracks in their object, sequences in
    // their track, keys in their sequence.
    std::size_t trackIndex = 0;
    for (const Json& track : object["tracks"]) {
        std::string trackName = track["name"].get<std::string>();
        out << indent << "  track " << trackIndex++ << ": "
            << (trackName.empty() ? "unknown type" : trackName) << " (plug-in "
            << track["plugin"].get<int32_t>() << "), "
            << Counted(static_cast<double>(track["sequences"].size()), "sequence") << "\n";
        std::size_t sequenceIndex = 0;
        for (const Json& sequence : track["sequences"]) {
            std::string folder = sequence["folder"].get<std::string>();
            // Kept for the keys below: when the folder itself is missing, that is said once on the
            // sequence's line and not again for each key file.
            const bool folderThere = sequence["found"].get<bool>();
            out << indent << "    sequence " << sequenceIndex++ << ": folder "
                << (folder.empty() ? "(none)" : ShownName(folder))
                << (folder.empty() || folderThere ? "" : " (not there)") << ", "
                << TimeText(sequence["start"]) << " to " << TimeText(sequence["end"]) << ", "
                << Counted(static_cast<double>(sequence["keys"].size()), "key") << "\n";
            std::size_t keyIndex = 0;
            for (const Json& key : sequence["keys"]) {
                std::string file = key["file"].get<std::string>();
                out << indent << "      key " << keyIndex++ << ": " << TimeText(key["time"]) << ", "
                    << (file.empty() ? "(no file)" : ShownName(file))
                    << (file.empty() || !folderThere || key["found"].get<bool>() ? "" : " (not there)")
                    << "\n";
            }
        }
    }
    // Children follow all of their parent's tracks, two spaces further in, so the indent shows the
    // depth.
    for (const Json& child : object["children"]) PrintObject(out, child, indent + "  ");
}

void PrintScene(std::ostream& out, const Json& json) {
    out << ShownName(json["file"].get<std::string>()) << ": " << json["frameRate"].get<int32_t>()
        << " frames a second, " << Counted(static_cast<double>(json["objects"].size()), "top-level object")
        << "\n";
    for (const Json& object : json["objects"]) PrintObject(out, object, "");
}

}  // namespace

std::string SceneReportText(const nlohmann::ordered_json& report) {
    std::ostringstream out;
    PrintScene(out, report);
    return out.str();
}

}  // namespace app::words
