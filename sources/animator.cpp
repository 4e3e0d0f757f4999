#include "sources/animator.h"

#include <utility>

#include "host/chooser.h"
#include "host/document.h"
#include "host/file_stamp.h"
#include "host/locate_file.h"
#include "host/message_output.h"
#include "host/node.h"
#include "host/object.h"
#include "host/parameters.h"
#include "sources/allocation_sites.h"
#include "sources/pointfile.h"

namespace ept {
namespace {

bool IsBrowsePress(int32_t code, void* data) {
    return code == host::ParameterCommandMessage && host::GetMessageParameterId(data) == BrowseParameter;
}

// Reads no parameter container as empty, as the host reads an absent value.
host::Path PathOf(EptNode* node) {
    return host::GetPathParameter(host::GetNodeParameters(node), PathParameter);
}

// The checked access is proven once for the whole run: the callers compare both counts with N > 0
// first, so every index below N is in range and At(0) gives the start of N points.
const Point* AllPoints(Stack<Point>& points) { return &points.At(0); }

void CopyPoints(const Point* source, int32_t count, EptPoint* out) {
    for (int32_t i = 0; i < count; ++i) out[i] = EptPoint{source[i].x, source[i].y, source[i].z};
}

// The weight of the first key is taken once, from the double 1.0; x times the second coordinate is
// rounded to float before the sum, which is made in double and rounded to float. x = 0 and x = 1 so
// give either file's finite coordinates exactly, but for the sign of a zero (-0 + 0 is +0) and a
// coordinate whose partner is NaN or infinite (0 * inf is NaN): the arithmetic is the format's.
// A Point is three floats without padding, as the host's points are (stack.h), so both runs of points
// and the result are blended as single arrays of coordinates, which vectorizes without shuffling.
void BlendPoints(const Point* first, const Point* second, float x, int32_t count, EptPoint* out) {
    const float w = static_cast<float>(1.0 - static_cast<double>(x));
    const auto mix = [w, x](float a, float b) {
        const float weighted = x * b;
        return static_cast<float>(static_cast<double>(w) * static_cast<double>(a) +
                                  static_cast<double>(weighted));
    };
    const float* const a = &first->x;
    const float* const b = &second->x;
    float* const o = &out->x;
    const int64_t values = int64_t{3} * count;
    if (x == 0.0f || x == 1.0f) {
        // On a key (every step of a frame-by-frame playback) one weight is 1 and the other 0, so w * a
        // and x * b are exact in float (the coordinate, a zero or NaN) and so is their sum: float
        // arithmetic gives the bits of the double one, in a loop that runs several times faster.
        for (int64_t i = 0; i < values; ++i) o[i] = w * a[i] + x * b[i];
        return;
    }
    for (int64_t i = 0; i < values; ++i) o[i] = mix(a[i], b[i]);
}

}  // namespace

void SetPathParameter(EptNode* node, const host::Text& text) {
    if (!node) return;
    EptParameters* const parameters = host::GetNodeParameters(node);
    if (parameters) host::SetTextParameter(parameters, PathParameter, text);
}

// ---- Keys ----------------------------------------------------------------------------------------

int32_t AnimatorKey::Initialize(EptNode* node) {
    SetPathParameter(node, host::Text());
    return 1;
}

int32_t AnimatorKey::HandleMessage(EptNode* node, int32_t code, void* data) {
    if (IsBrowsePress(code, data)) {
        EptParameters* const parameters = host::GetNodeParameters(node);
        EptNode* const sequence = host::GetKeySequence(node);
        EptParameters* const sequenceParameters = host::GetNodeParameters(sequence);
        if (!parameters || !sequence || !sequenceParameters) return 1;

        const host::Path folder(host::GetTextParameter(sequenceParameters, PathParameter));
        host::Path file = folder.Join(host::Path(host::GetTextParameter(parameters, PathParameter)));
        host::PrintMessage(file.ToText());
        if (!host::SelectFile(file, host::AnyFileType, host::ChooseFileToLoad, nullptr)) return 1;
        // Only the name is kept: the key's file is always looked for in the sequence's folder.
        if (file.HasSuffix(PointFileSuffix())) {
            host::SetTextParameter(parameters, PathParameter, file.FileNamePart().ToText());
        }
    } else if (code == host::CheckValuesMessage) {
        EptParameters* const parameters = host::GetNodeParameters(node);
        if (!parameters) return 1;
        const host::Path file(host::GetTextParameter(parameters, PathParameter));
        if (!file.IsEmpty() && !file.HasSuffix(PointFileSuffix())) {
            host::SetTextParameter(parameters, PathParameter, host::Text());
        }
    }
    return 1;
}

// ---- Sequences -----------------------------------------------------------------------------------

int32_t AnimatorSequence::Initialize(EptNode* node) {
    SetPathParameter(node, host::Text());
    return 1;
}

// The check message (20) leaves the folder alone: a folder missing now may come back (a drive not yet
// mounted), and evaluation already finds moved files through the host's search.
int32_t AnimatorSequence::HandleMessage(EptNode* node, int32_t code, void* data) {
    if (!IsBrowsePress(code, data)) return 1;
    EptParameters* const parameters = host::GetNodeParameters(node);
    if (!parameters) return 1;
    host::Path folder(host::GetTextParameter(parameters, PathParameter));
    if (host::SelectFile(folder, host::AnyFileType, host::ChooseFolder, nullptr)) {
        host::SetTextParameter(parameters, PathParameter, folder.ToText());
    }
    return 1;
}

// ---- Tracks --------------------------------------------------------------------------------------

KeyFile JoinKeyFile(EptNode* key, const KeyPlace& place) {
    KeyFile file;
    file.name = PathOf(key);
    file.named = !file.name.IsEmpty();
    if (file.named) file.full = place.folder.Join(file.name);
    return file;
}

void CheckKeyFile(KeyFile& file, KeyPlace& place) {
    if (!file.named) return;
    // A host that tells stamps answers the existence test with the stamp, in the same call.
    bool there = false;
    if (host::OffersFileStamps()) {
        file.stamped = host::GetFileStamp(file.full, file.stamp);
        there = file.stamped;
    } else {
        there = host::FileExists(file.full);
    }
    if (there) return;
    if (host::LocateFile(host::GetDocumentPath(place.document), file.name, file.full)) {
        // The keys after this one read the folder as the sequence then holds it.
        host::Path found = file.full.FolderPart();
        EptParameters* const sequenceParameters = host::GetNodeParameters(place.sequence);
        if (sequenceParameters && host::SetTextParameter(sequenceParameters, PathParameter, found.ToText())) {
            place.folder = std::move(found);
            place.moved = true;
        }
        file.stamped = host::GetFileStamp(file.full, file.stamp);
    }
}

void PointSlot::Load(const KeyFile& file, int32_t playedCount) {
    if (!file.named) {
        points.Clear();
        path = host::Path();
        stamped = false;
        return;
    }
    if (file.full == path) return;

    // The path is kept before the read, so a file that fails is not retried while it stays asked for.
    // The stamp is the one taken before the read: a change after it shows as another stamp.
    // The read keeps the block when the new file has as many points as the old one.
    path = file.full;
    stamped = file.stamped;
    stamp = file.stamp;
    ReadPointFile(path, points, playedCount);
}

void PointSlot::LoadAtOnce(KeyFile& file, KeyPlace& place, int32_t playedCount) {
    host::BinaryFile opened;
    if (OpenPointFileToRead(opened, file.full, EPT_FILE_REPORT_NOTHING)) {
        path = file.full;
        stamped = opened.Stamp(stamp);
        ReadOpenPointFile(opened, points, playedCount);
        return;
    }
    // What the existence test would have found, and the read it would have led to, which the host
    // reports as it reports any open that fails.
    CheckKeyFile(file, place);
    Load(file, playedCount);
}

bool PointSlot::Holds(const KeyFile& file) const {
    return stamped && file.stamped && points.count > 0 && file.full == path &&
           host::SameStamp(stamp, file.stamp);
}

void PointSlot::Forget() {
    path = host::Path();
    stamped = false;
}

void PointSlot::TradeFiles(PointSlot& other) {
    std::swap(path, other.path);
    std::swap(stamped, other.stamped);
    std::swap(stamp, other.stamp);
    std::swap(points.count, other.points.count);
    std::swap(points.capacity, other.points.capacity);
    std::swap(points.elements, other.points.elements);
}

void AnimatorTrack::TradeWhereHeld(const KeyFile& firstFile, const KeyFile& secondFile) {
    // A slot that already names its file keeps it, as it would without a trade.
    const bool firstMoves = !(firstFile.full == first.path);
    const bool secondMoves = !(secondFile.full == second.path);
    const bool firstTakes = firstMoves && secondMoves && second.Holds(firstFile);
    const bool secondTakes = firstMoves && secondMoves && first.Holds(secondFile);
    if (!firstTakes && !secondTakes) return;
    first.TradeFiles(second);
    // The slot that gets the other's file without wanting it reads its own over that block.
    if (!firstTakes) first.Forget();
    if (!secondTakes) second.Forget();
}

bool AnimatorTrack::ReadsAtOnce(const KeyFile& file) const {
    return file.named && host::OffersOpenFileStamps() && !(file.full == first.path) &&
           !(file.full == second.path);
}

int32_t AnimatorTrack::Evaluate(EptDocument* document, EptObject* object, EptNode* sequence, float x,
                                EptNode* firstKey, EptNode* secondKey) {
    if (!firstKey && !secondKey) return 1;
    if (!host::IsObjectOfType(object, host::MeshObjectType)) return 1;
    const int32_t count = host::GetPointCount(object);
    // The folder is read once: between the keys it changes only where the first key's search moves
    // it, and then it is what the search wrote.
    KeyPlace place{sequence, PathOf(sequence), document};
    KeyFile firstFile = firstKey ? JoinKeyFile(firstKey, place) : KeyFile{};
    KeyFile secondFile = secondKey ? JoinKeyFile(secondKey, place) : KeyFile{};
    // The first key's file is checked, or read, before the second's is joined for good: a search that
    // moves the folder moves it for the second key too. A file the other slot holds moves over unread
    // once both are checked; one that neither holds is read at once, unless the second key asks for
    // what the first slot holds (a step back).
    const bool firstAtOnce =
        firstKey && ReadsAtOnce(firstFile) && !(secondFile.named && secondFile.full == first.path);
    if (firstAtOnce) {
        first.LoadAtOnce(firstFile, place, count);
    } else if (firstKey) {
        CheckKeyFile(firstFile, place);
    }
    if (secondKey && place.moved) secondFile = JoinKeyFile(secondKey, place);
    const bool secondAtOnce = secondKey && ReadsAtOnce(secondFile);
    if (secondKey && !secondAtOnce) CheckKeyFile(secondFile, place);
    if (firstKey && secondKey && !firstAtOnce) TradeWhereHeld(firstFile, secondFile);
    if (firstKey && !firstAtOnce) first.Load(firstFile, count);
    if (secondAtOnce) {
        second.LoadAtOnce(secondFile, place, count);
    } else if (secondKey) {
        second.Load(secondFile, count);
    }

    EptPoint* const out = host::GetPointArray(object);
    if (!out) return 1;
    if (count <= 0) return 1;
    if (firstKey && secondKey) {
        if (first.points.count == count && second.points.count == count) {
            BlendPoints(AllPoints(first.points), AllPoints(second.points), x, count, out);
        }
    } else {
        Stack<Point>& only = firstKey ? first.points : second.points;
        if (only.count == count) CopyPoints(AllPoints(only), count, out);
    }
    return 1;
}

// ---- Registration --------------------------------------------------------------------------------

void* AllocAnimatorKey() { return AllocateNode<AnimatorKey, AnimatorKeySite>(); }
void* AllocAnimatorSequence() { return AllocateNode<AnimatorSequence, AnimatorSequenceSite>(); }
void* AllocAnimatorTrack() { return AllocateNode<AnimatorTrack, AnimatorTrackSite>(); }

// Every operation reaches the objects' own calls through the node base's entries; the base answers
// for the operations these types have no use for.
const PointCacheTypes PointCacheNodeTypes = {
    {AllocAnimatorKey, &NodeBaseOperations},
    {AllocAnimatorSequence, &NodeBaseOperations},
    {AllocAnimatorTrack, &NodeBaseOperations},
};

}  // namespace ept
