/*
 * Maps a name to its front end and picks the text meant for it; names match exactly, case
 * included.
 */
#include "app/words/front_end.h"

namespace app::words {

std::optional<FrontEnd> FrontEndNamed(std::string_view name) {
    if (name == "ept") return FrontEnd::Cli;
    if (name == "python") return FrontEnd::Python;
    if (name == "blender") return FrontEnd::Blender;
    return std::nullopt;
}

std::string_view InTermsOf(FrontEnd frontEnd, std::string_view cli, std::string_view python,
                           std::string_view blender) {
    switch (frontEnd) {
        case FrontEnd::Cli: return cli;
        case FrontEnd::Python: return python;
        case FrontEnd::Blender: return blender;
    }
    // Reached only by a value outside the enum, which gets the command line's text.
    return cli;
}

}  // namespace app::words
