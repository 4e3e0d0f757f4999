/*
 * Reads files whole, in blocks or at an offset, and tells why one cannot be read. The readers all
 * open through OpenToRead, so a played fault and the refusal of pipes and devices hold for each. A
 * FileState taken from the file's status lets a caller see later whether the file changed.
 * ReadWholeFile and ReadFileInBlocks close their descriptor before they return, while OpenedFile
 * keeps its own until Close or its end.
 */
#include "app/files/file_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/files/faults.h"
#include "app/files/open_file.h"

namespace app {
namespace {

FileState StateOfStatus(const struct stat& status) {
    FileState state;
    state.device = status.st_dev;
    state.inode = status.st_ino;
    state.size = static_cast<unsigned long long>(status.st_size);
    // Seconds and nanoseconds go into one number, so two writes within the same second can still
    // differ.
    state.modified = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
    state.changed = status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec;
    return state;
}

// The descriptor of the file opened as every read here opens it, or -1.
int OpenToRead(const std::string& file) {
    // Asked before the real open, so a played fault wins even where the file could be read.
    if (faults::ReadRefusal(file)) return -1;
    std::string reason;
    // Refuses a pipe or device without waiting for a writer.
    return OpenForReading(file, reason);
}

}  // namespace

// contents is replaced only after a full read; on failure it keeps what it held.
bool ReadWholeFile(const std::string& file, std::string& contents) {
    const int descriptor = OpenToRead(file);
    if (descriptor < 0) return false;
    struct stat status {};
    std::string bytes;
    std::size_t size = 0;
    bool whole = ::fstat(descriptor, &status) == 0;
    // Read straight into the text at the size the file has now, then on while it grows.
    if (whole) bytes.resize(static_cast<std::size_t>(status.st_size));
    while (whole) {
        char more[1 << 16];
        // Once the text is full, the next read goes to the side buffer, so finding the end does
        // not enlarge the text. A file of 100 bytes fills the text, then a read of 0 ends the
        // loop; had 30 bytes been added meanwhile, they would be appended and size would be 130.
        const bool full = size == bytes.size();
        const ssize_t got = full ? ::read(descriptor, more, sizeof more)
                                 : ::read(descriptor, bytes.data() + size, bytes.size() - size);
        // A signal broke into the read before any data came; that is no failure, so it is tried
        // again.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            whole = got == 0;
            break;
        }
        if (full) bytes.append(more, static_cast<std::size_t>(got));
        size += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    if (!whole) return false;
    // Cuts off the unread tail when the file turned out shorter than its status said.
    bytes.resize(size);
    contents = std::move(bytes);
    return true;
}

// Meant for after a failed read: it looks at the file afresh, from the played fault to the kind of
// file and last a trial open.
std::string UnreadableReason(const std::string& file) {
    if (int refusal = faults::ReadRefusal(file)) return std::strerror(refusal);
    std::error_code failure;
    std::filesystem::file_status status = std::filesystem::status(file, failure);
    // ENOENT and ENOTDIR pass on to the plainer "no such file" below.
    if (failure && failure.value() != ENOENT && failure.value() != ENOTDIR)
        return SystemReason(failure.value());
    if (!std::filesystem::exists(status)) return "no such file";
    if (std::filesystem::is_directory(status)) return "a folder, not a file";
    if (!std::filesystem::is_regular_file(status)) return "not a regular file";
    std::string reason;
    const int descriptor = OpenForReading(file, reason);
    if (descriptor < 0) return reason;
    ::close(descriptor);
    // The trial open worked, so the cause lies elsewhere or has gone, and only the general words
    // are left.
    return "cannot be read";
}

void ReadBuffer::Reserve(std::size_t bytes, std::size_t kept) {
    if (bytes <= capacity_) return;
    // Grows by at least half, so that many small steps do not copy each time: from 100, a request
    // for 110 gives 150, one for 400 gives 400.
    const std::size_t capacity = std::max(bytes, capacity_ + capacity_ / 2);
    std::unique_ptr<char[]> grown = std::make_unique_for_overwrite<char[]>(capacity);
    // Only the first kept bytes survive the move; the rest of the new block is not initialized.
    if (kept > 0) std::memcpy(grown.get(), bytes_.get(), std::min(kept, capacity_));
    bytes_ = std::move(grown);
    capacity_ = capacity;
}

// take is shown all bytes held so far and returns how many it is done with, counted from the
// front. The others come again, followed by newer ones, so a record cut by a block's end is seen
// whole later.
bool ReadFileInBlocks(const std::string& file, ReadBuffer& buffer, std::size_t blockBytes,
                      const std::function<std::size_t(std::string_view bytes, bool atEnd)>& take) {
    const int descriptor = OpenToRead(file);
    if (descriptor < 0) return false;
    // A read of 0 bytes would return 0 and pass for the end of the file.
    blockBytes = std::max<std::size_t>(blockBytes, 1);
    std::size_t held = 0;  // read and not yet taken, at the buffer's front
    bool whole = true;
    for (;;) {
        // Makes room for a full block behind the held bytes, so the buffer grows for as long as
        // take accepts nothing.
        buffer.Reserve(held + blockBytes, held);
        const ssize_t got = ::read(descriptor, buffer.Data() + held, buffer.Capacity() - held);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            whole = false;
            break;
        }
        if (got == 0) {
            // The last call gets what is left, perhaps nothing, and its answer is not used. After
            // a read error this call does not come.
            take(std::string_view(buffer.Data(), held), true);
            break;
        }
        held += static_cast<std::size_t>(got);
        // Capped at held, or the subtraction below would wrap around.
        const std::size_t taken = std::min(held, take(std::string_view(buffer.Data(), held), false));
        // The ranges may overlap, hence memmove: with 100 held and 80 taken, the last 20 move to
        // the front.
        if (taken > 0) std::memmove(buffer.Data(), buffer.Data() + taken, held - taken);
        held -= taken;
    }
    ::close(descriptor);
    return whole;
}

bool StateOf(const std::string& file, FileState& out) {
    struct stat status {};
    // Follows links, and answers false for a folder, pipe or device, leaving out as it was.
    if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    out = StateOfStatus(status);
    return true;
}

OpenedFile::~OpenedFile() { Close(); }

bool OpenedFile::Open(const std::string& file) {
    // Lets one object open file after file without leaking the earlier descriptor.
    Close();
    descriptor_ = OpenToRead(file);
    if (descriptor_ < 0) return false;
    struct stat status {};
    if (::fstat(descriptor_, &status) != 0) {
        Close();
        return false;
    }
    state_ = StateOfStatus(status);
    return true;
}

// All or nothing in its answer: a file that ends before size bytes gives false, though out may be
// partly filled by then. pread leaves the descriptor's position alone, so calls do not depend on
// their order.
bool OpenedFile::ReadAt(uint64_t offset, std::size_t size, char* out) const {
    while (size > 0) {
        const ssize_t got = ::pread(descriptor_, out, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// Asks the open descriptor, not the path, so it speaks of the very file that ReadAt reads.
bool OpenedFile::Unchanged() const {
    struct stat status {};
    return descriptor_ >= 0 && ::fstat(descriptor_, &status) == 0 && StateOfStatus(status) == state_;
}

void OpenedFile::Close() {
    if (descriptor_ >= 0) ::close(descriptor_);
    // Marks it closed, so that a second Close, as from the destructor, does nothing.
    descriptor_ = -1;
}

}  // namespace app
