/*
 * Gives a Problem its sentence for people. Sentence switches on the kind and either words the
 * problem itself or passes it to the function for its group, here or in the browse, convert,
 * import and renumber words; findings are handled after the switch. A problem brings a subject
 * (about), a reason, and names and figures that may be absent. The front end decides how options
 * are spelled and which advice is given. A new kind needs a case both in Sentence and in its
 * group's function, or it ends in one of the defaults. The number and count helpers near the end
 * serve the other words files as well.
 */
#include "app/words/sentence.h"

#include "app/words/browse_words.h"
#include "app/words/convert_words.h"
#include "app/words/findings.h"
#include "app/words/import_words.h"
#include "app/words/renumber_words.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/files/command_inputs.h"
#include "app/files/name_gate.h"
#include "app/files/shown_name.h"
#include "app/formats/cache_formats.h"
#include "app/formats/filler_rules.h"
#include "app/services/module_contract.h"
#include "host/host_api.h"

namespace app::words {
namespace {

// An absent figure reads as 0. Where absent and 0 mean different things, as with the announced
// points of CountDiffers, the code asks problem.Get itself.
double Figured(const Problem& problem, Figure figure) { return problem.Get(figure).value_or(0); }

// Figures are held as doubles, so the host's type constants are converted before comparing; whole
// numbers this small are exact in a double.
std::string ObjectKind(double type) {
    if (type == static_cast<double>(EPT_OBJECT_MESH)) return "a mesh object";
    if (type == static_cast<double>(EPT_OBJECT_GROUP)) return "a grouping object";
    return "an object of type " + Number(type);
}

// "the module registered no export command", as the module's commands are known to people; where
// the problem names the module, "<module>: the module has no ...".
std::string NoCommand(const Problem& problem) {
    // An id that is none of the three known commands is still told by its number, so 7 would read
    // "command 7".
    const double id = Figured(problem, Figure::CommandId);
    const std::string what = id == ExportCommandId        ? "export command"
                             : id == ConverterCommandId   ? "converter"
                             : id == TrackFillerCommandId ? "track filler (command " + Number(id) + ")"
                                                          : "command " + Number(id);
    return problem.about.empty() ? "the module registered no " + what
                                 : ShownName(problem.about) + ": the module has no " + what;
}

// ModuleNotLoaded and ModuleOutOfMemory also arrive here and have no case of their own: the
// default gives their reason alone, without the module's name before it.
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
    // For the kinds that concern an object, about is the object's name and may be empty.
    // WrittenForObjects is the exception: its subject is a file, so it goes through ShownName.
    const std::string object = ShownObject(problem.about);
    switch (problem.kind) {
        case ProblemKind::CannotExport:
            return object + ": cannot be exported: it is " + ObjectKind(Figured(problem, Figure::ObjectType));
        case ProblemKind::NothingChosen:
            // A nonzero Folder figure means a folder was to be chosen, otherwise a point file. The
            // hint on how to name one is left empty for Blender.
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

// "(and 2 other files alike)" where a fill tells one file for many.
std::string Alike(const Problem& problem) {
    // The figure counts the files besides the one named, so it is used as it is: 2 gives " (and 2
    // other files alike)", and 0 or no figure gives nothing.
    const double others = problem.Get(Figure::FilesAlike).value_or(0);
    return others > 0 ? " (and " + Counted(others, "other file") + " alike)" : "";
}

// OBJ frames where point files are due: the conversion is the step before.
std::string ConvertFirst(const std::string& folder, std::string_view then, FrontEnd frontEnd) {
    switch (frontEnd) {
        case FrontEnd::Cli:
            return "convert them first (ept convert " + folder + " CACHE_DIR), then " + std::string(then) +
                   " CACHE_DIR";
        case FrontEnd::Python:
            return "convert them first (host.convert(" + folder + ", cache_dir)), then " + std::string(then) +
                   " cache_dir";
        case FrontEnd::Blender: return "convert them to point files first";
    }
    // Each front end returns above; this line gives the function a value for an enum value outside
    // those cases.
    return {};
}

std::string FillSentence(const Problem& problem, FrontEnd frontEnd) {
    const std::string about = ShownName(problem.about);
    switch (problem.kind) {
        case ProblemKind::CannotTakeTrack:
            // Here about is an object's name and not a path, so an empty one has to read as an
            // unnamed object.
            return ShownObject(problem.about) + ": cannot take a point-cache track: it is no mesh object";
        case ProblemKind::NoTrackMade:
            // If the folder holds OBJ files, the sentence also tells how to convert them, with
            // "fill from" as the step that follows; if it holds neither kind, that part drops out.
            return about + ": holds no point files (suffix ." + std::string(filler_rules::PointFileSuffix) +
                   ")" +
                   (problem.Get(Figure::ObjFiles).value_or(0) > 0
                        ? ", only OBJ files: " + ConvertFirst(about, "fill from", frontEnd)
                        : "") +
                   ": no track made";
        case ProblemKind::EmptyTrack:
            return about +
                   ": the track filler made a track of no keys (the folder changed or could not be read "
                   "while it "
                   "ran); nothing saved";
        case ProblemKind::FillRefused: {
            // Verdict is given whole counts while figures are doubles, so each is converted here,
            // an absent one to 0.
            const auto figured = [&](Figure figure) {
                return static_cast<std::size_t>(problem.Get(figure).value_or(0));
            };
            const std::string verdict =
                Verdict(figured(Figure::Frames), figured(Figure::Files), figured(Figure::Findings), 0);
            switch (frontEnd) {
                case FrontEnd::Cli:
                    return about + ": " + verdict + ": no track filled (ept check " + about +
                           " tells more; --force fills anyway)";
                case FrontEnd::Python:
                    return about + ": " + verdict + ": no track filled (host.check(" + about +
                           ") tells more; force=True fills anyway)";
                case FrontEnd::Blender: return about + ": " + verdict + ": no track filled";
            }
            return {};
        }
        case ProblemKind::ObjectsWithoutFolder: {
            // The problem carries one Object name for each mesh object to be listed, joined here
            // by commas. The number in the sentence comes from the Objects figure and not from
            // this list, so whoever raises the problem must keep the two in step.
            std::string objects;
            for (const auto& [name, text] : problem.names)
                if (name == Name::Object) objects += (objects.empty() ? "" : ", ") + ShownObject(text);
            // Filled tells whether other objects did get their track: at 0 the sentence ends in
            // "nothing filled", otherwise only the objects listed are said to be "not filled".
            return about + ": no folder of its name for " +
                   Counted(problem.Get(Figure::Objects).value_or(0), "mesh object") + " of " +
                   Number(problem.Get(Figure::Meshes).value_or(0)) + ": " + objects +
                   (problem.Get(Figure::Filled).value_or(0) == 0 ? "; nothing filled" : "; not filled");
        }
        default: return problem.reason;
    }
}

// Works in two passes. The first switch returns whole sentences about the playback asked for.
// Kinds it does not know go on to the second, where a return again ends the sentence, while a
// break leaves a started line for the shared ending, which tells how many frames are affected and,
// for some kinds, what to do.
std::string PlaybackSentence(const Problem& problem, FrontEnd frontEnd) {
    const std::string about = ShownName(problem.about);
    // Where only this flag is asked, Python and Blender share one wording, with the bare parameter
    // name in place of the option.
    const bool cli = frontEnd == FrontEnd::Cli;
    const auto figure = [&](Figure which) { return problem.Get(which).value_or(0); };
    switch (problem.kind) {
        case ProblemKind::StepNotAboveZero: return cli ? "--step: must be above 0" : "step: must be above 0";
        case ProblemKind::FrameRateNotAboveZero:
            return cli ? "--fps: must be above 0" : "fps: must be above 0";
        case ProblemKind::OnlyOneEnd:
            return cli ? "--frames: give both the first and the last frame, as FIRST:LAST"
                       : "give both the first and the last frame, or neither";
        case ProblemKind::EndsNotNumbers:
            return std::string(cli ? "--frames" : "first, last") +
                   ": the first and the last frame must be numbers";
        case ProblemKind::FirstAfterLast:
            return std::string(cli ? "--frames: " : "") + "the first frame comes after the last";
        case ProblemKind::TooManyFrames:
            // Frame counts here can be huge, so they are given to six significant digits:
            // 1234567890 frames read "1.23457e+09". The limit itself is written out in full.
            return "frames " + Significant(figure(Figure::FirstFrame)) + " to " +
                   Significant(figure(Figure::LastFrame)) + " at step " + Significant(figure(Figure::Step)) +
                   ": " + Significant(figure(Figure::Frames)) + " frames, more than the " +
                   Number(figure(Figure::Most)) + " one playback takes (give " +
                   (cli ? "--frames or --step)" : "first and last, or step)");
        case ProblemKind::TooManySceneFrames:
            return about + ": its point-cache tracks give " + Significant(figure(Figure::Frames)) +
                   " frames to play (frames " + Significant(figure(Figure::FirstFrame)) + " to " +
                   Significant(figure(Figure::LastFrame)) + " at " + (cli ? "--step " : "step ") +
                   Significant(figure(Figure::Step)) + "), more than " + Number(figure(Figure::Most)) +
                   "; give " + (cli ? "--frames FIRST:LAST" : "first and last") + " to play them";
        case ProblemKind::NoPointCacheTrack:
        case ProblemKind::NoTrackFrames:
            // Both kinds share the ending and the advice; only the middle tells a missing track
            // from tracks without frames.
            return about +
                   (problem.kind == ProblemKind::NoTrackFrames ? ": its point-cache tracks have no frames"
                                                               : ": has no point-cache track") +
                   " to play" +
                   std::string(InTermsOf(frontEnd, " (fill one with --cache, or give --frames)",
                                         " (fill one, or give first and last)", ""));
        case ProblemKind::FramesPastKeys: {
            // With keys at frames 0 to 23 and frames -5 to 30 asked for, both tests hold, and the
            // sentence names the frames before 0 and those after 23, joined by a comma. At least
            // one test has to hold, or the sentence would end after its colon.
            const bool before = figure(Figure::FirstFrame) < figure(Figure::FirstKey);
            const bool after = figure(Figure::LastFrame) > figure(Figure::LastKey);
            const std::string firstKey = Number(figure(Figure::FirstKey)),
                              lastKey = Number(figure(Figure::LastKey));
            return about + ": frames " + Number(figure(Figure::FirstFrame)) + " to " +
                   Number(figure(Figure::LastFrame)) + " reach past its keys (frames " + firstKey + " to " +
                   lastKey + "): " + (before ? "the frames before " + firstKey + " hold the first key" : "") +
                   (before && after ? ", " : "") +
                   (after ? "the frames after " + lastKey + " hold the last key" : "");
        }
        default: break;
    }
    // A kind of key file that will not play what its keys promise.
    std::string line = about + ": ";
    switch (problem.kind) {
        case ProblemKind::MissingKeyFile:
            line += "no such point file, nor found by the search beside the scene";
            break;
        case ProblemKind::UnreadableKeyFile: line += "cannot be read: " + problem.reason; break;
        case ProblemKind::CountDiffers:
            // Tests whether the figure is there, not its value: a file that announces 0 points
            // "holds 0 points", one without the figure "holds no point count".
            line += (problem.Get(Figure::PointsAnnounced)
                         ? "holds " + Counted(figure(Figure::PointsAnnounced), "point")
                         : std::string("holds no point count")) +
                    " where " + Quoted(problem.Get(Name::Object)) + " has " +
                    Number(figure(Figure::MeshPoints));
            break;
        case ProblemKind::ShortKeyFile:
            // Both figures are given so that the gap shows: a file may announce 2000 points and
            // hold 1500.
            line += "announces " + Counted(figure(Figure::PointsAnnounced), "point") + ", holds " +
                    Number(figure(Figure::PointsHeld));
            break;
        case ProblemKind::UnnamedKey:
            // Assigned and not appended: the key names no file, so the object takes the place of
            // the file as the subject.
            line = ShownName(problem.Get(Name::Object)) + ": a key names no point file";
            break;
        case ProblemKind::PlaybackStopped: return about + ": the playback stopped before its last frame";
        case ProblemKind::TrackFolderSearched:
            return about + ": keys played from a folder the file search found, not their track's own";
        case ProblemKind::PageTooLarge: {
            // The frames that fit, from the same first frame, or as many spread over the same span.
            const double fit = figure(Figure::Fit);
            const double step = figure(Figure::Step);
            const std::string first = Number(figure(Figure::FirstFrame));
            // The first frame counts as one of those that fit, hence the minus one: from frame 0
            // at step 1 with room for 100, the last is 0 + 99 * 1 = 99.
            const std::string last = Number(figure(Figure::FirstFrame) + (fit - 1) * step);
            // Rounded up so that the frames do fit: 250 frames with room for 100 give ceil(2.5) =
            // 3 times the step, which takes 84 frames over the same span. The max keeps a fit of 0
            // from being a divisor; the result is not shown in that case.
            const std::string wider = Number(step * std::ceil(figure(Figure::Frames) / std::max(1.0, fit)));
            // Used twice: whole, as the limit that was passed, and cut at its first space or "=",
            // as the bare name of the option to raise.
            const std::string most = (cli ? "--max-size " : "max_size=") + Number(figure(Figure::Most));
            return about + ": " + Number(figure(Figure::Frames)) + " frames of " +
                   Number(figure(Figure::Points)) + " points make a page of at least " +
                   Number(figure(Figure::Bytes)) + " bytes, more than " + most +
                   (fit < 1 ? "; not one frame fits (give a larger " +
                                  most.substr(0, most.find_first_of(" =")) + ")"
                            : "; at most " + Number(fit) + " frames fit (" +
                                  (cli ? "--frames " + first + ":" + last + ", or --step " + wider
                                       : "first=" + first + ", last=" + last + ", or step=" + wider) +
                                  ")");
        }
        case ProblemKind::StartFrameRefused:
            // Every digit of a frame past what a format keeps: rounded, it would read as one within.
            return (cli ? "--start-frame: " + (std::fabs(figure(Figure::FirstFrame)) < 1e15
                                                   ? Number(figure(Figure::FirstFrame))
                                                   : Significant(figure(Figure::FirstFrame)))
                        : std::string("start_frame")) +
                   ": " + problem.reason;
        case ProblemKind::CompressNotTaken:
            // The formats are picked by their own flag, so the sentence follows the format
            // descriptions and needs no edit when another format compresses. Name::Text holds the
            // format that was asked for.
            return cli ? "--compress: only " +
                             ListedFormats(&CacheFormat::name,
                                           [](const CacheFormat& format) { return format.compresses; }) +
                             " compresses its streams, not " + problem.Get(Name::Text)
                       : "compress: the " + problem.Get(Name::Text) + " format does not compress its streams";
        case ProblemKind::PerObjectNotTaken:
            return cli ? "--per-object: only " +
                             ListedFormats(
                                 &CacheFormat::name,
                                 [](const CacheFormat& format) { return format.keepsObjectsTogether; }) +
                             " writes the objects of a frame together, not " + problem.Get(Name::Text)
                       : "per_object: the " + problem.Get(Name::Text) + " format writes no objects together";
        case ProblemKind::TargetsCollide:
            return Quoted(problem.about) + " and " + Quoted(problem.Get(Name::Object)) +
                   ": both would be written to " + ShownName(problem.Get(Name::File)) +
                   "; nothing written (rename one)";
        default: return problem.reason;
    }
    // Files includes the one already named, so one is taken off: 3 gives "(2 more such point
    // files)", and 1 adds nothing.
    if (figure(Figure::Files) > 1)
        line += " (" +
                Counted(figure(Figure::Files) - 1,
                        problem.kind == ProblemKind::UnnamedKey ? "more such key" : "more such point file") +
                ")";
    // The noun follows the frames played and the verb the frames affected: "1 of 48 frames does",
    // "12 of 48 frames do". A short key file gets " whole" added, since what fails there is
    // playing all of its points.
    line += ": " + Number(figure(Figure::Frames)) + " of " + Counted(figure(Figure::FramesPlayed), "frame") +
            (figure(Figure::Frames) == 1 ? " does" : " do") + " not play their keys' points" +
            (problem.kind == ProblemKind::ShortKeyFile ? " whole" : "");
    // The advice is a command to type, so it is left out in Blender; Python users get the same
    // command as those of the command line. The Scene name and the key's number must come with the
    // problem.
    if (problem.kind == ProblemKind::UnnamedKey && frontEnd != FrontEnd::Blender)
        line += "; to give it one: ept browse " + ShownName(problem.Get(Name::Scene)) + " --key " +
                Number(figure(Figure::Key)) + " --choose FILE";
    // A missing file is often a matter of the track's folder, so the advice sets the folder of the
    // sequence and not one key's file.
    if (problem.kind == ProblemKind::MissingKeyFile && frontEnd != FrontEnd::Blender)
        line += "; to give the track its folder: ept browse " + ShownName(problem.Get(Name::Scene)) +
                " --sequence --choose DIR";
    return line;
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
            // The role travels as a figure, so it is turned from a double back into the enum; an
            // absent one becomes the role numbered 0. The subject is the output's path and not an
            // object.
            return ShownName(problem.about) + ": " +
                   CommandInputs::Refusal(problem.Get(Name::Input),
                                          static_cast<InputRole>(Figured(problem, Figure::Role)));
        default: return problem.reason;
    }
}

}  // namespace

// Without this an object with an empty name would leave a sentence with no subject.
std::string ShownObject(std::string_view name) { return name.empty() ? "(unnamed object)" : ShownName(name); }

// Takes a double so that a problem's figures can be passed straight in. Only exactly 1 is
// singular: 0 gives "0 points" and 1.5 gives "1.5 points".
std::string Counted(double count, std::string_view noun) {
    return Number(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// For nouns whose plural is not made by adding an "s"; both forms are given by the caller.
std::string Counted(double count, std::string_view one, std::string_view many) {
    return Number(count) + " " + std::string(count == 1 ? one : many);
}

// Uses the stream's default format, six significant digits with an exponent for large values:
// 29.97 stays "29.97" and 1234567 becomes "1.23457e+06". Use it where a value may be huge and its
// last digits do not matter, and Number where they do.
std::string Significant(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// Writes the whole part in full and up to six decimals: 24 goes from "24.000000" by way of "24."
// to "24". The decimal point keeps the zeros of 100 from being trimmed. Values too small for six
// decimals come out as "0".
std::string Number(double value) {
    std::string text = std::to_string(value);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
    // A negative value that rounds to nothing, such as -0.0000001, would otherwise read "-0".
    return text == "-0" ? "0" : text;
}

std::string Sentence(const Problem& problem, FrontEnd frontEnd) {
    // The later tests on about.empty() look at this shown form, so they rely on ShownName giving
    // back an empty text for an empty name.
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
        // The reason of these three is already a whole sentence, so no subject is put before it.
        case ProblemKind::SceneLocked: return problem.reason;
        case ProblemKind::ObjectNotFound:
            return about + ": no object named " + Quoted(problem.Get(Name::Object));
        case ProblemKind::NoMeshObject: return about + ": holds no mesh object";
        case ProblemKind::FileNotWritten:
            // The problem may come without a file name; the reason then stands alone and not
            // behind a bare colon.
            return about.empty() ? problem.reason : about + ": " + problem.reason;
        case ProblemKind::WriteFailed:
            // Opened tells the two failures apart: nonzero means the file was opened and the
            // writing broke off, 0 or absent means it could not be opened. The system's reason
            // follows if there is one.
            return about +
                   (Figured(problem, Figure::Opened) != 0 ? ": was not written whole"
                                                          : ": cannot be opened for writing") +
                   (problem.reason.empty() ? "" : ": " + problem.reason);

        // The lists of kinds from here on must match the cases of the function they lead to; a
        // kind sent to the wrong one gets no more than what that function's default gives.
        case ProblemKind::CannotExport:
        case ProblemKind::NothingChosen:
        case ProblemKind::WrittenForObjects:
        case ProblemKind::ObjectWithoutPoints:
        case ProblemKind::GroupWithoutMeshes: return ExportSentence(problem, frontEnd);

        case ProblemKind::NoObjFiles:
        case ProblemKind::DialogNotOpened:
        case ProblemKind::NotAllConverted:
        case ProblemKind::UnnumberedPointFiles:
        case ProblemKind::ConvertOfPointFiles:
        case ProblemKind::ConvertOfCache: return ConvertSentence(problem, frontEnd);

        case ProblemKind::ArgumentsSwapped:
        case ProblemKind::ObjFileToImport:
        case ProblemKind::CacheNotOpened:
        case ProblemKind::CacheLonger:
        case ProblemKind::OnlyOneSample:
        case ProblemKind::TimingLost:
        case ProblemKind::ImportStopped:
        case ProblemKind::SampleNotRead: return ImportSentence(problem, frontEnd);

        case ProblemKind::NothingToRenumber:
        case ProblemKind::RenameTooLong:
        case ProblemKind::RenameTaken:
        case ProblemKind::RenameMisread:
        case ProblemKind::NumbersWouldRepeat:
        case ProblemKind::NothingRenamed:
        case ProblemKind::RenameFailed: return RenumberSentence(problem);

        case ProblemKind::NoAnimatedMesh:
        case ProblemKind::ObjFileHoldsNoTracks:
        case ProblemKind::TrackWithoutSequence:
        case ProblemKind::NoSuchKey:
        case ProblemKind::ChoiceNotThere:
        case ProblemKind::ChoiceIsFile:
        case ProblemKind::ChoiceIsFolder:
        case ProblemKind::ChoiceNotRegular:
        case ProblemKind::ChoiceNotPointFile:
        case ProblemKind::ChoiceOutsideFolder:
        case ProblemKind::NothingChosenToBrowse: return BrowseSentence(problem, frontEnd);

        case ProblemKind::CheckOfObjFiles:
            return about + " holds OBJ files and no point files: " + ConvertFirst(about, "check", frontEnd);
        case ProblemKind::ReadRefused:
            // The verdict is put together from the same three figures as for a refused fill. The
            // advice to run a check is given in the command line's or Python's terms and left out
            // for Blender.
            return about + ": " +
                   Verdict(static_cast<std::size_t>(Figured(problem, Figure::Frames)),
                           static_cast<std::size_t>(Figured(problem, Figure::Files)),
                           static_cast<std::size_t>(Figured(problem, Figure::Findings)), 0) +
                   ": not read" +
                   std::string(InTermsOf(frontEnd, " (ept check " + about + " tells more)",
                                         " (host.check(" + about + ") tells more)", ""));
        case ProblemKind::NoRoomForFolder:
            // The presence of Most tells a cap that was set from memory that ran out, so the test
            // is on the figure being there and not on its value.
            return problem.Get(Figure::Most)
                       ? about + ": " + Number(Figured(problem, Figure::Frames)) + " frames of " +
                             Number(Figured(problem, Figure::Points)) +
                             " points need more than the memory cap of " +
                             Number(Figured(problem, Figure::Most)) + " bytes"
                       : about + ": not enough memory for " + Number(Figured(problem, Figure::Frames)) +
                             " frames of " + Number(Figured(problem, Figure::Points)) + " points";
        case ProblemKind::OtherPointFiles:
            // One file is named as an example; ", ..." follows when there are more, so 3 files
            // read "3 other point files" with one name and the dots.
            return about + ": also holds " + Counted(Figured(problem, Figure::Files), "other point file") +
                   " (" + ShownName(problem.Get(Name::File)) +
                   (Figured(problem, Figure::Files) > 1 ? ", ..." : "") +
                   "), which the track filler plays with these";

        case ProblemKind::SceneAndFolderSwapped:
            // The subject is the folder and Name::File the file, each given in the other's place.
            // The command line is told the order of its arguments, the other two what the folder
            // stands for.
            return about + " is a folder and " + ShownName(problem.Get(Name::File)) + " a file: " +
                   std::string(InTermsOf(frontEnd, "SCENE comes first, then CACHE_DIR",
                                         "the folder is that of the point files",
                                         "the folder is that of the point files"));
        case ProblemKind::CannotTakeTrack:
        case ProblemKind::NoTrackMade:
        case ProblemKind::EmptyTrack:
        case ProblemKind::FillRefused:
        case ProblemKind::ObjectsWithoutFolder: return FillSentence(problem, frontEnd);

        case ProblemKind::StepNotAboveZero:
        case ProblemKind::FrameRateNotAboveZero:
        case ProblemKind::OnlyOneEnd:
        case ProblemKind::EndsNotNumbers:
        case ProblemKind::FirstAfterLast:
        case ProblemKind::TooManyFrames:
        case ProblemKind::NoPointCacheTrack:
        case ProblemKind::NoTrackFrames:
        case ProblemKind::TooManySceneFrames:
        case ProblemKind::FramesPastKeys:
        case ProblemKind::MissingKeyFile:
        case ProblemKind::UnreadableKeyFile:
        case ProblemKind::CountDiffers:
        case ProblemKind::ShortKeyFile:
        case ProblemKind::PlaybackStopped:
        case ProblemKind::TrackFolderSearched:
        case ProblemKind::UnnamedKey:
        case ProblemKind::TargetsCollide:
        case ProblemKind::StartFrameRefused:
        case ProblemKind::CompressNotTaken:
        case ProblemKind::PerObjectNotTaken:
        case ProblemKind::PageTooLarge: return PlaybackSentence(problem, frontEnd);
        case ProblemKind::DemoFolderNotMade: return about + ": cannot make a folder for the demo";

        case ProblemKind::NameHoldsNul:
        case ProblemKind::NameTooLong:
        case ProblemKind::NameOfNoFolder:
        case ProblemKind::OutputIsInput: return NameSentence(problem);

        default: break;
    }
    // Findings have no cases above, so they arrive here by the default. The subject is left out
    // when the finding has none; otherwise Alike adds how many other files share it.
    if (IsFinding(problem.kind))
        return (problem.about.empty() ? "" : about + Alike(problem) + ": ") +
               FindingDetail(problem, frontEnd);
    // Last resort for a kind with no words of its own: the kind's name is given, after the subject
    // if there is one, so that the sentence is not left blank.
    return about.empty() ? std::string(KindName(problem.kind))
                         : about + ": " + std::string(KindName(problem.kind));
}

}  // namespace app::words
