#include "app/problems/problem.h"

#include <algorithm>

namespace app {

std::string_view KindName(ProblemKind kind) {
    switch (kind) {
        case ProblemKind::ModuleNotLoaded: return "module-not-loaded";
        case ProblemKind::ModuleRefusedStart: return "module-refused-start";
        case ProblemKind::ModuleWithoutResources: return "module-without-resources";
        case ProblemKind::PluginsNotRegistered: return "plugins-not-registered";
        case ProblemKind::NoPlugins: return "no-plugins";
        case ProblemKind::ModuleLeftBehind: return "module-left-behind";
        case ProblemKind::ModuleOutOfMemory: return "module-out-of-memory";
        case ProblemKind::NoCommand: return "no-command";
        case ProblemKind::NoSuchFolder: return "no-such-folder";
        case ProblemKind::NotAFolder: return "not-a-folder";
        case ProblemKind::FolderUnreadable: return "folder-unreadable";
        case ProblemKind::CannotMakeFolder: return "cannot-make-folder";
        case ProblemKind::SceneNotLoaded: return "scene-not-loaded";
        case ProblemKind::SceneNotSaved: return "scene-not-saved";
        case ProblemKind::SceneLocked: return "scene-locked";
        case ProblemKind::ObjectNotFound: return "object-not-found";
        case ProblemKind::NoMeshObject: return "no-mesh-object";
        case ProblemKind::WriteFailed: return "write-failed";
        case ProblemKind::CannotExport: return "cannot-export";
        case ProblemKind::NothingChosen: return "nothing-chosen";
        case ProblemKind::WrittenForObjects: return "written-for-objects";
        case ProblemKind::ObjectWithoutPoints: return "object-without-points";
        case ProblemKind::GroupWithoutMeshes: return "group-without-meshes";
        case ProblemKind::NameHoldsNul: return "name-holds-nul";
        case ProblemKind::NameTooLong: return "name-too-long";
        case ProblemKind::NameOfNoFolder: return "name-of-no-folder";
        case ProblemKind::OutputIsInput: return "output-is-input";
    }
    return "unknown";
}

std::string_view WeightName(Weight weight) {
    switch (weight) {
        case Weight::Warning: return "warning";
        case Weight::Failure: return "failure";
        case Weight::BadRequest: return "bad-request";
    }
    return "unknown";
}

std::string_view FigureName(Figure figure) {
    switch (figure) {
        case Figure::Answer: return "answer";
        case Figure::CommandId: return "command_id";
        case Figure::Objects: return "objects";
        case Figure::Folder: return "folder";
        case Figure::ObjectType: return "object_type";
        case Figure::Opened: return "opened";
        case Figure::Bytes: return "bytes";
        case Figure::Role: return "role";
    }
    return "unknown";
}

std::string_view NameName(Name name) {
    switch (name) {
        case Name::Object: return "object";
        case Name::Input: return "input";
    }
    return "unknown";
}

Problem& Problem::With(Figure figure, double value) & {
    figures.emplace_back(figure, value);
    return *this;
}

Problem& Problem::With(Name name, std::string text) & {
    names.emplace_back(name, std::move(text));
    return *this;
}

std::optional<double> Problem::Get(Figure figure) const {
    for (const auto& [which, value] : figures)
        if (which == figure) return value;
    return std::nullopt;
}

std::string Problem::Get(Name name) const {
    for (const auto& [which, text] : names)
        if (which == name) return text;
    return {};
}

const Problem& Problems::Add(Problem problem) {
    all_.push_back(std::move(problem));
    if (follow_) follow_(all_.back());
    return all_.back();
}

bool Problems::Any(Weight weight) const {
    return std::any_of(all_.begin(), all_.end(),
                       [&](const Problem& problem) { return problem.weight == weight; });
}

}  // namespace app
