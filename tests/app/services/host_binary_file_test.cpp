// Binary files through the table, as the point-file reader and writer use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/files/partial_files.h"
#include "app/services/binary_files.h"
#include "app/services/messages.h"
#include "app/services/table.h"
#include "app/services/values.h"
#include "host/path.h"
#include "tests/support/host_fixture.h"

namespace {

using ept_test::ModulePath;

// Hands out the table of host functions by reference, so a test reads as a plain call. The tests
// drive one sequence through it: create an object, open it on a name for reading or for writing,
// move single values or blocks, close, free. Single-value calls, opens and closes answer 1 or 0,
// while block calls answer how many values went through. A write becomes the target file at a
// close that answers 1, so tests that look at the disk depend on that close coming first.
const EptHostInterface& Table() { return *app::HostInterface(); }

// One file object, opened as the point files open theirs, freed at the end of the scope.
class File {
public:
    // The object starts with no file open, and the tests of unopened objects use it in just this
    // state.
    File() : file_(Table().CreateBinaryFile()) {}
    // Frees without closing, so a write still open here is thrown away. A test that wants its file
    // on disk must call CloseBinaryFile itself before the scope ends.
    ~File() { Table().FreeBinaryFile(file_); }
    // A copy would hold the same pointer, and both destructors would free it.
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Can be called again on the same object, whether or not its last file was closed. The
    // defaults are what the module's point files use, and a test passes other values to have the
    // open refused. The temporary ModulePath lives until the end of the full call, so its handle
    // stays valid while the host uses it.
    bool Open(const std::filesystem::path& name, int32_t mode, int32_t errorReport = EPT_FILE_REPORT_ERRORS,
              int32_t byteOrder = EPT_BYTE_ORDER_LITTLE) {
        return Table().OpenBinaryFile(file_, ModulePath(name).Handle(), mode, errorReport, byteOrder,
                                      EPT_POINT_FILE_TYPE, EPT_POINT_FILE_CREATOR) != 0;
    }
    // Lends the raw object for calls to the table. The wrapper still owns it, so callers must not
    // free it.
    EptBinaryFile* operator*() const { return file_; }

private:
    EptBinaryFile* file_;
};

// Takes ints so that values above 127, such as 0xFE, can be listed in braces without a narrowing
// error. Zero bytes are kept, which a string built from a plain literal would cut off.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Adds nothing of its own: the temporary folder the tests call temp comes from HostTest.
class BinaryFileTest : public HostTest {};

TEST_F(BinaryFileTest, ValuesAreLittleEndianOnDisk) {
    const auto name = temp.File("le.ept");
    {
        File file;
        ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
        EXPECT_EQ(Table().WriteInt32(*file, 0x01020304), 1);
        EXPECT_EQ(Table().WriteInt32(*file, -2), 1);
        EXPECT_EQ(Table().WriteFloat32(*file, 1.0f), 1);
        EXPECT_EQ(Table().CloseBinaryFile(*file), 1);
    }
    // Low byte first: 0x01020304 lands as 4, 3, 2, 1. The value -2 is 0xFFFFFFFE and so begins
    // with FE, and 1.0f is 0x3F800000 and so ends in 80 3F.
    EXPECT_EQ(ept_test::ReadFileBytes(name), Bytes({4, 3, 2, 1, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 0x80, 0x3F}));

    File file;
    ASSERT_TRUE(file.Open(name, EPT_FILE_READ));
    int32_t a = 0, b = 0;
    float c = 0;
    EXPECT_EQ(Table().ReadInt32(*file, &a), 1);
    EXPECT_EQ(Table().ReadInt32(*file, &b), 1);
    EXPECT_EQ(Table().ReadFloat32(*file, &c), 1);
    EXPECT_EQ(a, 0x01020304);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 1.0f);
}

TEST_F(BinaryFileTest, FloatsRoundTripBitForBit) {
    // The values go out and come back as bit patterns, since comparing floats would miss errors
    // here: a NaN never equals itself, and -0.0 equals 0.0 although their sign bits differ.
    const uint32_t patterns[] = {
        0x00000000, 0x80000000,  // 0.0 and -0.0
        0x7FC00001, 0x7FA5A5A5,  // NaNs with payloads, quiet and signalling
        0xFFFFFFFF, 0x7F800000, 0xFF800000, 0x00000001, 0x7F7FFFFF, 0x3F800000,
    };
    const auto name = temp.File("bits.ept");
    {
        File file;
        ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
        for (uint32_t bits : patterns) EXPECT_EQ(Table().WriteFloat32(*file, std::bit_cast<float>(bits)), 1);
        EXPECT_EQ(Table().CloseBinaryFile(*file), 1);
    }
    File file;
    ASSERT_TRUE(file.Open(name, EPT_FILE_READ));
    for (uint32_t bits : patterns) {
        float value = 0;
        ASSERT_EQ(Table().ReadFloat32(*file, &value), 1);
        EXPECT_EQ(std::bit_cast<uint32_t>(value), bits) << std::hex << bits;
    }
}

// The reader relies on this: a point the file ends in keeps the zeros it started with.
TEST_F(BinaryFileTest, AFailedReadLeavesItsDestinationUnchanged) {
    // valuesThatRead counts the whole 4-byte values at the front of bytes. Whatever follows them
    // is too short for another.
    struct Case {
        const char* name;
        std::string bytes;
        int valuesThatRead;
    };
    // The whole values are numbered from 1, which is what the loop below expects. "one and a half"
    // has 6 bytes: the first four read as 1, and the two 9s left over must not reach the caller.
    const Case cases[] = {
        {"empty", "", 0},
        {"short", Bytes({1, 2, 3}), 0},
        {"one and a half", Bytes({1, 0, 0, 0, 9, 9}), 1},
        {"two", Bytes({1, 0, 0, 0, 2, 0, 0, 0}), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        ASSERT_TRUE(file.Open(temp.WriteBytes(c.name, c.bytes), EPT_FILE_READ));
        for (int i = 0; i < c.valuesThatRead; ++i) {
            int32_t value = 0;
            EXPECT_EQ(Table().ReadInt32(*file, &value), 1);
            EXPECT_EQ(value, i + 1);
        }
        // Markers that none of the files contain, so even a partly filled destination would show.
        int32_t count = 77;
        float coordinate = 7.5f;
        EXPECT_EQ(Table().ReadInt32(*file, &count), 0);
        EXPECT_EQ(Table().ReadFloat32(*file, &coordinate), 0);
        // Asked a second time because a failed read must not make a later one succeed on the
        // leftover bytes.
        EXPECT_EQ(Table().ReadFloat32(*file, &coordinate), 0);
        EXPECT_EQ(count, 77);
        EXPECT_EQ(coordinate, 7.5f);
    }
}

// Far more than one buffer, ending in a partial value that lands across a refill.
TEST_F(BinaryFileTest, LongFilesReadAcrossBufferRefills) {
    // Makes 1,200,000 bytes. The value i * 7 - 5 differs at each index and stays near 2.1 million
    // at most, well inside an int32_t, so a stretch skipped or repeated at a refill shows at the
    // index where it happens.
    const int32_t values = 300000;
    const auto name = temp.File("long.ept");
    {
        File file;
        ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
        for (int32_t i = 0; i < values; ++i) ASSERT_EQ(Table().WriteInt32(*file, i * 7 - 5), 1);
        ASSERT_EQ(Table().CloseBinaryFile(*file), 1);
    }
    ASSERT_EQ(std::filesystem::file_size(name), 4u * values);
    {
        // Appends two bytes outside the table, in a scope of its own so that the stream is flushed
        // and closed before the file is opened for reading.
        std::ofstream tail(name, std::ios::binary | std::ios::app);
        tail.write("\x01\x02", 2);
    }
    File file;
    ASSERT_TRUE(file.Open(name, EPT_FILE_READ));
    for (int32_t i = 0; i < values; ++i) {
        int32_t value = 0;
        ASSERT_EQ(Table().ReadInt32(*file, &value), 1) << i;
        ASSERT_EQ(value, i * 7 - 5) << i;
    }
    // Two bytes are left after the last whole value, so this read must fail and keep the 3.
    int32_t last = 3;
    EXPECT_EQ(Table().ReadInt32(*file, &last), 0);
    EXPECT_EQ(last, 3);
}

TEST_F(BinaryFileTest, WritingReplacesTheFileAtTheCloseAndTheObjectCanBeReopened) {
    const auto name = temp.WriteBytes("old.ept", std::string(100, 'x'));
    File file;
    // Opening for writing leaves the 100 old bytes in place. The new content, a single 4-byte
    // value, takes over at the close, and nothing of the longer old file may remain behind it.
    ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
    EXPECT_EQ(std::filesystem::file_size(name), 100u) << "the old file stays until the close";
    EXPECT_EQ(Table().WriteInt32(*file, 5), 1);
    EXPECT_EQ(Table().CloseBinaryFile(*file), 1);
    EXPECT_EQ(ept_test::ReadFileBytes(name), Bytes({5, 0, 0, 0}));

    // The same object is used again after its close, now in the other direction.
    ASSERT_TRUE(file.Open(name, EPT_FILE_READ));
    int32_t value = 0;
    EXPECT_EQ(Table().ReadInt32(*file, &value), 1);
    EXPECT_EQ(value, 5);
    // Opening again closes first: the next read starts over.
    ASSERT_TRUE(file.Open(name, EPT_FILE_READ));
    value = 0;
    EXPECT_EQ(Table().ReadInt32(*file, &value), 1);
    EXPECT_EQ(value, 5);
}

TEST_F(BinaryFileTest, ValuesGoOnlyTheWayTheFileWasOpened) {
    const auto name = temp.WriteBytes("four.ept", Bytes({1, 0, 0, 0}));
    // Shared by the refused reads below. It must still be 9 after those on the unopened and the
    // writing object.
    int32_t value = 9;
    File unopened;
    EXPECT_EQ(Table().ReadInt32(*unopened, &value), 0);
    EXPECT_EQ(Table().WriteInt32(*unopened, 1), 0);
    EXPECT_EQ(Table().CloseBinaryFile(*unopened), 0);

    File reading;
    ASSERT_TRUE(reading.Open(name, EPT_FILE_READ));
    EXPECT_EQ(Table().WriteInt32(*reading, 1), 0);
    EXPECT_EQ(Table().WriteFloat32(*reading, 1), 0);

    // Never closed here, so the destructor discards it and new.ept does not appear.
    File writing;
    ASSERT_TRUE(writing.Open(temp.File("new.ept"), EPT_FILE_WRITE));
    EXPECT_EQ(Table().ReadInt32(*writing, &value), 0);
    EXPECT_EQ(value, 9);

    // A null object is answered with 0 like an unopened one, and freeing null does nothing.
    EXPECT_EQ(Table().ReadInt32(nullptr, &value), 0);
    EXPECT_EQ(Table().WriteFloat32(nullptr, 1), 0);
    EXPECT_EQ(Table().CloseBinaryFile(nullptr), 0);
    Table().FreeBinaryFile(nullptr);
}

// What the module sees of a failed open is the answer 0 alone: no file, nothing in its message log.
// Under error-report code 2 the host notes the file among its own diagnostics.
TEST_F(BinaryFileTest, FailedOpensLeaveNoFileAndNoModuleMessage) {
    temp.MakeFolder("folder");
    struct Case {
        const char* what;
        std::filesystem::path name;
        int32_t mode;
        int32_t errorReport;
        int32_t byteOrder;
        bool diagnosed;
    };
    const Case cases[] = {
        {"write into a missing folder", temp.File("missing/a.ept"), EPT_FILE_WRITE, 2, 1, true},
        {"read a missing file", temp.File("absent.ept"), EPT_FILE_READ, 2, 1, true},
        {"read a folder", temp.File("folder"), EPT_FILE_READ, 2, 1, true},
        {"write a folder", temp.File("folder"), EPT_FILE_WRITE, 2, 1, true},
        {"quiet error-report code", temp.File("missing/b.ept"), EPT_FILE_WRITE, 0, 1, false},
        {"another byte order", temp.File("c.ept"), EPT_FILE_WRITE, 2, 2, true},
        {"unknown mode", temp.File("d.ept"), 3, 2, 1, true},
        {"empty name", "", EPT_FILE_READ, 2, 1, true},
        {"write an empty name", "", EPT_FILE_WRITE, 2, 1, true},
        {"write a name that ends in a slash", temp.File("new/"), EPT_FILE_WRITE, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t before = app::messages::Diagnostics().size();
        File file;
        EXPECT_FALSE(file.Open(c.name, c.mode, c.errorReport, c.byteOrder));
        if (c.name.filename() != "folder") {
            EXPECT_FALSE(std::filesystem::exists(c.name));
        }
        ASSERT_EQ(app::messages::Diagnostics().size(), before + (c.diagnosed ? 1 : 0));
        if (c.diagnosed) {
            EXPECT_NE(app::messages::Diagnostics().back().find(c.name.string()), std::string::npos);
        }
        int32_t value = 4;
        EXPECT_EQ(Table().ReadInt32(*file, &value), 0);
        EXPECT_EQ(value, 4);
    }
    EXPECT_TRUE(app::messages::Log().empty());
    // No write left a temporary behind, here or in the working folder an empty name points into.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.Path()), {}), 1);
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        EXPECT_FALSE(app::IsPartialWriteName(entry.path().filename().string())) << entry.path();
}

// The names in a folder as the file system has them, hidden ones included, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    // Sorting matters to callers that index the result, because a directory_iterator gives its
    // entries in no set order.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a folder as the module's listing gives them.
std::vector<std::string> ListedIn(const std::filesystem::path& folder) {
    // Walks the listing in the order its calls need: open, start on a folder, then step to an
    // entry before asking for its name, until stepping answers 0. The names stay in the listing's
    // own order, so a caller comparing several would have to sort them.
    std::vector<std::string> names;
    EptFolderList* list = Table().OpenFolderList();
    Table().StartFolderList(list, ModulePath(folder).Handle());
    while (Table().NextFolderEntry(list)) {
        host::Path name;
        Table().GetEntryName(list, name.Handle());
        names.push_back(app::PathString(name.Handle()));
    }
    Table().CloseFolderList(list);
    return names;
}

// Writes 160,000 bytes, so part of them has gone out before the close. A failed ASSERT returns
// from this helper alone, and the calling test carries on.
void WriteBigFile(EptBinaryFile* file) {
    for (int i = 0; i < 40000; ++i) ASSERT_EQ(Table().WriteInt32(file, i), 1);  // past the host's buffer
}

// Until its close a file is written under a hidden name beside its target, which no listing shows;
// the close puts it in the target's place with the target's permissions.
TEST_F(BinaryFileTest, AWriteReplacesTheTargetOnlyAtItsClose) {
    const auto name = temp.WriteBytes("cache/walk_1.ept", "old");
    // Set to something other than the usual mode of a new file, so that the check after the close
    // can tell whether the permissions were carried over from the old one.
    std::filesystem::permissions(name, std::filesystem::perms(0640));
    File file;
    ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
    WriteBigFile(*file);

    EXPECT_EQ(ept_test::ReadFileBytes(name), "old");
    // Taken between the writes and the close, when both files exist. A dot sorts before the w of
    // walk_1.ept, so during[0] is the temporary and during[1] the untouched target.
    const std::vector<std::string> during = NamesIn(temp.File("cache"));
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during[0].rfind(".walk_1.ept.ept-partial-", 0), 0u) << during[0];
    EXPECT_TRUE(app::IsPartialWriteName(during[0]));
    EXPECT_EQ(ListedIn(temp.File("cache")), std::vector<std::string>{"walk_1.ept"});

    EXPECT_EQ(Table().CloseBinaryFile(*file), 1);
    EXPECT_EQ(NamesIn(temp.File("cache")), std::vector<std::string>{"walk_1.ept"});
    EXPECT_EQ(std::filesystem::file_size(name), 160000u);
    EXPECT_EQ(std::filesystem::status(name).permissions(), std::filesystem::perms(0640));
    // The journal's last entry belongs to the latest write, and it counts as complete once the
    // close has put the file in place.
    EXPECT_TRUE(app::WriteJournal().back().complete);
}

// A file the module did not close was not finished: freeing or reopening its object discards it.
TEST_F(BinaryFileTest, AWriteNotClosedIsDiscarded) {
    // oldFile puts a 3-byte file at the target first. reopen ends the write by opening the object
    // again, where the other cases let the destructor free it.
    struct Case {
        const char* what;
        bool oldFile;
        bool reopen;
    };
    const Case cases[] = {
        {"freed over an old file", true, false},
        {"freed where there was none", false, false},
        {"reopened over an old file", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, so NamesIn sees what that case left and nothing from the ones
        // before.
        const auto folder = temp.MakeFolder(c.what);
        const auto name = folder / "a.ept";
        if (c.oldFile) ept_test::WriteFileBytes(name, "old");
        {
            File file;
            ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
            WriteBigFile(*file);
            // Opening the object again for reading drops the unfinished write. The old file's 3
            // bytes are one short of an int32_t, so the read answers 0, whereas the new content
            // would have given a value.
            if (c.reopen) {
                ASSERT_TRUE(file.Open(name, EPT_FILE_READ));
                int32_t value = 0;
                EXPECT_EQ(Table().ReadInt32(*file, &value), 0) << "reads the old 3 bytes, not the new values";
            }
        }
        // Checked after the scope has freed the object. The hidden temporary must be gone too, and
        // where there was no old file the folder must be empty.
        EXPECT_EQ(NamesIn(folder),
                  c.oldFile ? std::vector<std::string>{"a.ept"} : std::vector<std::string>{});
        if (c.oldFile) {
            EXPECT_EQ(ept_test::ReadFileBytes(name), "old");
        }
        EXPECT_FALSE(app::WriteJournal().back().complete);
    }
}

// Targets that are not a plain file in a plain folder: a link is followed and stays a link, a name
// as long as a file name may be still gets its temporary, and a target that turns into a folder
// before the close fails the close and leaves the folder.
TEST_F(BinaryFileTest, AwkwardTargetsAreWrittenOrRefusedCleanly) {
    const auto real = temp.WriteBytes("real.ept", "old");
    const auto link = temp.File("link.ept");
    std::filesystem::create_symlink(real, link);
    const auto longName = temp.File(std::string(251, 'n') + ".ept");
    const auto becomesFolder = temp.File("later/a.ept");
    temp.MakeFolder("later");
    for (const auto& name : {link, longName, becomesFolder}) {
        SCOPED_TRACE(name.filename().string().substr(0, 20));
        File file;
        ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
        EXPECT_EQ(Table().WriteInt32(*file, 7), 1);
        if (name == becomesFolder) {
            temp.WriteBytes("later/a.ept/inside", "x");
            EXPECT_EQ(Table().CloseBinaryFile(*file), 0);
            EXPECT_EQ(NamesIn(temp.File("later")), std::vector<std::string>{"a.ept"});
            EXPECT_EQ(temp.ReadBytes("later/a.ept/inside"), "x");
            EXPECT_FALSE(app::WriteJournal().back().complete);
        } else {
            EXPECT_EQ(Table().CloseBinaryFile(*file), 1);
            EXPECT_EQ(ept_test::ReadFileBytes(name), Bytes({7, 0, 0, 0}));
        }
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ept_test::ReadFileBytes(real), Bytes({7, 0, 0, 0}));
    EXPECT_EQ(NamesIn(temp.Path()).size(), 4u) << "no temporary left: real, link, the long name, later";
}

// A device that takes no bytes: the loss shows once a buffer goes out, and at the close.
TEST_F(BinaryFileTest, AFailedWriteRefusesTheRestAndTheClose) {
    // On Linux this device refuses every write as if the disk were full. Systems without it skip
    // the test.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    File file;
    ASSERT_TRUE(file.Open("/dev/full", EPT_FILE_WRITE));
    int accepted = 0;
    // Index of the first refused value, or -1 while none has been refused. The loop goes on after
    // a refusal to prove that no later value is accepted.
    int refusedFrom = -1;
    for (int i = 0; i < 40000; ++i) {
        if (Table().WriteFloat32(*file, 1.0f)) {
            ++accepted;
            EXPECT_EQ(refusedFrom, -1) << "a write was taken after one was refused";
        } else if (refusedFrom < 0) {
            refusedFrom = i;
        }
    }
    // The first value must be accepted, since it merely enters the buffer. The loss cannot show
    // before the buffer is sent to the device.
    EXPECT_GT(refusedFrom, 0);
    EXPECT_EQ(Table().CloseBinaryFile(*file), 0);
}

}  // namespace

namespace {

// Builds the bytes of n floats, i + 0.5 for i counted from first, low byte first whatever the
// machine's own order. With i = 0 the value 0.5 is 0x3F000000 and gives 00 00 00 3F. At the sizes
// used here i + 0.5 is exact in a float, so tests can compare for equality.
std::string LittleFloats(std::size_t n, std::size_t first = 0) {
    std::string bytes;
    for (std::size_t i = first; i < first + n; ++i) {
        const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(i) + 0.5f);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((bits >> shift) & 0xFF));
    }
    return bytes;
}

// A block read takes whole values only; what it did not read keeps what the caller put there.
TEST_F(BinaryFileTest, ABlockReadAnswersTheValuesItReadAndLeavesTheRest) {
    // Negative, so it cannot be mistaken for a value from LittleFloats, which are all positive.
    constexpr float Untouched = -7.25f;
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t asked;
        std::size_t answered;
    };
    // The short bytes at the end of a case never count: 200001 values and 3 bytes, asked for
    // 200005, must answer 200001.
    const Case cases[] = {
        {"empty", "", 4, 0},
        {"a value and a half", LittleFloats(1) + "\x01\x02", 4, 1},
        {"exactly what was asked", LittleFloats(3), 3, 3},
        {"nothing asked", LittleFloats(3), 0, 0},
        {"many buffers, ending mid-value", LittleFloats(200001) + "\x01\x02\x03", 200005, 200001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File file;
        ASSERT_TRUE(file.Open(temp.WriteBytes("block.ept", c.bytes), EPT_FILE_READ));
        // One element more than asked for, so a read that runs past the request overwrites a
        // marker. It also leaves a valid pointer to pass when nothing is asked.
        std::vector<float> out(c.asked + 1, Untouched);
        EXPECT_EQ(Table().ReadFloat32Array(*file, out.data(), c.asked), c.answered);
        for (std::size_t i = 0; i < c.answered; ++i) ASSERT_EQ(out[i], static_cast<float>(i) + 0.5f) << i;
        EXPECT_TRUE(std::all_of(
            out.begin() + static_cast<std::ptrdiff_t>(c.answered), out.end(),
            [&](float v) { return std::bit_cast<uint32_t>(v) == std::bit_cast<uint32_t>(Untouched); }));
        // The end is sticky for either kind of read.
        float next = Untouched;
        // Falling short means the end was reached. Where the answer equals the request, more may
        // follow, as when nothing is asked of a file with three values, so those cases are not
        // tested for the end.
        if (c.answered < c.asked) {
            EXPECT_EQ(Table().ReadFloat32(*file, &next), 0);
            EXPECT_EQ(Table().ReadFloat32Array(*file, &next, 1), 0u);
        }
    }
}

// What a file open for reading has left is what its length at the open gives past the values read,
// whichever way they were read; its stamp is the one GetFileStamp gave for the file opened. A file
// not open for reading answers -1 and no stamp.
TEST_F(BinaryFileTest, AnOpenFileTellsWhatItHasLeftAndWhichFileItIs) {
    const std::string bytes = LittleFloats(40000) + "\x01\x02";  // past a buffer, ending mid-value
    const std::filesystem::path name = temp.WriteBytes("left.ept", bytes);
    EptFileStamp before{};
    ASSERT_NE(Table().GetFileStamp(ModulePath(name).Handle(), &before), 0);
    File file;
    EptFileStamp stamp{};
    EXPECT_EQ(Table().BinaryFileBytesLeft(*file), -1);
    EXPECT_EQ(Table().GetBinaryFileStamp(*file, &stamp), 0);
    ASSERT_TRUE(file.Open(name, EPT_FILE_READ));
    ASSERT_NE(Table().GetBinaryFileStamp(*file, &stamp), 0);
    EXPECT_EQ(std::memcmp(&stamp, &before, sizeof stamp), 0);

    const int64_t length = static_cast<int64_t>(bytes.size());
    EXPECT_EQ(Table().BinaryFileBytesLeft(*file), length);
    float value = 0;
    ASSERT_EQ(Table().ReadFloat32(*file, &value), 1);
    EXPECT_EQ(Table().BinaryFileBytesLeft(*file), length - 4);
    std::vector<float> out(30000);
    ASSERT_EQ(Table().ReadFloat32Array(*file, out.data(), out.size()), out.size());
    EXPECT_EQ(Table().BinaryFileBytesLeft(*file), length - 4 * 30001);
    ASSERT_EQ(Table().ReadFloat32Array(*file, out.data(), out.size()), 9999u);
    EXPECT_EQ(Table().BinaryFileBytesLeft(*file), 2);

    EXPECT_EQ(Table().CloseBinaryFile(*file), 1);
    EXPECT_EQ(Table().BinaryFileBytesLeft(*file), -1);
    ASSERT_TRUE(file.Open(temp.File("written.ept"), EPT_FILE_WRITE));
    EXPECT_EQ(Table().BinaryFileBytesLeft(*file), -1);
    EXPECT_EQ(Table().GetBinaryFileStamp(*file, &stamp), 0);
    EXPECT_EQ(Table().BinaryFileBytesLeft(nullptr), -1);
}

// Asked to keep a failed open to itself, the host tells nothing of it; otherwise one line.
TEST_F(BinaryFileTest, AFailedOpenIsToldOnlyWhenAskedFor) {
    for (const int32_t report : {EPT_FILE_REPORT_NOTHING, EPT_FILE_REPORT_ERRORS}) {
        SCOPED_TRACE(report);
        const std::size_t before = app::messages::Diagnostics().size();
        File file;
        EXPECT_FALSE(file.Open(temp.File("missing.ept"), EPT_FILE_READ, report));
        EXPECT_EQ(app::messages::Diagnostics().size(), before + (report == EPT_FILE_REPORT_ERRORS ? 1 : 0));
    }
}

// Block and single reads share one position, at any offset into the caller's array.
TEST_F(BinaryFileTest, BlockAndSingleReadsTakeTheFileInOrder) {
    File file;
    ASSERT_TRUE(file.Open(temp.WriteBytes("mixed.ept", LittleFloats(100000)), EPT_FILE_READ));
    std::vector<float> out(100000);
    // Index of the next value expected, moved on by the count of each read. The steps of 1, 20000,
    // 1 and 3 bring it to 20005, and the last block takes the remaining 79995.
    std::size_t at = 0;
    EXPECT_EQ(Table().ReadFloat32(*file, &out[at++]), 1);
    EXPECT_EQ(Table().ReadFloat32Array(*file, &out[at], 20000), 20000u);
    at += 20000;
    EXPECT_EQ(Table().ReadFloat32(*file, &out[at++]), 1);
    EXPECT_EQ(Table().ReadFloat32Array(*file, &out[at], 3), 3u);
    at += 3;
    EXPECT_EQ(Table().ReadFloat32Array(*file, &out[at], out.size() - at), out.size() - at);
    // Each element must hold its own index plus 0.5, so a value lost or read twice where single
    // and block reads meet would shift the rest.
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], static_cast<float>(i) + 0.5f) << i;
}

// Small runs go through the buffer, long ones straight to the disk: the bytes land in call order.
TEST_F(BinaryFileTest, BlockAndSingleWritesLandInOrder) {
    std::vector<float> values(100000);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) + 0.5f;
    const auto name = temp.File("mixed.ept");
    {
        File file;
        ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
        // The runs join without gaps: index 0, then 1 to 3, 4 to 60003, 60004 alone, and 60005 to
        // 99999. A long run must not reach the disk ahead of the four values still waiting in the
        // buffer.
        EXPECT_EQ(Table().WriteFloat32(*file, values[0]), 1);
        EXPECT_EQ(Table().WriteFloat32Array(*file, &values[1], 3), 3u);
        EXPECT_EQ(Table().WriteFloat32Array(*file, &values[4], 60000), 60000u);
        // Answers 0 because nothing was asked, which is no failure: the writes after it are still
        // accepted.
        EXPECT_EQ(Table().WriteFloat32Array(*file, &values[60004], 0), 0u);
        EXPECT_EQ(Table().WriteFloat32(*file, values[60004]), 1);
        EXPECT_EQ(Table().WriteFloat32Array(*file, &values[60005], 39995), 39995u);
        EXPECT_EQ(Table().CloseBinaryFile(*file), 1);
    }
    EXPECT_EQ(ept_test::ReadFileBytes(name), LittleFloats(values.size()));
}

TEST_F(BinaryFileTest, BlockCallsGoOnlyTheWayTheFileWasOpened) {
    const float values[3] = {1, 2, 3};
    float out[3] = {9, 9, 9};
    File unopened;
    EXPECT_EQ(Table().ReadFloat32Array(*unopened, out, 3), 0u);
    EXPECT_EQ(Table().WriteFloat32Array(*unopened, values, 3), 0u);

    File reading;
    ASSERT_TRUE(reading.Open(temp.WriteBytes("three.ept", LittleFloats(3)), EPT_FILE_READ));
    EXPECT_EQ(Table().WriteFloat32Array(*reading, values, 3), 0u);
    // The file is open in the right direction here, so it is the null array alone that brings the
    // answer 0.
    EXPECT_EQ(Table().ReadFloat32Array(*reading, nullptr, 3), 0u);

    File writing;
    ASSERT_TRUE(writing.Open(temp.File("new.ept"), EPT_FILE_WRITE));
    EXPECT_EQ(Table().ReadFloat32Array(*writing, out, 3), 0u);
    EXPECT_EQ(Table().WriteFloat32Array(*writing, nullptr, 3), 0u);

    EXPECT_EQ(Table().ReadFloat32Array(nullptr, out, 3), 0u);
    EXPECT_EQ(Table().WriteFloat32Array(nullptr, values, 3), 0u);
    // None of the refused reads above may have written to the caller's array.
    EXPECT_EQ(out[0], 9);
}

// A disk that fills up under a block write, whether the run goes through the buffer or straight out:
// the answer falls short, later writes and the close are refused, and the target was never replaced.
TEST_F(BinaryFileTest, ABlockWriteTheDiskCannotHoldFallsShort) {
    const std::vector<float> values(100000, 1.5f);
    // The runs take 80,000 and 400,000 bytes, so even the largest room of 70,000 is too small for
    // either. A room of 6 runs out in the middle of the second value.
    for (std::size_t run : {std::size_t{20000}, std::size_t{100000}}) {
        for (std::uint64_t room : {0u, 6u, 70000u}) {
            SCOPED_TRACE(std::to_string(run) + " values, room " + std::to_string(room));
            const auto name = temp.WriteBytes("kept.ept", "old");
            File file;
            ASSERT_TRUE(file.Open(name, EPT_FILE_WRITE));
            // Set after the open, so that the shortage meets the writes and not the creation of
            // the file.
            app::faults::FillDiskAfter(room);
            EXPECT_LT(Table().WriteFloat32Array(*file, values.data(), run), run);
            // A single value is refused as well: once a write has fallen short, the object takes
            // no more and its close must fail.
            EXPECT_EQ(Table().WriteFloat32Array(*file, values.data(), 1), 0u);
            EXPECT_EQ(Table().WriteFloat32(*file, 1.0f), 0);
            EXPECT_EQ(Table().CloseBinaryFile(*file), 0);
            // Lifts the limit before the next round writes its files, since it would otherwise
            // outlast this one.
            app::faults::Clear();
            EXPECT_EQ(ept_test::ReadFileBytes(name), "old");
        }
    }
}

}  // namespace
