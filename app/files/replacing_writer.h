// The host's own files written whole or not at all, as the module's are (see partial_files.h): a
// failed or abandoned write leaves a previous file of that name as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "app/files/partial_files.h"

namespace app {

class ReplacingWriter {
public:
    ReplacingWriter() = default;
    ~ReplacingWriter();  // an uncommitted temporary file is removed
    ReplacingWriter(const ReplacingWriter&) = delete;
    ReplacingWriter& operator=(const ReplacingWriter&) = delete;

    // Creates the temporary file beside target (a device or pipe is written in place). False, with
    // Error() set, when it cannot be made.
    bool Open(const std::string& target);
    // False once any write has failed; later writes are refused, so the first reason stays.
    bool Write(const void* data, std::size_t size);
    // Flushes, syncs, closes and renames over the target. False, target untouched, when anything failed.
    bool Commit();
    // Drops the temporary file without touching the target.
    void Abandon();

    const std::string& Error() const { return error_; }
    // The errno behind Error(), for callers that word the failure their own way; 0 before one.
    int ErrorNumber() const { return errorNumber_; }

private:
    bool Fail(const std::string& what, int error);
    bool Flush();

    WriteTarget plan_;
    std::string buffer_;
    std::string error_;
    int fd_ = -1;
    int errorNumber_ = 0;
    bool failed_ = false;
};

// The whole of file replaced by bytes, as above. False, with "<file>: <reason>" in error, when it fails.
bool ReplaceFile(const std::string& file, std::string_view bytes, std::string& error);

}  // namespace app
