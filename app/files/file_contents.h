// Files read into memory, for the host's text formats (OBJ documents, resources, saved scenes):
// whole, a block at a time front to back, or in pieces at chosen offsets; reads meet the faults of
// app/files/faults.h where the real fault would surface.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace app {

// False, with contents unchanged, when the file is not a regular file or cannot be read.
bool ReadWholeFile(const std::string& file, std::string& contents);

// Why ReadWholeFile fails for the file: "no such file", "a folder, not a file", the system's reason.
std::string UnreadableReason(const std::string& file);

// Bytes read from files, kept from file to file by a reader that reads many: growing it never
// zero-fills what a read is about to overwrite.
class ReadBuffer {
public:
    char* Data() { return bytes_.get(); }
    std::size_t Capacity() const { return capacity_; }
    // Room for at least bytes, the first `kept` bytes staying as they are. Throws std::bad_alloc.
    void Reserve(std::size_t bytes, std::size_t kept = 0);

private:
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
};

// Reads the file front to back as ReadWholeFile reads it whole, up to its end even while it grows,
// a block of about blockBytes at a time into buffer. Each time, take(bytes, atEnd) gets the bytes read
// and not yet taken (atEnd: the file's last ones) and answers how many of them, from the front, it
// has taken; the others come again at the front of the next call, and an answer of none grows the
// block. False, as ReadWholeFile, when the file cannot be read to its end; take may have had some.
bool ReadFileInBlocks(const std::string& file, ReadBuffer& buffer, std::size_t blockBytes,
                      const std::function<std::size_t(std::string_view bytes, bool atEnd)>& take);

// What tells one state of a file from another: the same file (device, inode) with the same size
// and times. A file read twice with the same state reads the same.
struct FileState {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified = 0, changed = 0;  // nanoseconds
    bool operator==(const FileState&) const = default;
};

// The state of the regular file at path (after links). False for anything else or nothing there.
bool StateOf(const std::string& file, FileState& out);

// A regular file opened as ReadWholeFile opens it, read at chosen offsets by any number of threads.
class OpenedFile {
public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // False when ReadWholeFile could not read it.
    bool Open(const std::string& file);
    // The file as it was opened.
    const FileState& State() const { return state_; }
    // Exactly size bytes from offset into out; false when the file gives fewer or cannot be read.
    bool ReadAt(uint64_t offset, std::size_t size, char* out) const;
    // True when the open file is still as it was opened.
    bool Unchanged() const;
    void Close();

private:
    int descriptor_ = -1;
    FileState state_;
};

}  // namespace app
