// ConverterCommand and its ConverterDialog: turns every "obj" file of a source folder into a point
// file in a target folder, both folders typed into the dialog's fields or picked with its buttons.
#pragma once

#include <cstdint>

#include "host/dialog.h"
#include "host/host_api.h"
#include "host/path.h"
#include "sources/command_base.h"

namespace ept {

// The command's plug-in id, under which its dialog opens too.
inline constexpr int32_t ConverterId = 1002490;

class ConverterDialog : public host::Dialog {
public:
    ConverterDialog() = default;  // the host side first (the base), then four empty folders
    ~ConverterDialog() override = default;

    int32_t BuildLayout() override;
    // Shows the folders last picked with the browse buttons; typed paths are not kept.
    int32_t FillFields() override;
    // Answers 1 for every id.
    int32_t OnCommand(int32_t id, void* message) override;

    // Loads one file as a document of its own and writes its first object's points into the
    // target folder.
    void ConvertFile(const host::Path& source);

    host::Path sourceFolder;  // of the current run, from field 10016
    host::Path targetFolder;  // of the current run, from field 10017
    host::Path chosenSource;  // last picked with button 10014
    host::Path chosenTarget;  // last picked with button 10015

private:
    void ConvertFolder();
    void Browse(host::Path& chosen, int32_t titleId, int32_t fieldId);
};

class ConverterCommand : public CommandBase {
public:
    ~ConverterCommand() override = default;

    // Opens the dialog; the document is not used. Answers whether it opened.
    int32_t Run(EptDocument* document) override;
    // Brings the dialog back from a layout the host saved; the answer is the host's.
    int32_t Restore(void* hostData) override;

    ConverterDialog dialog;
};

}  // namespace ept
