// Path: a host file name held by the module, given back to the host when the value goes.
#pragma once

#include "host/host.h"
#include "host/text.h"

namespace host {

class Path {
public:
    Path();  // empty
    explicit Path(const Text& text);
    Path(const Path& other);
    Path(Path&& other) noexcept;
    Path& operator=(const Path& other);
    Path& operator=(Path&& other) noexcept;
    ~Path();

    // Takes over a handle the host made for the caller.
    static Path Adopt(EptPath* handle);

    Text ToText() const;
    bool IsEmpty() const;

    // This path as a folder, with component as its last part.
    Path Join(const Path& component) const;
    void SetLastComponent(const Path& component);
    Path FolderPart() const;
    Path FileNamePart() const;

    // The suffix is the text after the last "." of the file-name part.
    void SetSuffix(const Text& suffix);
    void RemoveSuffix();
    bool HasSuffix(const Text& suffix) const;

    bool operator==(const Path& other) const;

    // For the host calls: read-only uses and "into out" uses alike.
    EptPath* Handle() const { return handle_; }

private:
    explicit Path(EptPath* handle) : handle_(handle) {}
    EptPath* handle_;
};

}  // namespace host
