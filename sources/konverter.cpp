/*
 * Runs a dialog that turns the obj files of one folder into point files in another. The choosers
 * only fill the two text fields; the run button reads the fields back, lists the source folder and
 * loads each matching file as a document to write its points. The command itself just opens or
 * restores the dialog.
 */
#include "sources/konverter.h"

#include "host/chooser.h"
#include "host/document.h"
#include "host/folder_list.h"
#include "host/message_output.h"
#include "sources/main.h"
#include "sources/pointfile.h"

namespace ept {
namespace {

constexpr int32_t DialogLayout = 10013;

// Controls of layout 10013; the browse buttons' ids are also their choosers' title strings.
constexpr int32_t RunButton = 1;
constexpr int32_t CloseButton = 2;
constexpr int32_t SourceBrowseButton = 10014;
constexpr int32_t TargetBrowseButton = 10015;
constexpr int32_t SourceField = 10016;
constexpr int32_t TargetField = 10017;

}  // namespace

int32_t ConverterDialog::BuildLayout() { return LoadLayout(DialogLayout, ModuleResourceHandle()) ? 1 : 0; }

// Shows the folders last picked with a chooser; text typed by hand is read by ConvertFolder but
// not kept in these two.
int32_t ConverterDialog::FillFields() {
    SetText(SourceField, chosenSource.ToText());
    SetText(TargetField, chosenTarget.ToText());
    return 1;
}

int32_t ConverterDialog::OnCommand(int32_t id, void*) {
    switch (id) {
        case RunButton:
            ConvertFolder();
            Close();
            break;
        case CloseButton: Close(); break;
        case SourceBrowseButton: Browse(chosenSource, SourceBrowseButton, SourceField); break;
        case TargetBrowseButton: Browse(chosenTarget, TargetBrowseButton, TargetField); break;
        default: break;
    }
    return 1;
}

void ConverterDialog::ConvertFolder() {
    // Whatever the fields hold now is used, typed or picked.
    sourceFolder = host::Path(GetText(SourceField));
    targetFolder = host::Path(GetText(TargetField));
    host::FolderList list;
    // With either folder empty nothing is converted, yet the dialog still closes, since OnCommand
    // calls Close whatever happens here.
    if (!list.IsOpen() || sourceFolder.IsEmpty() || targetFolder.IsEmpty()) return;
    const host::Text objSuffix("obj");
    list.Start(sourceFolder);
    while (list.Next()) {
        // Subfolders are not entered, and one named like x.obj is not taken for a file.
        if (list.EntryIsFolder()) continue;
        const host::Path name = list.EntryName();
        if (!name.HasSuffix(objSuffix)) continue;
        ConvertFile(sourceFolder.Join(name));
    }
}

void ConverterDialog::Browse(host::Path& chosen, int32_t titleId, int32_t fieldId) {
    // The chooser works on a copy, so cancelling leaves both the remembered folder and the field
    // as they were.
    host::Path picked(chosen);
    const host::Text title = GetModuleString(titleId);
    if (!host::SelectFile(picked, host::AnyFileType, host::ChooseFolder, &title)) return;
    chosen = picked;
    SetText(fieldId, chosen.ToText());
}

void ConverterDialog::ConvertFile(const host::Path& source) {
    EptDocument* const document = host::LoadDocument(source);
    if (!document) {
        host::PrintMessage(host::Text("Achtung kein Dokument"));
        return;
    }
    const host::Path target = MakePointFileName(targetFolder, source.FileNamePart().ToText());
    // Only the document's first object is written. A document without objects writes no file but
    // is still freed below.
    if (EptObject* const object = host::GetFirstObject(document)) WritePointFile(object, target);
    host::FreeDocument(document);
}

int32_t ConverterCommand::Run(EptDocument*) {
    // The dialog is not modal, so Run returns while it is still open.
    return dialog.Open(host::NonModalDialog, ConverterId, -1, -1, 0, 0) ? 1 : 0;
}

int32_t ConverterCommand::Restore(void* hostData) { return dialog.Restore(ConverterId, hostData); }

}  // namespace ept
