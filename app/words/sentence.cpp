#include "app/words/sentence.h"

#include <cmath>
#include <cstdio>

#include "app/files/command_inputs.h"
#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/services/module_contract.h"
#include "host/host_api.h"

namespace app::words {
namespace {

// A figure as the lines write it: whole numbers without a point, others as printf's %g does.
std::string Number(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
        return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

double Figured(const Problem& problem, Figure figure) { return problem.Get(figure).value_or(0); }

std::string ObjectKind(double type) {
    if (type == static_cast<double>(EPT_OBJECT_MESH)) return "a mesh object";
    if (type == static_cast<double>(EPT_OBJECT_GROUP)) return "a grouping object";
    return "an object of type " + Number(type);
}

// "the module registered no export command", as the module's commands are known to people.
std::string NoCommand(const Problem& problem) {
    const double id = Figured(problem, Figure::CommandId);
    if (id == ExportCommandId) return "the module registered no export command";
    if (id == ConverterCommandId) return "the module registered no converter";
    if (id == TrackFillerCommandId)
        return "the module registered no track filler (command " + Number(id) + ")";
    return "the module registered no command " + Number(id);
}

std::string ModuleSentence(const Problem& problem) {
    const std::string module = ShownName(problem.about);
    switch (problem.kind) {
        case ProblemKind::ModuleRefusedStart:
            return module + ": the module refused to start (answer " +
                   Number(Figured(problem, Figure::Answer)) + ")";
        case ProblemKind::ModuleWithoutResources: return module + ": the module found no resources beside it";
        case ProblemKind::PluginsNotRegistered:
            return module + ": the module could not register all its plug-ins";
        case ProblemKind::NoPlugins: return module + ": the module registered no plug-ins";
        case ProblemKind::ModuleLeftBehind: return module + ": the module left behind " + problem.reason;
        default: return problem.reason;
    }
}

std::string ExportSentence(const Problem& problem, FrontEnd frontEnd) {
    const std::string object = ShownObject(problem.about);
    switch (problem.kind) {
        case ProblemKind::CannotExport:
            return object + ": cannot be exported: it is " + ObjectKind(Figured(problem, Figure::ObjectType));
        case ProblemKind::NothingChosen:
            return object + ": no " + (Figured(problem, Figure::Folder) != 0 ? "folder" : "point file") +
                   " chosen, nothing written" +
                   std::string(InTermsOf(frontEnd, " (name one with -o)", " (give output)", ""));
        case ProblemKind::WrittenForObjects:
            return ShownName(problem.about) + ": written for " + Number(Figured(problem, Figure::Objects)) +
                   " objects of one name; it holds the last one's points";
        case ProblemKind::ObjectWithoutPoints: return object + ": has no points; no file written";
        case ProblemKind::GroupWithoutMeshes: return object + ": holds no mesh object; nothing written";
        default: return problem.reason;
    }
}

std::string NameSentence(const Problem& problem) {
    const std::string object = ShownObject(problem.about);
    switch (problem.kind) {
        case ProblemKind::NameHoldsNul:
            return object + ": " + RefusalReason(NameRefusal::HoldsNul) + "; nothing written";
        case ProblemKind::NameTooLong:
            return object + ": its name makes a file name of " +
                   Counted(Figured(problem, Figure::Bytes), "byte") + ", more than the " +
                   Number(LongestComponent) + " a file name may have; nothing written";
        case ProblemKind::NameOfNoFolder: return object + ": " + RefusalReason(NameRefusal::NotOfItsOwn);
        case ProblemKind::OutputIsInput:
            return ShownName(problem.about) + ": " +
                   CommandInputs::Refusal(problem.Get(Name::Input),
                                          static_cast<InputRole>(Figured(problem, Figure::Role)));
        default: return problem.reason;
    }
}

}  // namespace

std::string ShownObject(std::string_view name) { return name.empty() ? "(unnamed object)" : ShownName(name); }

std::string Counted(double count, std::string_view noun) {
    return Number(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

std::string Sentence(const Problem& problem, FrontEnd frontEnd) {
    const std::string about = ShownName(problem.about);
    switch (problem.kind) {
        case ProblemKind::ModuleNotLoaded:
        case ProblemKind::ModuleRefusedStart:
        case ProblemKind::ModuleWithoutResources:
        case ProblemKind::PluginsNotRegistered:
        case ProblemKind::NoPlugins:
        case ProblemKind::ModuleLeftBehind:
        case ProblemKind::ModuleOutOfMemory: return ModuleSentence(problem);
        case ProblemKind::NoCommand: return NoCommand(problem);

        case ProblemKind::NoSuchFolder: return about + ": no such folder";
        case ProblemKind::NotAFolder: return about + ": is not a folder";
        case ProblemKind::FolderUnreadable:
            return about + (problem.reason.empty() ? ": cannot be listed as a folder"
                                                   : ": cannot read the folder: " + problem.reason);
        case ProblemKind::CannotMakeFolder: return about + ": cannot make the folder: " + problem.reason;
        case ProblemKind::SceneNotLoaded:
        case ProblemKind::SceneNotSaved:
        case ProblemKind::SceneLocked: return problem.reason;
        case ProblemKind::ObjectNotFound:
            return about + ": no object named " + Quoted(problem.Get(Name::Object));
        case ProblemKind::NoMeshObject: return about + ": holds no mesh object";
        case ProblemKind::WriteFailed:
            return about + (Figured(problem, Figure::Opened) != 0 ? ": was not written whole"
                                                                  : ": cannot be opened for writing");

        case ProblemKind::CannotExport:
        case ProblemKind::NothingChosen:
        case ProblemKind::WrittenForObjects:
        case ProblemKind::ObjectWithoutPoints:
        case ProblemKind::GroupWithoutMeshes: return ExportSentence(problem, frontEnd);

        case ProblemKind::NameHoldsNul:
        case ProblemKind::NameTooLong:
        case ProblemKind::NameOfNoFolder:
        case ProblemKind::OutputIsInput: return NameSentence(problem);
    }
    return about.empty() ? std::string(KindName(problem.kind))
                         : about + ": " + std::string(KindName(problem.kind));
}

}  // namespace app::words
