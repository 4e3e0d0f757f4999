/*
 * Writes the points of the active object to point files. Run picks the way by the object's type: a
 * mesh goes through a save chooser to one file, a group through a folder chooser and a loop over
 * its children. QueryState accepts the same two types, so keep both in step when adding another.
 */
#include "sources/exporter.h"

#include "host/chooser.h"
#include "host/document.h"
#include "host/message_output.h"
#include "host/object.h"
#include "host/path.h"
#include "host/text.h"
#include "sources/main.h"
#include "sources/pointfile.h"

namespace ept {
namespace {

constexpr int32_t SaveChooserTitle = 10009;
constexpr int32_t FolderChooserTitle = 10010;

void ExportObject(EptObject* object) {
    // Built on an empty folder, this is only the name the chooser starts from; SelectFile puts the
    // user's choice in its place.
    host::Path chosen = MakePointFileName(host::Path(), host::GetObjectName(object));
    const host::Text title = GetModuleString(SaveChooserTitle);
    if (!host::SelectFile(chosen, host::AnyFileType, host::ChooseFileToSave, &title)) return;
    // Whatever the user typed, the file is a point file.
    chosen.SetSuffix(PointFileSuffix());
    WritePointFile(object, chosen);
}

void ExportChildren(EptObject* group) {
    host::Path path;
    const host::Text title = GetModuleString(FolderChooserTitle);
    if (!host::SelectFile(path, host::AnyFileType, host::ChooseFolder, &title)) return;
    // A placeholder last component, which each child's file name replaces, keeps every file inside
    // the chosen folder.
    path = path.Join(host::Path(host::Text("tmp")));
    for (EptObject* child = host::GetFirstChild(group); child; child = host::GetNextSibling(child)) {
        // Only direct children count: a group inside the group is passed over together with its
        // meshes.
        if (host::GetObjectType(child) != host::MeshObjectType) continue;
        const host::Text name = host::GetObjectName(child);
        host::ShowProgressText(name);
        // The one path is reused: out/tmp becomes out/ plus the first child's component, which the
        // next child replaces in turn. The suffix is set afterwards because it belongs to the
        // component just replaced.
        path.SetLastComponent(MakePointFileComponent(name));
        path.SetSuffix(PointFileSuffix());
        WritePointFile(child, path);
    }
    host::ClearProgressText();
}

}  // namespace

int32_t ExportCommand::Run(EptDocument* document) {
    if (!document) return 1;
    EptObject* const object = host::GetActiveObject(document);
    if (!object) return 1;
    switch (host::GetObjectType(object)) {
        case host::MeshObjectType: ExportObject(object); break;
        case host::GroupObjectType: ExportChildren(object); break;
        default: break;
    }
    return 1;
}

int32_t ExportCommand::QueryState(EptDocument* document) {
    // A null document has no active object.
    const int32_t type = host::GetObjectType(host::GetActiveObject(document));
    return type == host::MeshObjectType || type == host::GroupObjectType ? CommandEnabled : 0;
}

}  // namespace ept
