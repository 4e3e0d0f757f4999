#include "sources/trackfiller.h"

#include <utility>

#include "host/chooser.h"
#include "host/document.h"
#include "host/folder_list.h"
#include "host/node.h"
#include "host/object.h"
#include "host/text.h"
#include "host/time_value.h"
#include "sources/animator.h"
#include "sources/main.h"
#include "sources/pointfile.h"

namespace ept {
namespace {

constexpr int32_t FolderChooserTitle = 10006;

bool IsPointFile(const host::FolderList& list, const host::Path& name) {
    return !list.EntryIsFolder() && name.HasSuffix(PointFileSuffix());
}

int32_t CountPointFiles(host::FolderList& list, const host::Path& folder) {
    int32_t count = 0;
    list.Start(folder);
    while (list.Next()) {
        if (IsPointFile(list, list.EntryName())) ++count;
    }
    return count;
}

// A growth that fails leaves that one file out; the array has reported it.
void CollectPointFiles(host::FolderList& list, const host::Path& folder, Stack<NumberedFile>& files) {
    list.Start(folder);
    while (list.Next()) {
        const host::Path name = list.EntryName();
        if (!IsPointFile(list, name)) continue;
        NumberedFile record;
        SetFromFileName(record, name);
        files.Push(record);
    }
}

// What a key names: the record's file name with the suffix written as the module writes it.
host::Text KeyFileName(const NumberedFile& record) {
    return record.fileName.FileNamePart().ToText() + host::Text(".") + PointFileSuffix();
}

// Positions count from 1, as the sift's arithmetic wants them.
void SiftDown(NumberedFile* records, int32_t i, int32_t last, const NumberedFileSorter& sorter) {
    const auto at = [records](int32_t position) -> NumberedFile& { return records[position - 1]; };
    int32_t j = 2 * i;
    while (j <= last) {
        if (j < last && sorter.CompareNumbers(at(j), at(j + 1)) < 0) ++j;
        if (sorter.CompareNumbers(at(i), at(j)) >= 0) break;
        std::swap(at(i), at(j));
        i = j;
        j = 2 * j;
    }
}

}  // namespace

void SetFromFileName(NumberedFile& record, const host::Path& fileName) {
    record.fileName = fileName;
    record.fileName.RemoveSuffix();
    host::Text digits = record.fileName.FileNamePart().ToText();
    int32_t position = 0;
    if (digits.FindLast(host::Text("_"), position)) {
        digits = digits.Part(position + 1, digits.Length() - position - 1);
    }
    record.number = digits.ToInt32();
}

int32_t NumberedFileSorter::CompareNumbers(const NumberedFile& a, const NumberedFile& b) const {
    if (a.number < b.number) return -1;
    if (a.number > b.number) return 1;
    return 0;
}

void SortNumberedFiles(NumberedFile* records, int32_t count, const NumberedFileSorter& sorter) {
    if (count < 2) return;
    int32_t l = count / 2 + 1;
    int32_t last = count;
    for (;;) {
        int32_t i;
        if (l > 1) {
            i = --l;
        } else {
            std::swap(records[0], records[last - 1]);
            if (--last == 1) return;
            i = 1;
        }
        SiftDown(records, i, last, sorter);
    }
}

int32_t TrackFillerCommand::QueryState(EptDocument* document) {
    return host::GetObjectType(host::GetActiveObject(document)) == host::MeshObjectType ? CommandEnabled : 0;
}

int32_t TrackFillerCommand::Run(EptDocument* document) {
    if (!document) return 1;
    EptObject* const object = host::GetActiveObject(document);
    if (host::GetObjectType(object) != host::MeshObjectType) return 1;

    host::Path folder;
    const host::Text title = GetModuleString(FolderChooserTitle);
    if (!host::SelectFile(folder, host::AnyFileType, host::ChooseFolder, &title)) return 1;

    host::FolderList list;
    if (!list.IsOpen()) return 1;
    // Counted first so that the records are reserved once; growing only matters when the folder
    // gains files between the passes or the reservation failed.
    const int32_t found = CountPointFiles(list, folder);
    if (found == 0) return 1;
    Stack<NumberedFile> files;
    files.Reserve(found);
    CollectPointFiles(list, folder, files);
    // An array emptied between the passes reports its first slot here; the run still makes the track.
    SortNumberedFiles(&files.At(0), files.count, NumberedFileSorter());

    EptNode* const track = host::AllocateTrack(PointCachePluginId);
    EptNode* const sequence = host::AllocateSequence(PointCachePluginId);
    if (!track || !sequence) {
        host::FreeNode(track);
        host::FreeNode(sequence);
        return 1;
    }
    SetPathParameter(sequence, folder.ToText());
    const int32_t rate = host::GetDocumentFrameRate(document);
    host::SetSequenceStart(sequence, host::MakeTime(0, rate));
    host::SetSequenceEnd(sequence, host::MakeTime(files.count - 1, rate));

    for (int32_t j = 0; j < files.count; ++j) {
        EptNode* const key = host::AllocateKey(PointCachePluginId);
        if (!key) break;
        host::SetKeyTime(key, host::MakeTime(j, rate));
        SetPathParameter(key, KeyFileName(files.At(j)));
        // A key the sequence did not take is still the module's to give back.
        if (!host::InsertKey(sequence, key)) host::FreeNode(key);
    }
    // Whatever the host did not take is freed with what it holds, rather than left to no one.
    if (!host::InsertSequence(track, sequence)) {
        host::FreeNode(sequence);
        host::FreeNode(track);
        return 1;
    }
    if (!host::InsertTrack(object, track)) host::FreeNode(track);
    return 1;
}

}  // namespace ept
