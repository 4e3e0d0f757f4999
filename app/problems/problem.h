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
    WriteFailed,       // about the file the module wrote; figure Opened
    FileNotWritten,    // about a file the host writes; reason: the writer's words for why not (about
                       // nothing: its whole line)

    // ept export
    CannotExport,         // about the object; figure ObjectType
    NothingChosen,        // about the object; figure Folder (1 for a group's folder)
    WrittenForObjects,    // about the file; figure Objects: objects of one name wrote it in turn
    ObjectWithoutPoints,  // about the object
    GroupWithoutMeshes,   // about the grouping object

    // ept convert: the problems of a run, and the parts the summary of one not done whole sums up
    // (each about an OBJ file or a point file; for an object, name File, its OBJ file, and name
    // Object).
    NoObjFiles,                // about the source folder; parts: the files passed over
    DialogNotOpened,           // the converter's dialog did not open
    NotAllConverted,           // about the source folder; figures ObjFiles, PointFiles, MeshObjects; parts
    ObjSuffixCase,             // part: name Suffix, another case of "obj"
    NotConverted,              // part: the converter never loaded it
    NotLoaded,                 // part: reason, the loader's
    HoldsNoObjects,            // part
    FirstObjectNotMesh,        // part
    FirstObjectWithoutPoints,  // part
    NoPointFileWritten,        // part: loaded, and no point file came of it
    Overwritten,         // part: about the point file; names File (the OBJ file lost), NewName (the one kept)
    NameRefused,         // part: an object whose name can be no file's; reason: the gate's
    NoObjectFolder,      // part: name Folder, which could not be made
    ExportNotEnabled,    // part: about the point file
    ExportWroteNothing,  // part: about the point file
    NotNumberedFrame,    // part: a name without "_" and a number; figure Files: the others alike
    UnnumberedPointFiles,  // warning, about the target folder; figure Files
    ConvertOfPointFiles,   // bad request: about the source, which holds point files and no OBJ files
    ConvertOfCache,        // bad request: about the source, a cache file; name Folder: the target

    // What a folder of point files will play like (ept check's findings, which a fill refuses by;
    // the group runs from NoPointFiles to LeftoverTemporary):
    // about the file (its name in the folder, or its path where a fill tells it), or about nothing
    // for a finding of the folder as a whole; figure FilesAlike where a fill counts files alike.
    NoPointFiles,          // the filler makes no track
    Unreadable,            // reason: the reader's
    NoCount,               // figure Bytes: too short for its count, reads as no points
    CountNotPositive,      // figure PointsAnnounced
    Truncated,             // figures PointsAnnounced, PointsHeld, Bytes, BytesNeeded, Coordinates
    TrailingBytes,         // figure Bytes after the last point, never read
    NotFinite,             // figures Coordinates, Point (the first)
    CountDiffersFromMost,  // figures PointsAnnounced, UsualPoints
    CountDiffersFromMesh,  // figures PointsAnnounced, MeshPoints
    NumberRepeats,         // figure Number; parts: the files, each with its figure Frame, in play order
    NumberNotInName,       // figures Number, Underscore; names Text, NewName and Folder where renumber helps
    Gap,                   // figures From, To, StepBy; parts: the files before and after, with Frame
    OtherCaseSuffix,       // name Suffix
    LeftOutOfTrack,        // the track has no key for it
    NotInFolder,           // figure Frame: a key names a file the folder does not hold
    LeftoverTemporary,     // figures Running, Writer (when known)

    // ept check, and a folder read whole (Python's read_folder)
    CheckOfObjFiles,  // bad request: about the folder, which holds OBJ files and no point files
    ReadRefused,      // about the folder; figures Findings, Frames, Files: what check finds
    NoRoomForFolder,  // about the folder; figures Frames, Points, and Most (the memory cap) when past it
    OtherPointFiles,  // warning, about a folder written into; figure Files, name File: the first

    // ept fill
    CannotTakeTrack,        // about the object, which is no mesh
    NoTrackMade,            // about the folder: no point files; figure ObjFiles
    EmptyTrack,             // about the folder: the filler made a track of no keys
    FillRefused,            // about the folder; figures Findings, Frames, Files: what check finds
    ObjectsWithoutFolder,   // about the folder; names Object, one each; figures Meshes, Filled
    SceneAndFolderSwapped,  // bad request: about the scene given, a folder; name File: the folder given, a
                            // file

    // A playback's request (bad requests) and what keeps its scene from playing (failures).
    StepNotAboveZero,       // or not a number
    FrameRateNotAboveZero,  // figure FrameRate
    OnlyOneEnd,             // the first frame without the last, or the last without the first
    EndsNotNumbers,
    FirstAfterLast,
    TooManyFrames,       // figures FirstFrame, LastFrame, Step, Frames, Most
    NoPointCacheTrack,   // about the scene, and no frames asked for
    NoTrackFrames,       // about the scene: its tracks' range is empty, and no frames asked for
    TooManySceneFrames,  // about the scene; figures as TooManyFrames
    FramesPastKeys,  // warning, about the scene; figures FirstFrame, LastFrame (played), FirstKey, LastKey
    // Key files that will not play what their keys promise, each kind told once by its first file:
    // figures Files (of the kind), Frames (that play one), FramesPlayed; name Object; name Scene
    // for the fix of a missing one.
    MissingKeyFile,       // neither in the sequence's folder nor found by the search beside the scene
    UnreadableKeyFile,    // reason: the reader's
    CountDiffers,         // figures PointsAnnounced (none for a file without a count), MeshPoints
    ShortKeyFile,         // figures PointsAnnounced, PointsHeld
    UnnamedKey,           // a key that names no file; name Object, figure Key: its place in time order
    PlaybackStopped,      // about the scene: a sink stopped the playback, and told why
    TrackFolderSearched,  // about the scene: keys played from a folder the file search found, told
                          // as it found it
    TargetsCollide,       // about an object; names Object (the other), File: both would write that file
    StartFrameRefused,    // bad request: figure FirstFrame, the start frame; reason: the format's limit
    CompressNotTaken,     // bad request: name Text, the format asked to compress, which does not
    PerObjectNotTaken,  // bad request: name Text, the format asked for a file per object, which has no other
    // About the page: figures Frames, Points (a frame's), Bytes (the least the page would take),
    // Most (the limit), Fit (the frames that fit), FirstFrame, Step.
    PageTooLarge,

    // ept import
    ArgumentsSwapped,  // bad request: about the folder given first, name File: the file given second
    ObjFileToImport,   // bad request: about the OBJ file given as the cache
    CacheNotOpened,    // about the cache; reason: its reader's
    CacheLonger,       // warning, about the cache; reason: its reader's, bytes past what it announces
    OnlyOneSample,     // about the cache, whose one sample dropping the first would leave out
    TimingLost,        // warning, about the cache; reason: its timing; figure RestFrame: 1 when a rest
                       // frame dropped would keep it
    ImportStopped,     // about the cache; figures Samples, Dropped, PointFiles, name Folder; parts: why
    SampleNotRead,     // part: about the cache; reason: its reader's

    // ept renumber: about the file that would be renamed, name NewName its new name, unless said
    NothingToRenumber,   // about the folder: no point files and no OBJ frames
    RenameTooLong,       // figure Most: the longest a file name may be
    RenameTaken,         // name File: the other file that would get the name; none when it is there
    RenameMisread,       // figure Number: what the filler would read, name Text: from what
    NumbersWouldRepeat,  // about the folder; names File, one each; figures Number, ObjFiles (1: OBJ frames)
    NothingRenamed,      // about the folder, after the reasons
    RenameFailed,        // reason: the whole line of why

    // ept demo
    DemoFolderNotMade,  // about the folder it tried

    // ept browse: about the scene file, or the chosen path; what was browsed is named by name Object
    // (the mesh) and figures Key (none for the sequence) and Frame.
    NoAnimatedMesh,         // about the saved scene: no mesh has a point-cache track
    ObjFileHoldsNoTracks,   // about the OBJ file given where a saved scene is due
    TrackWithoutSequence,   // about the scene
    NoSuchKey,              // about the scene; figure Keys: how many there are
    ChoiceNotThere,         // about the chosen path; figure Folder: a folder was asked for
    ChoiceIsFile,           // a file where a folder was asked for
    ChoiceIsFolder,         // a folder where a file was asked for
    ChoiceNotRegular,       // neither a file nor a folder
    ChoiceNotPointFile,     // a key takes only point files
    ChoiceOutsideFolder,    // warning: names Folder (the sequence's, may be empty), File; figure Found
    NothingChosenToBrowse,  // the chooser got no answer; figure Asked: it asked, Folder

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
    BytesNeeded,
    PointsAnnounced,  // a point file's count
    PointsHeld,       // the points its length holds
    MeshPoints,       // the mesh's
    UsualPoints,      // the count most files of a folder hold
    Coordinates,
    Point,       // an index, counting from 0
    Number,      // the number the track filler reads from a name
    Underscore,  // 1 when the name has a "_"
    Frame,
    From,
    To,
    StepBy,
    Writer,   // a process id
    Running,  // 1 when it still runs
    ObjFiles,
    FilesAlike,  // other files of the same finding
    Findings,    // that change what plays
    Frames,
    Files,
    Meshes,
    Filled,
    FirstFrame,
    LastFrame,
    Step,
    Most,
    FirstKey,
    LastKey,
    FramesPlayed,
    FrameRate,
    PointFiles,
    MeshObjects,
    Key,
    Keys,
    Found,  // 1 when it is there
    Asked,  // 1 when it was asked for
    Typed,  // 1 when a person typed it, no chooser checked
    Bytes,  // a length in bytes
    Role,   // what an input is to the command: an InputRole
    Points,
    RestFrame,
    Samples,
    Dropped,  // 1 when the first sample was left out
    Fit,      // how many fit within a limit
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
    Object,   // an object of the scene
    Text,     // what a number was read from
    NewName,  // the name a file would get
    Folder,
    Suffix,
    Scene,
    File,
    Input,  // a file the command reads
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
    bool Has(Name name) const;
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
