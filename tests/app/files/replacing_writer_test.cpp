// What a replacing write keeps of the file it replaces, and the targets it refuses: a name the
// system would cut at a NUL, a pipe or a socket, which would make the write wait or fail.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/faults.h"
#include "app/files/file_contents.h"
#include "app/files/replacing_writer.h"
#include "app/services/folders.h"
#include "tests/support/host_fixture.h"

namespace {

namespace fs = std::filesystem;

// A missing attribute and one longer than the 256-byte buffer both make getxattr fail and read as
// "(none)"; otherwise the returned length cuts off the padding.
std::string Attribute(const fs::path& file, const char* name) {
    std::string value(256, '\0');
    const ssize_t got = ::getxattr(file.c_str(), name, value.data(), value.size());
    return got < 0 ? "(none)" : value.substr(0, static_cast<std::size_t>(got));
}

// An access list in the system's own encoding: owner rw, user 12345 r, group r, mask r, others none.
std::string AccessList() {
    std::string bytes;
    // Values are appended as they lie in memory, which fits the attribute's little-endian layout
    // on a little-endian machine. 0xFFFFFFFF fills the id of entries that name no particular user
    // or group. One 4-byte word and five 8-byte entries make 44 bytes.
    const auto add32 = [&](uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    const auto entry = [&](uint16_t tag, uint16_t perm, uint32_t id) {
        bytes.append(reinterpret_cast<const char*>(&tag), 2);
        bytes.append(reinterpret_cast<const char*>(&perm), 2);
        add32(id);
    };
    add32(2);
    entry(0x01, 6, 0xFFFFFFFF);
    entry(0x02, 4, 12345);
    entry(0x04, 4, 0xFFFFFFFF);
    entry(0x10, 4, 0xFFFFFFFF);
    entry(0x20, 0, 0xFFFFFFFF);
    return bytes;
}

// Writes of a buffer's size and more go to the file without the buffer: the bytes still come out in
// their order, and a disk that fills in the middle of one still leaves the earlier file whole.
TEST(ReplacingWriterTest, WritesOfEverySizeKeepTheirOrderAndAFullDiskKeepsTheOldFile) {
    ept_test::TempDir temp;
    const std::string target = temp.File("frames.pc2").string();
    const std::string old = "the earlier file";
    ept_test::WriteFileBytes(target, old);
    std::string bytes;
    // The pattern repeats only after 251 bytes, a prime, so a block of a power-of-two size that is
    // lost or out of place shifts it and the comparison sees it.
    for (std::size_t i = 0; i < 1'500'000; ++i) bytes += static_cast<char>(i * 31 % 251);
    // Small pieces come between large ones, so bytes are still buffered when a large piece goes
    // past the buffer, and they have to reach the file first. The pieces add up to 1,462,153
    // bytes, within the 1,500,000 prepared.
    const std::size_t pieces[] = {3, 300'000, 1, 600'000, 256 * 1024, 5, 300'000};
    {
        app::ReplacingWriter writer;
        ASSERT_TRUE(writer.Open(target));
        std::size_t at = 0;
        for (std::size_t piece : pieces) {
            ASSERT_TRUE(writer.Write(bytes.data() + at, piece));
            at += piece;
        }
        ASSERT_TRUE(writer.Commit()) << writer.Error();
        EXPECT_EQ(ept_test::ReadFileBytes(target), bytes.substr(0, at));
    }
    ept_test::WriteFileBytes(target, old);
    // Room for 400,000 bytes takes the first 3 and then ends inside the write of 1,000,000. Commit
    // must refuse after that too, or the cut file would replace the old one.
    app::faults::FillDiskAfter(400'000);
    {
        app::ReplacingWriter writer;
        ASSERT_TRUE(writer.Open(target));
        EXPECT_TRUE(writer.Write(bytes.data(), 3));
        EXPECT_FALSE(writer.Write(bytes.data() + 3, 1'000'000));
        EXPECT_FALSE(writer.Commit());
        EXPECT_NE(writer.Error().find("No space left"), std::string::npos) << writer.Error();
    }
    app::faults::Clear();
    EXPECT_EQ(ept_test::ReadFileBytes(target), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1)
        << "no temporary file left";
}

TEST(ReplacingWriterTest, TheReplacedFilesExtendedAttributesAndAccessListStay) {
    ept_test::TempDir temp;
    const fs::path file = temp.WriteBytes("a.eptscene", "old");
    if (::setxattr(file.c_str(), "user.origin", "camera 2", 8, 0) != 0)
        GTEST_SKIP() << "the temporary folder's file system keeps no extended attributes";
    const std::string acl = AccessList();
    // A file system may keep user attributes yet refuse access lists, so the list is checked only
    // where setting one worked.
    const bool withAcl = ::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;

    std::string error;
    ASSERT_TRUE(app::ReplaceFile(file.string(), "new", error)) << error;
    EXPECT_EQ(ept_test::ReadFileBytes(file), "new");
    EXPECT_EQ(Attribute(file, "user.origin"), "camera 2");
    if (withAcl) {
        EXPECT_EQ(Attribute(file, "system.posix_acl_access"), acl);
        // With a mask in the list, the group bits of the mode show the mask: owner rw, mask r and
        // others none read as 0640.
        EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640)) << "the mask stands for the group";
    }
}

TEST(ReplacingWriterTest, ANameHoldingANulIsRefusedAndTheNameBeforeItUntouched) {
    ept_test::TempDir temp;
    const fs::path before = temp.WriteBytes("a", "unrelated");
    // The explicit length 6 keeps the NUL and the 5 characters after it. A system call would stop
    // at the NUL and see the path of a, which exists, so a name let through would overwrite that
    // file.
    const std::string withNul = before.string() + std::string("\0b.ept", 6);

    app::ReplacingWriter writer;
    EXPECT_FALSE(writer.Open(withNul));
    EXPECT_NE(writer.Error().find("No such file"), std::string::npos) << writer.Error();
    std::string error;
    EXPECT_FALSE(app::ReplaceFile(withNul, "points", error));
    EXPECT_EQ(ept_test::ReadFileBytes(before), "unrelated");
    EXPECT_EQ(ept_test::Entries(temp.Path()), std::vector<std::string>{"a"});

    // Read or listed, such a name reaches nothing either.
    std::string contents;
    EXPECT_FALSE(app::ReadWholeFile(withNul, contents));
    std::vector<app::FolderEntry> entries;
    // Cut at the NUL, this is the temporary folder itself, which could be listed, so the call
    // fails only if the full name is looked at.
    EXPECT_FALSE(app::ListFolder(temp.Path().string() + std::string("\0x", 2), entries));
}

TEST(ReplacingWriterTest, APipeOrASocketIsRefusedWithoutWaiting) {
    ept_test::TempDir temp;
    const fs::path pipe = temp.File("pipe.html");
    // Opening a pipe for writing normally waits until something opens it for reading, and nothing
    // here does.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);
    const fs::path socketPath = temp.File("socket.html");
    const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    // copy adds no terminator; the zeroed address and the byte held back supply it.
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    // bind creates the name in the folder, and closing the socket leaves it there, so the last
    // listing still holds it.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const fs::path linkToPipe = temp.File("link.html");
    fs::create_symlink(pipe, linkToPipe);

    for (const fs::path& target : {pipe, socketPath, linkToPipe}) {
        SCOPED_TRACE(target.filename().string());
        const auto started = std::chrono::steady_clock::now();
        app::ReplacingWriter writer;
        EXPECT_FALSE(writer.Open(target.string()));
        EXPECT_EQ(writer.Error(), "cannot open for writing: not a regular file");
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    ::close(listening);
    EXPECT_EQ(ept_test::Entries(temp.Path()),
              (std::vector<std::string>{"link.html", "pipe.html", "socket.html"}));
}

}  // namespace
