/*
 * Forwards file work to the bound host table through one handle, made in the constructor and given
 * back in the destructor. The handle may be null, so the member calls that use it test it first
 * and answer false, 0 or -1. Calls added after the minimum table version also check version and
 * entry before the jump.
 */
#include "host/binary_file.h"

namespace host {

BinaryFile::BinaryFile() : file_(Interface().CreateBinaryFile()) {}

// A failed flush goes unreported here, so a writer calls Close first to learn of it.
BinaryFile::~BinaryFile() { Interface().FreeBinaryFile(file_); }

bool BinaryFile::Open(const Path& name, int32_t mode, int32_t errorReport, int32_t byteOrder, int32_t type,
                      int32_t creator) {
    return file_ &&
           Interface().OpenBinaryFile(file_, name.Handle(), mode, errorReport, byteOrder, type, creator) != 0;
}

bool BinaryFile::ReadInt32(int32_t& out) { return file_ && Interface().ReadInt32(file_, &out) != 0; }

bool BinaryFile::ReadFloat32(float& out) { return file_ && Interface().ReadFloat32(file_, &out) != 0; }

bool BinaryFile::WriteInt32(int32_t value) { return file_ && Interface().WriteInt32(file_, value) != 0; }

bool BinaryFile::WriteFloat32(float value) { return file_ && Interface().WriteFloat32(file_, value) != 0; }

bool BinaryFile::OffersArrays() {
    // The version first: a table older than 7501 ends before these entries.
    const EptHostInterface& table = Interface();
    return table.version >= EPT_BLOCK_FILE_INTERFACE_VERSION && table.ReadFloat32Array &&
           table.WriteFloat32Array;
}

std::size_t BinaryFile::ReadFloat32Array(float* out, std::size_t count) {
    // A 7500 table gives 0 for a count of 1000, just as a read at the end of the file does;
    // OffersArrays tells the two apart.
    return file_ && OffersArrays() ? Interface().ReadFloat32Array(file_, out, count) : 0;
}

std::size_t BinaryFile::WriteFloat32Array(const float* values, std::size_t count) {
    return file_ && OffersArrays() ? Interface().WriteFloat32Array(file_, values, count) : 0;
}

int64_t BinaryFile::BytesLeft() const {
    // The version first: a table older than 7502 ends before the entry.
    const EptHostInterface& table = Interface();
    // -1 keeps "cannot tell" apart from 0, which means nothing is left to read.
    if (!file_ || table.version < EPT_FILE_STAMP_INTERFACE_VERSION || !table.BinaryFileBytesLeft) return -1;
    return table.BinaryFileBytesLeft(file_);
}

bool BinaryFile::Stamp(EptFileStamp& out) const {
    const EptHostInterface& table = Interface();
    // A 7502 table passes the test in BytesLeft but stops here, before the entry is read.
    return file_ && table.version >= EPT_OPEN_FILE_STAMP_INTERFACE_VERSION && table.GetBinaryFileStamp &&
           table.GetBinaryFileStamp(file_, &out) != 0;
}

bool BinaryFile::Close() { return file_ && Interface().CloseBinaryFile(file_) != 0; }

}  // namespace host
