/*
 * Gives problems their fixed words and holds the small operations on them. A Problem is built by
 * chaining With, which appends figures and names, and is read back with Get and Has, which search
 * those lists from the front. Problems gathers them in the order they are added and passes each on
 * to a follower when one is set. The naming functions turn an enumerator into a word and fall back
 * on "unknown".
 */
#include "app/problems/problem.h"

#include <algorithm>

namespace app {

// Each word is its enumerator in lower case with hyphens between the parts. The switch has no
// default, so a compiler that warns of unhandled enumerators can point out a kind added without a
// word. The views refer to string literals and stay valid for the whole run.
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
        case ProblemKind::FileNotWritten: return "file-not-written";
        case ProblemKind::CannotExport: return "cannot-export";
        case ProblemKind::NothingChosen: return "nothing-chosen";
        case ProblemKind::WrittenForObjects: return "written-for-objects";
        case ProblemKind::ObjectWithoutPoints: return "object-without-points";
        case ProblemKind::GroupWithoutMeshes: return "group-without-meshes";
        case ProblemKind::NoObjFiles: return "no-obj-files";
        case ProblemKind::DialogNotOpened: return "dialog-not-opened";
        case ProblemKind::NotAllConverted: return "not-all-converted";
        case ProblemKind::ObjSuffixCase: return "obj-suffix-case";
        case ProblemKind::NotConverted: return "not-converted";
        case ProblemKind::NotLoaded: return "not-loaded";
        case ProblemKind::HoldsNoObjects: return "holds-no-objects";
        case ProblemKind::FirstObjectNotMesh: return "first-object-not-mesh";
        case ProblemKind::FirstObjectWithoutPoints: return "first-object-without-points";
        case ProblemKind::NoPointFileWritten: return "no-point-file-written";
        case ProblemKind::Overwritten: return "overwritten";
        case ProblemKind::NameRefused: return "name-refused";
        case ProblemKind::NoObjectFolder: return "no-object-folder";
        case ProblemKind::ExportNotEnabled: return "export-not-enabled";
        case ProblemKind::ExportWroteNothing: return "export-wrote-nothing";
        case ProblemKind::NotNumberedFrame: return "not-numbered-frame";
        case ProblemKind::UnnumberedPointFiles: return "unnumbered-point-files";
        case ProblemKind::ConvertOfPointFiles: return "convert-of-point-files";
        case ProblemKind::ConvertOfCache: return "convert-of-cache";
        case ProblemKind::NoPointFiles: return "no-point-files";
        case ProblemKind::Unreadable: return "unreadable";
        case ProblemKind::NoCount: return "no-count";
        case ProblemKind::CountNotPositive: return "count-not-positive";
        case ProblemKind::Truncated: return "truncated";
        case ProblemKind::TrailingBytes: return "trailing-bytes";
        case ProblemKind::NotFinite: return "not-finite";
        // This kind and the next have their own words, apart from count-differs, which the check
        // of a track's key files raises.
        case ProblemKind::CountDiffersFromMost: return "count-differs-from-most";
        case ProblemKind::CountDiffersFromMesh: return "count-differs-from-mesh";
        case ProblemKind::NumberRepeats: return "number-repeats";
        case ProblemKind::NumberNotInName: return "number-not-in-name";
        case ProblemKind::Gap: return "gap";
        case ProblemKind::OtherCaseSuffix: return "other-case-suffix";
        case ProblemKind::LeftOutOfTrack: return "left-out-of-track";
        case ProblemKind::NotInFolder: return "not-in-folder";
        case ProblemKind::LeftoverTemporary: return "leftover-temporary";
        case ProblemKind::CheckOfObjFiles: return "check-of-obj-files";
        case ProblemKind::ReadRefused: return "read-refused";
        case ProblemKind::NoRoomForFolder: return "no-room-for-folder";
        case ProblemKind::OtherPointFiles: return "other-point-files";
        case ProblemKind::CannotTakeTrack: return "cannot-take-track";
        case ProblemKind::NoTrackMade: return "no-track-made";
        case ProblemKind::EmptyTrack: return "empty-track";
        case ProblemKind::FillRefused: return "fill-refused";
        case ProblemKind::ObjectsWithoutFolder: return "objects-without-folder";
        case ProblemKind::SceneAndFolderSwapped: return "scene-and-folder-swapped";
        // CheckRequest raises this for an infinite or NaN step too, not only for one of zero or
        // below.
        case ProblemKind::StepNotAboveZero: return "step-not-above-zero";
        case ProblemKind::FrameRateNotAboveZero: return "frame-rate-not-above-zero";
        // Carries no figure: CheckRequest adds it when exactly one of first and last is given.
        case ProblemKind::OnlyOneEnd: return "only-one-end";
        case ProblemKind::EndsNotNumbers: return "ends-not-numbers";
        case ProblemKind::FirstAfterLast: return "first-after-last";
        // Measured against MostFrames, whichever way the range came about. TooManySceneFrames is
        // measured against the lower MostSceneFrames, and only when the tracks supply the range:
        // 1,500,000 frames from the tracks raise that one and not this.
        case ProblemKind::TooManyFrames: return "too-many-frames";
        // Prepare decides this by sequences, so a document whose point-cache tracks hold no
        // sequence gets it as well. NoTrackFrames means that there are sequences but their joint
        // span ends before it starts.
        case ProblemKind::NoPointCacheTrack: return "no-point-cache-track";
        case ProblemKind::NoTrackFrames: return "no-track-frames";
        case ProblemKind::TooManySceneFrames: return "too-many-scene-frames";
        // CheckEnds adds this as a warning, and playback can go on.
        case ProblemKind::FramesPastKeys: return "frames-past-keys";
        // CheckKeyFiles raises this kind and the four after it, at most one problem a kind.
        // Missing also covers a key whose file name holds a NUL, which is never looked for on
        // disk.
        case ProblemKind::MissingKeyFile: return "missing-key-file";
        case ProblemKind::UnreadableKeyFile: return "unreadable-key-file";
        // Also the kind for a point file whose count is absent, zero or negative, not only for one
        // that disagrees with the mesh.
        case ProblemKind::CountDiffers: return "count-differs";
        // Tested before the count is compared with the mesh: a file announcing 100 points but
        // holding 60 is short, even when the mesh has 50.
        case ProblemKind::ShortKeyFile: return "short-key-file";
        case ProblemKind::UnnamedKey: return "unnamed-key";
        case ProblemKind::PlaybackStopped: return "playback-stopped";
        case ProblemKind::TrackFolderSearched: return "track-folder-searched";
        case ProblemKind::TargetsCollide: return "targets-collide";
        case ProblemKind::StartFrameRefused: return "start-frame-refused";
        case ProblemKind::CompressNotTaken: return "compress-not-taken";
        case ProblemKind::PerObjectNotTaken: return "per-object-not-taken";
        case ProblemKind::PageTooLarge: return "page-too-large";
        case ProblemKind::ArgumentsSwapped: return "arguments-swapped";
        case ProblemKind::ObjFileToImport: return "obj-file-to-import";
        case ProblemKind::CacheNotOpened: return "cache-not-opened";
        case ProblemKind::CacheLonger: return "cache-longer";
        case ProblemKind::OnlyOneSample: return "only-one-sample";
        case ProblemKind::TimingLost: return "timing-lost";
        case ProblemKind::ImportStopped: return "import-stopped";
        case ProblemKind::SampleNotRead: return "sample-not-read";
        case ProblemKind::NothingToRenumber: return "nothing-to-renumber";
        case ProblemKind::RenameTooLong: return "rename-too-long";
        case ProblemKind::RenameTaken: return "rename-taken";
        case ProblemKind::RenameMisread: return "rename-misread";
        case ProblemKind::NumbersWouldRepeat: return "numbers-would-repeat";
        case ProblemKind::NothingRenamed: return "nothing-renamed";
        case ProblemKind::RenameFailed: return "rename-failed";
        case ProblemKind::DemoFolderNotMade: return "demo-folder-not-made";
        case ProblemKind::NoAnimatedMesh: return "no-animated-mesh";
        case ProblemKind::ObjFileHoldsNoTracks: return "obj-file-holds-no-tracks";
        case ProblemKind::TrackWithoutSequence: return "track-without-sequence";
        case ProblemKind::NoSuchKey: return "no-such-key";
        case ProblemKind::ChoiceNotThere: return "choice-not-there";
        case ProblemKind::ChoiceIsFile: return "choice-is-file";
        case ProblemKind::ChoiceIsFolder: return "choice-is-folder";
        case ProblemKind::ChoiceNotRegular: return "choice-not-regular";
        case ProblemKind::ChoiceNotPointFile: return "choice-not-point-file";
        case ProblemKind::ChoiceOutsideFolder: return "choice-outside-folder";
        case ProblemKind::NothingChosenToBrowse: return "nothing-chosen-to-browse";
        case ProblemKind::NameHoldsNul: return "name-holds-nul";
        case ProblemKind::NameTooLong: return "name-too-long";
        case ProblemKind::NameOfNoFolder: return "name-of-no-folder";
        case ProblemKind::OutputIsInput: return "output-is-input";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return "unknown";
}

// In playback, BadRequest marks numbers the request itself got wrong, Failure a document that
// cannot give a usable range, and Warning something that does not stop the playback.
std::string_view WeightName(Weight weight) {
    switch (weight) {
        case Weight::Warning: return "warning";
        case Weight::Failure: return "failure";
        case Weight::BadRequest: return "bad-request";
    }
    return "unknown";
}

// Joins the parts with underscores where KindName uses hyphens. What a figure counts can depend on
// the problem's kind, so read the word together with the kind.
std::string_view FigureName(Figure figure) {
    switch (figure) {
        case Figure::Answer: return "answer";
        case Figure::CommandId: return "command_id";
        case Figure::Objects: return "objects";
        // NameName gives the same word for Name::Folder, so the word alone does not tell whether a
        // number or a text is meant.
        case Figure::Folder: return "folder";
        case Figure::ObjectType: return "object_type";
        case Figure::Opened: return "opened";
        case Figure::Bytes: return "bytes";
        case Figure::BytesNeeded: return "bytes_needed";
        // For a key file of another count than its mesh, a negative count is given as 0, and a
        // file without a readable count has no such figure at all.
        case Figure::PointsAnnounced: return "points_announced";
        case Figure::PointsHeld: return "points_held";
        case Figure::MeshPoints: return "mesh_points";
        case Figure::UsualPoints: return "usual_points";
        case Figure::Coordinates: return "coordinates";
        case Figure::Point: return "point";
        case Figure::Number: return "number";
        case Figure::Underscore: return "underscore";
        case Figure::Frame: return "frame";
        case Figure::From: return "from";
        case Figure::To: return "to";
        case Figure::StepBy: return "step_by";
        case Figure::Writer: return "writer";
        case Figure::Running: return "running";
        case Figure::ObjFiles: return "obj_files";
        case Figure::FilesAlike: return "files_alike";
        case Figure::Findings: return "findings";
        // In a range of too many frames this is the whole count; in a key file fault it is only
        // the frames that play a faulty file, with FramesPlayed as the whole.
        case Figure::Frames: return "frames";
        case Figure::Files: return "files";
        case Figure::Meshes: return "meshes";
        case Figure::Filled: return "filled";
        case Figure::FirstFrame: return "first_frame";
        // CheckEnds puts the last frame really reached here, while the other checks in playback
        // put the end as it was given.
        case Figure::LastFrame: return "last_frame";
        case Figure::Step: return "step";
        case Figure::Most: return "most";
        case Figure::FirstKey: return "first_key";
        case Figure::LastKey: return "last_key";
        case Figure::FramesPlayed: return "frames_played";
        case Figure::FrameRate: return "frame_rate";
        case Figure::PointFiles: return "point_files";
        case Figure::MeshObjects: return "mesh_objects";
        // For a key without a file name this counts from 0 in time order, so the third key is 2.
        case Figure::Key: return "key";
        case Figure::Keys: return "keys";
        case Figure::Found: return "found";
        case Figure::Asked: return "asked";
        case Figure::Typed: return "typed";
        case Figure::Points: return "points";
        case Figure::RestFrame: return "rest_frame";
        case Figure::Samples: return "samples";
        case Figure::Dropped: return "dropped";
        case Figure::Fit: return "fit";
        case Figure::Role: return "role";
    }
    return "unknown";
}

// The words for a problem's texts, as FigureName gives those for its numbers.
std::string_view NameName(Name name) {
    switch (name) {
        case Name::Object: return "object";
        case Name::Text: return "text";
        case Name::NewName: return "new_name";
        case Name::Folder: return "folder";
        case Name::Suffix: return "suffix";
        // The key file check adds the scene only for missing files and unnamed keys.
        case Name::Scene: return "scene";
        case Name::File: return "file";
        case Name::Input: return "input";
    }
    return "unknown";
}

// Appends without looking for an earlier entry of the same figure, and returns the problem itself
// so that calls can be chained. The & keeps this overload to problems that are lvalues, so the
// reference it returns is not to a temporary.
Problem& Problem::With(Figure figure, double value) & {
    figures.emplace_back(figure, value);
    return *this;
}

// Takes the text by value and moves it in, so a caller that passes a temporary pays for no copy.
Problem& Problem::With(Name name, std::string text) & {
    names.emplace_back(name, std::move(text));
    return *this;
}

// The first entry wins: after With(Figure::Files, 3) and With(Figure::Files, 5) the answer is 3.
// An absent figure gives nullopt, which stays distinct from a figure of 0.
std::optional<double> Problem::Get(Figure figure) const {
    for (const auto& [which, value] : figures)
        if (which == figure) return value;
    return std::nullopt;
}

// An absent name and one stored with an empty text both come back as an empty string; Has tells
// them apart.
std::string Problem::Get(Name name) const {
    for (const auto& [which, text] : names)
        if (which == name) return text;
    return {};
}

// True for a name with an empty text too, since only the presence of the entry counts.
bool Problem::Has(Name name) const {
    return std::any_of(names.begin(), names.end(), [&](const auto& named) { return named.first == name; });
}

// Stores the problem before the follower hears of it, so the follower is given the stored one and
// the list already includes it. Without a follower the problem is simply kept.
const Problem& Problems::Add(Problem problem) {
    all_.push_back(std::move(problem));
    if (follow_) follow_(all_.back());
    return all_.back();
}

// Matches this very weight, not that weight or worse: a list holding only failures answers false
// for Warning. An empty list answers false for every weight.
bool Problems::Any(Weight weight) const {
    return std::any_of(all_.begin(), all_.end(),
                       [&](const Problem& problem) { return problem.weight == weight; });
}

}  // namespace app
