// OBJ files read ahead in pieces on other threads: handed over only as they read at their turn,
// held within their bytes in flight and the memory cap, and nothing of them left once stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/scene/document_read_ahead.h"
#include "app/scene/scene.h"
#include "app/services/memory.h"
#include "app/services/memory_cap.h"
#include "tests/support/host_fixture.h"

namespace {

using app::DocumentReadAhead;
using app::ObjDocumentParts;

// Counts what the read-ahead holds, up to a cap, and releases it on demand as the memory service does.
class CountingBudget final : public app::AheadBudget {
public:
    bool Take(std::size_t bytes) override {
        std::size_t held = held_.load();
        do {
            if (held > cap_ || bytes > cap_ - held) return false;
        } while (!held_.compare_exchange_weak(held, held + bytes));
        return true;
    }
    void GiveBack(std::size_t bytes) override { held_ -= bytes; }
    void WhenNeeded(std::function<void()> release) override { release_ = std::move(release); }

    std::size_t Held() const { return held_; }
    bool Releasing() const { return static_cast<bool>(release_); }

private:
    std::atomic<std::size_t> held_ = 0;
    std::size_t cap_ = SIZE_MAX;
    std::function<void()> release_;
};

// Points whose bits differ from file to file, faces over them, and a second object.
std::string Mesh(int seed, int points) {
    std::string text = "# frame " + std::to_string(seed) + "\no Mesh" + std::to_string(seed) + "\n";
    for (int i = 0; i < points; ++i)
        text +=
            "v " + std::to_string(seed) + "." + std::to_string(i) + " -" + std::to_string(i) + "e-3 0.1\n";
    for (int i = 3; i <= points; ++i) text += "f " + std::to_string(i) + "/1 -2 1\n";
    text += "o Prop\nv 1 2 3\nf -1 1 2\n";
    return text;
}

// Equal down to the bits of every point, and no faces: the read-ahead keeps points alone.
void ExpectSameParts(const ObjDocumentParts& got, const ObjDocumentParts& wanted) {
    ASSERT_EQ(got.objects.size(), wanted.objects.size());
    for (std::size_t i = 0; i < got.objects.size(); ++i) {
        const auto& a = got.objects[i];
        const auto& b = wanted.objects[i];
        EXPECT_EQ(a.name, b.name);
        ASSERT_EQ(a.points.size(), b.points.size());
        EXPECT_EQ(std::memcmp(a.points.data(), b.points.data(), a.points.size() * sizeof(EptPoint)), 0);
        EXPECT_TRUE(a.faces.empty());
        EXPECT_TRUE(a.textureCoordinates.empty());
    }
}

ObjDocumentParts AtItsTurn(const std::string& file) {
    ObjDocumentParts parts;
    std::string error;
    EXPECT_TRUE(app::ReadObjDocumentParts(file, parts, error, app::ObjKeep::Points)) << error;
    return parts;
}

class DocumentReadAheadTest : public HostTest {
protected:
    // count files, named 00.obj on, of `points` points each or of sizes that differ when 0.
    std::vector<std::string> Files(int count, int points = 3) {
        std::vector<std::string> files;
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%02d.obj", i);
            files.push_back(
                temp.WriteBytes(name, Mesh(i, points > 0 ? points : 3 + (i * 37) % 200)).string());
        }
        return files;
    }

    static DocumentReadAhead::Limits Limits(std::size_t threads, std::size_t pieceBytes = 64) {
        DocumentReadAhead::Limits limits;
        limits.threads = threads;
        limits.bytesInFlight = std::size_t{1} << 30;
        limits.filesInFlight = 64;
        limits.pieceBytes = pieceBytes;
        return limits;
    }

    CountingBudget budget;
};

// Every kind of file at its turn: read ahead and whole, not OBJ, missing, a folder, refused only
// past its first pieces, asked for out of order or twice. What Take hands over is what reading at
// the turn gives; otherwise it gives nothing.
TEST_F(DocumentReadAheadTest, HandsOverOnlyWhatReadsTheSameAtItsTurn) {
    std::vector<std::string> files = Files(6, 40);
    files.insert(files.begin() + 2, temp.WriteBytes("bad.obj", "this is no OBJ\n").string());
    files.insert(files.begin() + 4, temp.File("missing.obj").string());
    files.insert(files.begin() + 5, temp.MakeFolder("folder.obj").string());
    files.push_back(temp.WriteBytes("late.obj", Mesh(7, 40) + "f 1 2 99\n").string());
    files.push_back(temp.WriteBytes("broken.obj", Mesh(8, 40) + "f 1/1/1/1 2 3\n").string());
    DocumentReadAhead readAhead(files, Limits(4), budget);
    EXPECT_TRUE(budget.Releasing());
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
        {files[9], false},   // names a point it does not define, in its last piece
        {files[10], false},  // a corner of four parts, which only the whole file can weigh
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ObjDocumentParts taken;
        EXPECT_EQ(readAhead.Take(c.file, taken), c.handedOver);
        if (c.handedOver)
            ExpectSameParts(taken, AtItsTurn(c.file));
        else
            EXPECT_TRUE(taken.objects.empty());
    }
    EXPECT_EQ(readAhead.BytesInFlight(), 0u);
    EXPECT_EQ(budget.Held(), 0u);
}

// Loading in order through the read-ahead, with threads or without, gives each file the document or
// the refusal that loading it alone, keeping points, gives.
TEST_F(DocumentReadAheadTest, LoadGivesWhatLoadingAloneGives) {
    std::vector<std::string> files = Files(12, 0);
    files.insert(files.begin() + 3, temp.WriteBytes("late.obj", Mesh(20, 90) + "vt 1e99999\n").string());
    files.insert(files.begin() + 5, temp.File("missing.obj").string());
    files.insert(files.begin() + 8, temp.WriteBytes("empty.obj", "").string());
    for (const std::size_t threads : {0, 1, 5}) {
        SCOPED_TRACE(threads);
        DocumentReadAhead readAhead(files, Limits(threads, 100), budget);
        for (const std::string& file : files) {
            SCOPED_TRACE(file);
            std::string error, aloneError;
            EptDocument* document = readAhead.Load(file, &error);
            EptDocument* alone = app::LoadObjDocument(file, &aloneError, app::ObjKeep::Points);
            ASSERT_EQ(document == nullptr, alone == nullptr);
            EXPECT_EQ(error, aloneError);
            if (!document) continue;
            EXPECT_EQ(app::scene::DocumentPath(document), file);
            const auto objects = app::scene::Objects(document), aloneObjects = app::scene::Objects(alone);
            EXPECT_EQ(app::scene::ActiveObject(document), objects.empty() ? nullptr : objects.front());
            ASSERT_EQ(objects.size(), aloneObjects.size());
            for (std::size_t i = 0; i < objects.size(); ++i) {
                EXPECT_EQ(objects[i]->name, aloneObjects[i]->name);
                EXPECT_EQ(app::scene::Points(objects[i]).size(), app::scene::Points(aloneObjects[i]).size());
                EXPECT_TRUE(app::scene::Faces(objects[i]).empty());
            }
            app::scene::FreeDocument(document);
            app::scene::FreeDocument(alone);
        }
    }
    EXPECT_EQ(budget.Held(), 0u);
}

// A file rewritten, touched or replaced after it was read ahead is read again at its turn.
TEST_F(DocumentReadAheadTest, AFileChangedSinceItWasReadIsReadAtItsTurn) {
    const std::vector<std::string> files = Files(4);
    DocumentReadAhead readAhead(files, Limits(2), budget);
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

// However few the threads, small the pieces or tight the bounds, every file is handed over in turn
// as it reads at its turn, and what is held stays within the bounds (a piece alone aside).
TEST_F(DocumentReadAheadTest, EveryFileIsHandedOverWithinItsBounds) {
    const std::vector<std::string> files = Files(30, 0);
    struct Case {
        std::size_t threads, pieceBytes, filesInFlight, bytesInFlight;
    } cases[] = {
        {1, 16, 1, 1},       {3, 16, 2, 1},          {8, 100, 50, 10000},      {8, 4096, 3, 1 << 30},
        {2, 333, 64, 50000}, {15, 16, 100, 1 << 30}, {4, 1 << 20, 2, 1 << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, pieces of " << c.pieceBytes << ", "
                                          << c.filesInFlight << " files and " << c.bytesInFlight << " bytes");
        DocumentReadAhead::Limits limits = Limits(c.threads, c.pieceBytes);
        limits.filesInFlight = c.filesInFlight;
        limits.bytesInFlight = c.bytesInFlight;
        DocumentReadAhead readAhead(files, limits, budget);
        for (const std::string& file : files) {
            readAhead.WaitUntilIdle();
            EXPECT_LE(readAhead.BytesInFlight(),
                      std::max<std::size_t>(c.bytesInFlight, 4 * c.pieceBytes + 256));
            EXPECT_EQ(budget.Held(), readAhead.BytesInFlight());
            ObjDocumentParts parts;
            ASSERT_TRUE(readAhead.Take(file, parts)) << file;
            ExpectSameParts(parts, AtItsTurn(file));
        }
        EXPECT_EQ(readAhead.BytesInFlight(), 0u);
    }
    EXPECT_EQ(budget.Held(), 0u);
}

// What the module holds and what is held ahead share the memory cap: the read-ahead takes only what
// the module leaves, and gives it all up when the module asks for what only it keeps from it.
TEST_F(DocumentReadAheadTest, TheMemoryCapBoundsItAndTheModuleGetsItBack) {
    const std::vector<std::string> files = Files(8, 200);
    const std::size_t size = std::filesystem::file_size(files[0]);
    app::memory::SetCap(3 * size);
    app::memory::SetHeldByModule(size);
    {
        DocumentReadAhead readAhead(files, Limits(4, 256), app::memory::AheadMemory());
        readAhead.WaitUntilIdle();
        EXPECT_GT(app::memory::HeldAhead(), 0u);
        EXPECT_LE(app::memory::HeldAhead(), 2 * size);
        app::memory::ReleaseAhead();  // as when the module asks for what is held ahead
        EXPECT_EQ(app::memory::HeldAhead(), 0u);
        ObjDocumentParts parts;
        EXPECT_FALSE(readAhead.Take(files[0], parts));
        std::string error;
        EptDocument* document = readAhead.Load(files[1], &error);  // read at its turn
        ASSERT_NE(document, nullptr) << error;
        app::scene::FreeDocument(document);
    }
    app::memory::SetHeldByModule(0);
    app::memory::SetCap(app::memory::DefaultCap());
}

// More jobs than the machine runs at once only wait for each other: however many are asked for, the
// read-ahead starts no more threads than the machine has beside the caller's.
TEST_F(DocumentReadAheadTest, ManyJobsStartNoMoreThreadsThanTheMachineRuns) {
    const auto threads = [] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
            ++count;
        return count;
    };
    std::vector<std::string> files;
    for (int i = 0; i < 1024; ++i)
        files.push_back(temp.File("missing_" + std::to_string(i) + ".obj").string());
    const std::size_t machine = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t before = threads();
    DocumentReadAhead readAhead = app::ReadAheadForJobs(files, 1024, budget);
    EXPECT_EQ(threads() - before, machine - 1);
}

// Stopped midway or dropped untaken, with reads underway: nothing held, nothing counted.
TEST_F(DocumentReadAheadTest, StoppingLeavesNothing) {
    const std::vector<std::string> files = Files(24, 400);
    for (const std::size_t taken : {0, 1, 5}) {
        SCOPED_TRACE(taken);
        {
            DocumentReadAhead readAhead(files, Limits(8, 512), budget);
            ObjDocumentParts parts;
            for (std::size_t i = 0; i < taken; ++i) readAhead.Take(files[i * 2], parts);  // ready or not
            if (taken == 5) {
                readAhead.Stop();
                EXPECT_EQ(readAhead.BytesInFlight(), 0u);
                EXPECT_FALSE(readAhead.Take(files[20], parts));
            }
        }
        EXPECT_EQ(budget.Held(), 0u);
        EXPECT_FALSE(budget.Releasing());
    }
    DocumentReadAhead none(files, Limits(0), budget);
    ObjDocumentParts parts;
    EXPECT_FALSE(none.Take(files[0], parts));
    EXPECT_FALSE(budget.Releasing());
}

}  // namespace
