/*
 * Turns a free-form name into a single path component and records why it cannot be used, if so.
 * The gates replace separators first, then check for a NUL and for length; the component is filled
 * in even when refused, so callers must test the result before using it. NameProblem and
 * RefusalReason put a refusal into a form to report.
 */
#include "app/files/name_gate.h"

namespace app {
namespace {

std::string SafeComponent(std::string_view name) {
    if (name.empty()) return "unnamed";
    std::string safe(name);
    for (char& c : safe)
        if (c == '/' || c == ':' || c == '\\') c = '_';
    return safe;
}

}  // namespace

// With 6 bytes added, a component of 249 bytes just fits the 255 and one of 250 is refused. A name
// that also holds a NUL is reported for the NUL.
GatedName GateFileName(std::string_view name, std::size_t added) {
    GatedName gated{SafeComponent(name), NameRefusal::None};
    if (name.find('\0') != std::string_view::npos)
        gated.refusal = NameRefusal::HoldsNul;
    else if (gated.component.size() + added > LongestComponent)
        gated.refusal = NameRefusal::TooLong;
    return gated;
}

// The suffix comes without its dot: "a.b.c" with "ply" gives "a.b.ply", and an empty name
// "unnamed.ply". The length checked already includes it, so nothing is left to add.
GatedName GateFileNameWithSuffix(std::string_view name, std::string_view suffix) {
    GatedName gated{SafeComponent(name), NameRefusal::None};
    const std::size_t dot = gated.component.rfind('.');
    if (dot != std::string::npos) gated.component.erase(dot);
    gated.component += "." + std::string(suffix);
    if (name.find('\0') != std::string_view::npos)
        gated.refusal = NameRefusal::HoldsNul;
    else if (gated.component.size() > LongestComponent)
        gated.refusal = NameRefusal::TooLong;
    return gated;
}

Problem NameProblem(const GatedName& gated, std::string_view name, std::size_t added) {
    switch (gated.refusal) {
        case NameRefusal::None: break;
        case NameRefusal::HoldsNul: return {ProblemKind::NameHoldsNul, Weight::Failure, std::string(name)};
        case NameRefusal::TooLong:
            return Problem(ProblemKind::NameTooLong, Weight::Failure, std::string(name))
                .With(Figure::Bytes, static_cast<double>(gated.component.size() + added));
        case NameRefusal::NotOfItsOwn:
            return {ProblemKind::NameOfNoFolder, Weight::Failure, std::string(name)};
    }
    return {};
}

GatedName GateFolderName(std::string_view name) {
    GatedName gated = GateFileName(name, 0);
    // Tested only on a name that passed, so an earlier refusal is not overwritten.
    if (gated && (gated.component == "." || gated.component == ".."))
        gated.refusal = NameRefusal::NotOfItsOwn;
    return gated;
}

std::string RefusalReason(NameRefusal refusal) {
    switch (refusal) {
        case NameRefusal::None: break;
        case NameRefusal::HoldsNul: return "its name holds a NUL character, which no file name can";
        case NameRefusal::TooLong:
            return "its name is too long for a file name (" + std::to_string(LongestComponent) +
                   " bytes at most, suffix included)";
        case NameRefusal::NotOfItsOwn: return "its name gives no folder of its own";
    }
    return {};
}

}  // namespace app
