// Choosers answered from the queue, and the message and progress logs the module writes into.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/choosers.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "app/services/values.h"
#include "host/path.h"
#include "tests/support/host_fixture.h"

namespace {

using ept_test::ModulePath;
using ept_test::ModuleText;
namespace choosers = app::choosers;
namespace messages = app::messages;

// Calls the host through its function table, as a module would, then reads back what the host
// recorded. Chooser tests queue answers first. SelectFile takes the front one, writes it into the
// path it was given and leaves a request behind. Message tests print through the table and compare
// three separate logs. Queue, requests, logs and the echo switch are state shared across the
// process, so tests depend on ResetHost to empty them.
const EptHostInterface& Table() { return *app::HostInterface(); }

class ChooserTest : public HostTest {};

TEST_F(ChooserTest, AnswersComeFromTheQueueInOrder) {
    choosers::QueueAnswer("/out/Cube.ept");
    choosers::QueueCancel();
    choosers::QueueAnswer("/in");
    // A queued cancel takes a place of its own, so two answers and one cancel make three.
    EXPECT_EQ(choosers::Pending(), 3u);

    host::Path file = ModulePath("Cube.ept");
    // The path is both input and output: it carries the proposal in and the answer out. That is
    // why request 0 below still holds "Cube.ept" while the path already reads "/out/Cube.ept".
    EXPECT_NE(Table().SelectFile(file.Handle(), 0, EPT_SELECT_SAVE, ModuleText("Save points").Handle()), 0);
    EXPECT_EQ(app::PathString(file.Handle()), "/out/Cube.ept");

    EXPECT_EQ(Table().SelectFile(file.Handle(), 0, EPT_SELECT_LOAD, nullptr), 0);
    EXPECT_EQ(app::PathString(file.Handle()), "/out/Cube.ept");  // a cancel leaves it

    host::Path folder;
    EXPECT_NE(Table().SelectFile(folder.Handle(), 0, EPT_SELECT_FOLDER, ModuleText("\xC3\x9C").Handle()), 0);
    EXPECT_EQ(app::PathString(folder.Handle()), "/in");
    EXPECT_EQ(choosers::Pending(), 0u);

    const std::vector<choosers::Request>& requests = choosers::Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].mode, EPT_SELECT_SAVE);
    EXPECT_EQ(requests[0].title, "Save points");
    EXPECT_EQ(requests[0].proposed, "Cube.ept");
    EXPECT_EQ(requests[1].mode, EPT_SELECT_LOAD);
    EXPECT_EQ(requests[1].title, "");
    // The same path was passed again, so the first answer became the second proposal.
    EXPECT_EQ(requests[1].proposed, "/out/Cube.ept");
    EXPECT_EQ(requests[2].mode, EPT_SELECT_FOLDER);
    EXPECT_EQ(requests[2].title, "\xC3\x9C");
    EXPECT_EQ(requests[2].proposed, "");
}

TEST_F(ChooserTest, WithNothingQueuedAndNoTerminalTheChooserIsCancelled) {
    host::Path file = ModulePath("proposed.ept");
    EXPECT_EQ(Table().SelectFile(file.Handle(), 0, EPT_SELECT_SAVE, nullptr), 0);
    EXPECT_EQ(app::PathString(file.Handle()), "proposed.ept");
    EXPECT_EQ(choosers::Requests().size(), 1u);
}

TEST_F(ChooserTest, ResetEmptiesQueueAndRecord) {
    choosers::QueueAnswer("/a");
    host::Path file;
    Table().SelectFile(file.Handle(), 0, EPT_SELECT_LOAD, nullptr);
    // This cancel stays unused, so the reset meets one recorded request and one pending answer,
    // and both checks below prove something.
    choosers::QueueCancel();
    app::ResetHost();
    EXPECT_EQ(choosers::Pending(), 0u);
    EXPECT_TRUE(choosers::Requests().empty());
    // With asking off, a chooser that finds the queue empty is cancelled instead of turning to the
    // terminal.
    choosers::SetAskTerminal(false);
}

class MessageTest : public HostTest {};

TEST_F(MessageTest, MessagesAndProgressAreLoggedApart) {
    Table().PrintMessage(ModuleText("NO MEMORY: stack.cpp 218").Handle());
    Table().ShowProgressText(ModuleText("walk_0001.obj").Handle());
    Table().PrintMessage(ModuleText("Achtung kein Dokument").Handle());
    Table().ShowProgressText(ModuleText("\xC3\xA4.obj").Handle());
    Table().ClearProgressText();
    // A null text is still logged, as an empty line. ClearProgressText likewise adds an empty
    // entry to its own log and erases nothing.
    Table().PrintMessage(nullptr);
    messages::Diagnose("host line");
    EXPECT_EQ(messages::Log(),
              (std::vector<std::string>{"NO MEMORY: stack.cpp 218", "Achtung kein Dokument", ""}));
    EXPECT_EQ(messages::ProgressLog(), (std::vector<std::string>{"walk_0001.obj", "\xC3\xA4.obj", ""}));
    EXPECT_EQ(messages::Diagnostics(), (std::vector<std::string>{"host line"}));

    app::ResetHost();
    EXPECT_TRUE(messages::Log().empty());
    EXPECT_TRUE(messages::ProgressLog().empty());
    EXPECT_TRUE(messages::Diagnostics().empty());
    // The reset turns echo on, so it is switched off again here to keep later output quiet.
    EXPECT_TRUE(messages::Echo());
    messages::SetEcho(false);
}

TEST_F(MessageTest, EchoCopiesLinesToStandardError) {
    messages::SetEcho(true);
    ::testing::internal::CaptureStderr();
    Table().PrintMessage(ModuleText("shown").Handle());
    messages::SetEcho(false);
    // Echo is looked up at each print: this line reaches the log but not standard error.
    Table().PrintMessage(ModuleText("hidden").Handle());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "shown\n");
    EXPECT_EQ(messages::Log().size(), 2u);
}

}  // namespace
