// Writes a file whole or not at all: the bytes go to a temporary file beside the target, which
// replaces the target only once every write and the close have succeeded. A failed or abandoned
// write leaves a previous file of that name as it was.
#pragma once

#include <cstddef>
#include <string>

namespace hostapp {

class ReplacingWriter {
public:
    ReplacingWriter() = default;
    ~ReplacingWriter();  // an uncommitted temporary file is removed
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;

    // Creates the temporary file beside target. False, with Error() set, when it cannot be made.
    bool Open(const std::string& target);
    // False once any write has failed; later writes are refused, so the first reason stays.
    bool Write(const void* data, std::size_t size);
    // Flushes, syncs, closes and renames over the target. False, target untouched, when anything failed.
    bool Commit();
    // Drops the temporary file without touching the target.
    void Abandon();

    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what, int error);
    bool Flush();

    std::string target_;
    std::string temporary_;
    std::string buffer_;
    std::string error_;
    int fd_ = -1;
    bool failed_ = false;
};

}  // namespace hostapp
