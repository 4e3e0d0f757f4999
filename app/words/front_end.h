// The front ends that show the jobs' answers, each in its own terms: the names of its commands and
// options differ (`--force`, `force=True`, the add-on's own settings or none at all).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace app::words {

enum class FrontEnd : uint8_t {
    Cli,      // `ept`
    Python,   // the Python module ept
    Blender,  // the Blender add-on, over the Python module
};

// The front end of that name: "ept", "python" or "blender"; none for another.
std::optional<FrontEnd> FrontEndNamed(std::string_view name);

// The one of the three texts that is the front end's; an empty one says the front end has no such
// thing to offer.
std::string_view InTermsOf(FrontEnd frontEnd, std::string_view cli, std::string_view python,
                           std::string_view blender);

}  // namespace app::words
