// The text of `ept scene`: what a scene holds, for people, from the report the job makes of it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace app::words {

// The scene's file and frame rate, then every object (depth first, children indented) with its
// tracks, sequences and keys, as the report holds them. Ends with a newline.
std::string SceneReportText(const nlohmann::ordered_json& report);

}  // namespace app::words
