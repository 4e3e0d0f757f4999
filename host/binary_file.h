// BinaryFile: a file read or written through the host, value by value or, where the host offers it,
// many values a call; freed when the value goes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host_api.h"
#include "host/path.h"

namespace host {

class BinaryFile {
public:
    BinaryFile();   // IsValid() tells whether the host had a file object to give
    ~BinaryFile();  // closes the file when it is still open
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    bool IsValid() const { return file_ != nullptr; }

    // mode EPT_FILE_READ or EPT_FILE_WRITE (which creates or truncates); true when open.
    bool Open(const Path& name, int32_t mode, int32_t errorReport, int32_t byteOrder, int32_t type,
              int32_t creator);

    // False, out unchanged, at the end of the file or on error.
    bool ReadInt32(int32_t& out);
    bool ReadFloat32(float& out);
    bool WriteInt32(int32_t value);
    bool WriteFloat32(float value);

    // Whether the host's table has the many-values calls: version 7501 or above and both entries set.
    // Without them the two calls below move nothing.
    static bool OffersArrays();
    // Up to count floats into out; how many were read. out past them stays as it was.
    std::size_t ReadFloat32Array(float* out, std::size_t count);
    // count floats; how many the host took.
    std::size_t WriteFloat32Array(const float* values, std::size_t count);

    // The bytes from the read position to the end of a file open for reading; -1 when the host's table
    // cannot tell (below 7502, or the entry null) or the file is not open for reading.
    int64_t BytesLeft() const;

    // The stamp of the file open for reading, as it was opened. False, out unchanged, when the host's
    // table cannot tell (below 7503, or the entry null) or the file is not open for reading.
    bool Stamp(EptFileStamp& out) const;

    // Flushes; false when a write failed. The file object stays for another Open.
    bool Close();

    EptBinaryFile* Handle() const { return file_; }

private:
    EptBinaryFile* file_;
};

}  // namespace host
