// What went wrong in a job, as data: its kind, how much it weighs, what it is about and its figures.
// Jobs and the checks below them only find problems; the words for them are made in one place above
// the jobs, in each front end's own terms, so that `ept`, Python and the add-on never drift apart.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// How much a problem weighs on its job.
enum class Weight : uint8_t {
    Warning,     // told; the job goes on and can still be done whole
    Failure,     // the job was not done whole
    BadRequest,  // the request cannot be done as given; nothing was tried
};

// Every problem a job can meet, grouped by where it is met. Each has a stable name for scripts
// (KindName); a new kind goes at the end of its group.
enum class ProblemKind : uint16_t {
    // The module's session: loading, starting, registering and ending the module.
    ModuleNotLoaded,     // reason: the loader's line
    ModuleRefusedStart,  // figure Answer
    ModuleWithoutResources,
    PluginsNotRegistered,
    NoPlugins,
    ModuleLeftBehind,   // reason: what of one kind, as the leak report words it
    ModuleOutOfMemory,  // the module said NO MEMORY; reason: its line
    NoCommand,          // the module registered no such command: figure CommandId

    // Files, folders and scenes, as every job meets them.
    NoSuchFolder,
    NotAFolder,
    FolderUnreadable,  // reason: the system's
    CannotMakeFolder,  // reason: the system's
    SceneNotLoaded,    // reason: the loader's line
    SceneNotSaved,     // reason: the saver's line
    SceneLocked,       // reason: the lock's line
    ObjectNotFound,    // about the scene; name Object
    NoMeshObject,      // about the scene (or a grouping object, with name Object)
    WriteFailed,       // about the file; reason: why it is not whole

    // ept export
    CannotExport,         // about the object; figure ObjectType
    NothingChosen,        // about the object; figure Folder (1 for a group's folder)
    WrittenForObjects,    // about the file; figure Objects: objects of one name wrote it in turn
    ObjectWithoutPoints,  // about the object
    GroupWithoutMeshes,   // about the grouping object

    // Names that become part of a file name, and files a command would write over what it reads.
    NameHoldsNul,    // about the name (an object's, or given); nothing written
    NameTooLong,     // about the name; figure Bytes: the file name it makes, suffix included
    NameOfNoFolder,  // about the name: "." or "..", which names no folder of its own
    OutputIsInput,   // about the file to write; name Input: the input it is; figure Role (an InputRole)
};

// "no-such-folder", "count-differs", ...: the kind's name for scripts.
std::string_view KindName(ProblemKind kind);

// "warning", "failure", "bad-request".
std::string_view WeightName(Weight weight);

// The numbers a problem is told with. Whole numbers are held exactly (doubles hold 53 bits).
enum class Figure : uint8_t {
    Answer,     // what a call answered
    CommandId,  // a plug-in id of the module's
    Objects,
    Folder,      // 1 when what is about is a folder, 0 for a file
    ObjectType,  // the host's type code of an object
    Opened,      // 1 when a file was opened, 0 when it could not be
    Bytes,       // a length in bytes
    Role,        // what an input is to the command: an InputRole
};

// What a file a command reads is to it, for the line that refuses to write over it.
enum class InputRole : uint8_t {
    Scene,           // the scene the command loads
    TrackPointFile,  // a point file a key of the scene's tracks names
    CachePointFile,  // a point file of the cache folder a track is filled from
    SourceFile,      // a file the command converts or imports
};

// "answer", "command_id", ...: the figure's name for scripts.
std::string_view FigureName(Figure figure);

// The texts a problem names besides what it is about.
enum class Name : uint8_t {
    Object,  // an object of the scene
    Input,   // a file the command reads
};

// "object", "object_kind", ...: the name's name for scripts.
std::string_view NameName(Name name);

struct Problem {
    ProblemKind kind = ProblemKind::WriteFailed;
    Weight weight = Weight::Failure;
    std::string about;   // the file, folder, object or scene it is about, as given; may be empty
    std::string reason;  // the system's own words (strerror), or the line a lower layer made
    bool changesPlayback = false;
    // The host or the module said it already, in a line of its own (a file it could not open, NO
    // MEMORY): front ends that showed that line do not say it again.
    bool told = false;
    std::vector<std::pair<Figure, double>> figures;
    std::vector<std::pair<Name, std::string>> names;
    std::vector<Problem> parts;  // for a problem that sums up others, those

    Problem() = default;
    Problem(ProblemKind kind, Weight weight, std::string about = {})
        : kind(kind), weight(weight), about(std::move(about)) {}

    Problem& With(Figure figure, double value) &;
    Problem&& With(Figure figure, double value) && { return std::move(With(figure, value)); }
    Problem& With(Name name, std::string text) &;
    Problem&& With(Name name, std::string text) && { return std::move(With(name, std::move(text))); }
    Problem& Because(std::string why) & {
        reason = std::move(why);
        return *this;
    }
    Problem&& Because(std::string why) && { return std::move(Because(std::move(why))); }

    std::optional<double> Get(Figure figure) const;
    // Empty when the problem does not name it.
    std::string Get(Name name) const;
};

// A job's problems in the order they were found. A front end may follow them as they come, so that
// a warning told before a long playback is seen before it, not after.
class Problems {
public:
    using Follower = std::function<void(const Problem&)>;
    explicit Problems(Follower follow = {}) : follow_(std::move(follow)) {}

    const Problem& Add(Problem problem);
    const std::vector<Problem>& All() const { return all_; }
    bool Empty() const { return all_.empty(); }
    // Whether any problem weighs this much.
    bool Any(Weight weight) const;
    // Neither a failure nor a bad request: the job can be whole.
    bool Whole() const { return !Any(Weight::Failure) && !Any(Weight::BadRequest); }

private:
    Follower follow_;
    std::vector<Problem> all_;
};

}  // namespace app
