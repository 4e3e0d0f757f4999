/*
 * Reads and writes point caches as a header followed by frames of points, in either byte order. A
 * reader calls OpenHeader, takes the counts from the header, passes them to ExpectFrames, which
 * holds them against the file's length and the memory cap, and then calls Next for each frame. A
 * writer goes through Expect, Begin, Add for each frame and Finish, and commits only when the
 * number of frames is the one expected. Failures come back as false with a reason.
 */
#include "app/formats/cache_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "app/files/faults.h"
#include "app/files/open_file.h"

namespace app::cache_io {

// Computes a * b + c and is false when either step leaves 64 bits; out then holds no usable size.
// 8 points of 12 bytes with 4 bytes extra give 100.
bool SizeOf(uint64_t a, uint64_t b, uint64_t c, uint64_t& out) {
    uint64_t product;
    return !__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c, &out);
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool InputFile::Open(const std::string& file, std::string& error) {
    if (const int refusal = faults::ReadRefusal(file)) {
        error = std::string("cannot open: ") + std::strerror(refusal);
        return false;
    }
    std::string reason;
    fd_ = OpenForReading(file, reason);
    if (fd_ < 0) {
        error = reason == NotRegularFile || errno == EISDIR ? NotRegularFile : "cannot open: " + reason;
        return false;
    }
    struct stat status;
    // Asked of the open descriptor, not the path, so the length belongs to the file being read
    // even if the path is replaced meanwhile.
    if (::fstat(fd_, &status) != 0) {
        error = std::string("cannot open: ") + std::strerror(errno);
        return false;
    }
    length_ = static_cast<uint64_t>(status.st_size);
    return true;
}

bool InputFile::Read(void* out, std::size_t size, std::string& error) {
    auto* bytes = static_cast<char*>(out);
    while (size > 0) {
        // A read may return fewer bytes than asked for, so the loop goes on until size is used up.
        const ssize_t got = ::read(fd_, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        // Zero is the end of the file: it can still come after the length was checked, when the
        // file shrinks while it is read.
        if (got <= 0) {
            error = got < 0 ? std::string("cannot read: ") + std::strerror(errno) : "ended while being read";
            return false;
        }
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string RefusalOfSize(bool overflowed, uint64_t announced, uint64_t length, uint64_t held,
                          uint64_t memoryCap) {
    // The order matters: after an overflow the announced size means nothing, and a truncated file
    // is reported as such before its memory is considered.
    if (overflowed) return "the header announces more bytes than any file can hold";
    if (length < announced) {
        return "truncated: the header announces " + std::to_string(announced) + " bytes, the file has " +
               std::to_string(length);
    }
    if (held > memoryCap) {
        // held is the whole file when all frames are kept at once, otherwise one frame, and the
        // message names the one that was measured.
        const char* const unit = held == announced ? " bytes" : " bytes a frame";
        return "the header announces " + std::to_string(held) + unit + ", more than the memory cap of " +
               std::to_string(memoryCap);
    }
    return {};
}

std::string WarningOfTrailingBytes(uint64_t announced, uint64_t length) {
    // The test also keeps the unsigned subtraction below from wrapping round.
    if (length <= announced) return {};
    return std::to_string(length - announced) + " bytes after the frames the header announces were not read";
}

std::string RefusalOfCount(int32_t count, const char* what) {
    // Zero is refused as well as negative counts. A negative one would turn into a huge size once
    // cast to unsigned, as ExpectFrames and ReadPoints do.
    if (count > 0) return {};
    return "the header announces " + std::to_string(count) + " " + what;
}

bool ReadPoints(InputFile& file, ByteOrder order, EptPoint* out, std::size_t count, std::string& error) {
    // Twelve bytes mean three 32-bit coordinates without padding, so the file's bytes can be read
    // straight into the points and swapped in place.
    static_assert(sizeof(EptPoint) == 12);
    if (!file.Read(out, count * sizeof(EptPoint), error)) return false;
    if ((order == ByteOrder::Little) == (std::endian::native == std::endian::little)) return true;
    auto* bytes = reinterpret_cast<unsigned char*>(out);
    for (std::size_t i = 0; i < count * 3; ++i) {
        uint32_t bits;
        std::memcpy(&bits, bytes + 4 * i, 4);
        bits = __builtin_bswap32(bits);
        std::memcpy(bytes + 4 * i, &bits, 4);
    }
    return true;
}

bool ReadPoints(InputFile& file, ByteOrder order, int32_t count, std::vector<EptPoint>& out,
                std::string& error) {
    // The resize may throw bad_alloc, which Next catches and turns into an error.
    out.resize(static_cast<std::size_t>(count));
    return ReadPoints(file, order, out.data(), out.size(), error);
}

bool FrameReader::OpenHeader(const std::string& file, const char* headerName, std::size_t headerSize,
                             unsigned char* header, std::string& error, std::string& warning) {
    error.clear();
    warning.clear();
    if (!input.Open(file, error)) return false;
    // Checked before reading, so a short file gets a reason that names the format. The caller's
    // header buffer must hold headerSize bytes.
    if (input.Length() < headerSize) {
        error =
            std::string("too short for ") + headerName + " (" + std::to_string(input.Length()) + " bytes)";
        return false;
    }
    return input.Read(header, headerSize, error);
}

bool FrameReader::ExpectFrames(ByteOrder order, int32_t pointCount, int32_t frameCount, uint64_t headerSize,
                               uint64_t frameExtra, bool whole, uint64_t memoryCap, std::string& error,
                               std::string& warning) {
    uint64_t frameBytes = 0, announced = 0;
    // With 8 points, 4 bytes extra a frame, 10 frames and a 32-byte header, a frame takes 100
    // bytes and the file 1032; a file of 1040 passes with a warning of 8 trailing bytes. With
    // whole set the cap is held against 1032, otherwise against 100.
    const bool fits = SizeOf(static_cast<uint64_t>(pointCount), sizeof(EptPoint), frameExtra, frameBytes) &&
                      SizeOf(frameBytes, static_cast<uint64_t>(frameCount), headerSize, announced);
    error = RefusalOfSize(!fits, announced, input.Length(), whole ? announced : frameBytes, memoryCap);
    if (!error.empty()) return false;
    warning = WarningOfTrailingBytes(announced, input.Length());
    // The state Next relies on is set only once the sizes have passed.
    order_ = order;
    pointCount_ = pointCount;
    frameCount_ = frameCount;
    read_ = 0;
    return true;
}

bool FrameReader::Next(std::vector<EptPoint>& out, std::string& error) {
    if (read_ >= frameCount_) {
        error = "no frame left to read";
        return false;
    }
    // Counted before the read, so a frame that fails is used up and not tried again.
    ++read_;
    try {
        return ReadPoints(input, order_, pointCount_, out, error);
    } catch (const std::bad_alloc&) {
        error = "not enough memory for its points";
        return false;
    }
}

bool ReadAllFrames(FrameReader& reader, std::vector<std::vector<EptPoint>>& frames, std::string& error,
                   std::string& warning) {
    frames.resize(static_cast<std::size_t>(reader.FrameCount()));
    for (std::vector<EptPoint>& frame : frames) {
        if (reader.Next(frame, error)) continue;
        // A warning about trailing bytes has no place beside an error, so the error stands alone.
        warning.clear();
        return false;
    }
    return true;
}

bool WritePoints(ReplacingWriter& writer, ByteOrder order, const EptPoint* points, std::size_t count) {
    static_assert(sizeof(EptPoint) == 12);
    const bool native = (order == ByteOrder::Little) == (std::endian::native == std::endian::little);
    if (native) return writer.Write(points, count * sizeof(EptPoint));
    // The other byte order a block at a time: a loop the compiler turns into byte shuffles.
    constexpr std::size_t BlockValues = 4096;
    uint32_t block[BlockValues];
    const auto* values = reinterpret_cast<const unsigned char*>(points);
    const std::size_t total = 3 * count;
    for (std::size_t done = 0; done < total;) {
        // 5000 points are 15000 values: three full blocks and one of 2712. A point may straddle
        // two blocks, which does no harm as each value is swapped by itself.
        const std::size_t taken = std::min(BlockValues, total - done);
        std::memcpy(block, values + 4 * done, 4 * taken);
        for (std::size_t i = 0; i < taken; ++i) block[i] = __builtin_bswap32(block[i]);
        if (!writer.Write(block, 4 * taken)) return false;
        done += taken;
    }
    return true;
}

// Starts a new file's count and clears an earlier failure, without which Add and Finish would go
// on refusing.
void FramesFile::Expect(int32_t pointCount, std::size_t frameCount) {
    error_.clear();
    failed_ = false;
    added_ = 0;
    pointCount_ = pointCount;
    frameCount_ = frameCount;
}

bool FramesFile::Fail(std::string reason) {
    // The first reason is kept, as later failures may merely follow from it. The false returned
    // lets callers end with "|| Fail(...)".
    if (!failed_) error_ = std::move(reason);
    failed_ = true;
    out_.Abandon();
    return false;
}

bool FramesFile::Begin(const std::string& file, const std::string& header) {
    if (!out_.Open(file)) return Fail(out_.Error());
    return out_.Write(header.data(), header.size()) || Fail(out_.Error());
}

bool FramesFile::Add(const EptPoint* points, std::size_t count) {
    if (failed_) return false;
    if (count != static_cast<std::size_t>(pointCount_)) {
        return Fail(std::string("a ") + unit_ + " of " + std::to_string(count) + " points in a cache of " +
                    std::to_string(pointCount_));
    }
    // Tested before writing, so a surplus frame never reaches the file.
    if (added_ == frameCount_) return Fail(std::string("more ") + unit_ + "s than the header announces");
    ++added_;
    return WritePoints(out_, order_, points, count) || Fail(out_.Error());
}

bool FramesFile::Finish() {
    if (failed_) return false;
    // Too few frames would leave a header that announces more than follows, so the file is
    // abandoned and not committed.
    if (added_ != frameCount_) {
        return Fail(std::to_string(added_) + " " + unit_ + "s of the " + std::to_string(frameCount_) +
                    " announced");
    }
    return out_.Commit() || Fail(out_.Error());
}

}  // namespace app::cache_io
