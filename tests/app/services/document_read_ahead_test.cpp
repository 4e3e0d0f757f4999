// OBJ files read ahead on other threads: handed over only as they read at their turn, held within
// their bytes in flight and the memory cap, and nothing of them left once stopped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/files/memory_cap.h"
#include "app/services/document_read_ahead.h"
#include "tests/support/host_fixture.h"

namespace {

using app::DocumentReadAhead;
using app::ObjDocumentParts;

// Points whose bits differ from file to file, and one face over them.
std::string Mesh(int seed, int points) {
    std::string text = "o Mesh" + std::to_string(seed) + "\n";
    for (int i = 0; i < points; ++i)
        text +=
            "v " + std::to_string(seed) + "." + std::to_string(i) + " -" + std::to_string(i) + "e-3 0.1\n";
    text += "f 1 2 3\n";
    return text;
}

// Equal down to the bits of every point, and the same faces.
void ExpectSameParts(const ObjDocumentParts& got, const ObjDocumentParts& wanted) {
    ASSERT_EQ(got.objects.size(), wanted.objects.size());
    for (std::size_t i = 0; i < got.objects.size(); ++i) {
        const auto& a = got.objects[i];
        const auto& b = wanted.objects[i];
        EXPECT_EQ(a.name, b.name);
        ASSERT_EQ(a.points.size(), b.points.size());
        EXPECT_EQ(std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(EptPoint)), 0);
        ASSERT_EQ(a.faces.size(), b.faces.size());
        for (std::size_t f = 0; f < a.faces.size(); ++f) {
            EXPECT_EQ(a.faces[f].corners, b.faces[f].corners);
            EXPECT_EQ(a.faces[f].local, b.faces[f].local);
        }
    }
}

class DocumentReadAheadTest : public ::testing::Test {
protected:
    void TearDown() override { app::memory::SetCap(app::memory::DefaultCap()); }

    // count files of the same size, named 00.obj on.
    std::vector<std::string> Files(int count, int points = 3) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d.obj", i);
            files.push_back(temp.WriteBytes(name, Mesh(i, points)).string());
        }
        return files;
    }

    static std::size_t Size(const std::string& file) {
        return static_cast<std::size_t>(std::filesystem::file_size(file));
    }

    ept_test::TempDir temp;
};

// Every kind of file at its turn: read ahead and whole, not OBJ, missing, a folder, asked for out of
// order or twice. What Take hands over is what reading at the turn gives; otherwise it gives nothing.
TEST_F(DocumentReadAheadTest, HandsOverOnlyWhatReadsTheSameAtItsTurn) {
    std::vector<std::string> files = Files(6);
    files.insert(files.begin() + 2, temp.WriteBytes("bad.obj", "this is no OBJ\n").string());
    files.insert(files.begin() + 4, temp.File("missing.obj").string());
    files.insert(files.begin() + 5, temp.MakeFolder("folder.obj").string());
    DocumentReadAhead readAhead(files, 4, std::size_t{1} << 30);
    readAhead.WaitUntilIdle();
    struct Case {
        std::string file;
        bool handedOver;
    };
    const Case cases[] = {
        {files[0], true},
        {temp.Path().string() + "//./" + std::filesystem::path(files[1]).filename().string(), true},
        {files[2], false},  // not OBJ: refused at its turn, with its reason then
        {files[1], false},  // asked for again
        {files[3], true},
        {files[4], false},
        {files[5], false},
        {files[7], true},  // files[6] passed over
        {temp.File("unlisted.obj").string(), false},
        {files[8], true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ObjDocumentParts taken, atItsTurn;
        std::string error;
        EXPECT_EQ(readAhead.Take(c.file, taken), c.handedOver);
        if (c.handedOver) {
            ASSERT_TRUE(app::ReadObjDocumentParts(c.file, atItsTurn, error)) << error;
            ExpectSameParts(taken, atItsTurn);
        } else {
            EXPECT_TRUE(taken.objects.empty());
        }
    }
    EXPECT_EQ(readAhead.BytesInFlight(), 0u);
    EXPECT_EQ(app::memory::HeldAhead(), 0u);
}

// A file rewritten, touched or replaced after it was read ahead is read again at its turn.
TEST_F(DocumentReadAheadTest, AFileChangedSinceItWasReadIsReadAtItsTurn) {
    const std::vector<std::string> files = Files(4);
    DocumentReadAhead readAhead(files, 2, std::size_t{1} << 30);
    readAhead.WaitUntilIdle();
    std::string same = Mesh(0, 3);
    same[same.find("0.1")] = '9';  // the same size, other points
    ept_test::WriteFileBytes(files[0], same);
    std::filesystem::last_write_time(files[1], std::filesystem::last_write_time(files[1]));  // touched
    temp.WriteBytes("new.obj", Mesh(2, 3));
    std::filesystem::rename(temp.File("new.obj"), files[2]);  // the same bytes, another inode
    ObjDocumentParts parts;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(readAhead.Take(files[i], parts)) << files[i];
    EXPECT_TRUE(readAhead.Take(files[3], parts));
}

// Reading stops while what is held would pass the bytes in flight, and goes on as files are taken;
// a file larger than the bound alone is still read; the memory cap bounds it as well, and what the
// module needs of the cap it gets back.
TEST_F(DocumentReadAheadTest, BytesInFlightStayWithinTheirBoundAndTheCap) {
    const std::vector<std::string> files = Files(8, 20);
    const std::size_t each = 3 * Size(files[0]);
    {
        DocumentReadAhead readAhead(files, 4, 2 * each + each / 2);
        readAhead.WaitUntilIdle();
        EXPECT_EQ(readAhead.BytesInFlight(), 2 * each);
        ObjDocumentParts parts;
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_TRUE(readAhead.Take(files[i], parts)) << i;
            readAhead.WaitUntilIdle();
            EXPECT_EQ(readAhead.BytesInFlight(), std::min<std::size_t>(2, 7 - i) * each);
        }
    }
    {
        DocumentReadAhead readAhead(files, 4, each / 2);
        readAhead.WaitUntilIdle();
        EXPECT_EQ(readAhead.BytesInFlight(), each);
    }
    app::memory::SetCap(each + each / 2);
    app::memory::SetHeldByModule(each / 4);
    DocumentReadAhead readAhead(files, 4, std::size_t{1} << 30);
    readAhead.WaitUntilIdle();
    EXPECT_EQ(app::memory::HeldAhead(), each);
    app::memory::ReleaseAhead();  // as when the module asks for what is held ahead
    EXPECT_EQ(app::memory::HeldAhead(), 0u);
    ObjDocumentParts parts;
    EXPECT_FALSE(readAhead.Take(files[0], parts));
    app::memory::SetHeldByModule(0);
}

// Stopped midway or dropped untaken, with reads underway: nothing held, nothing counted.
TEST_F(DocumentReadAheadTest, StoppingLeavesNothing) {
    const std::vector<std::string> files = Files(24, 200);
    for (const std::size_t taken : {0, 1, 5}) {
        SCOPED_TRACE(taken);
        {
            DocumentReadAhead readAhead(files, 8, std::size_t{1} << 30);
            ObjDocumentParts parts;
            for (std::size_t i = 0; i < taken; ++i) readAhead.Take(files[i], parts);  // ready or not
            if (taken == 5) {
                readAhead.Stop();
                EXPECT_EQ(readAhead.BytesInFlight(), 0u);
                EXPECT_FALSE(readAhead.Take(files[taken], parts));
            }
        }
        EXPECT_EQ(app::memory::HeldAhead(), 0u);
    }
    DocumentReadAhead none(files, 0, std::size_t{1} << 30);
    ObjDocumentParts parts;
    EXPECT_FALSE(none.Take(files[0], parts));
}

}  // namespace
