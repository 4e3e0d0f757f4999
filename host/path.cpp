/*
 * Implements Path as the single owner of one host path handle. Copies ask the host for a path of
 * their own, while moves pass the handle on and leave null behind, so each handle is destroyed
 * once. Calls that produce a new path wrap the returned handle at once, and the setters change the
 * held path in place.
 */
#include "host/path.h"

namespace host {

Path::Path() : handle_(Interface().PathCreate()) {}

Path::Path(const Text& text) : handle_(Interface().PathFromText(text.Handle())) {}

Path::Path(const Path& other) : handle_(Interface().PathCopy(other.handle_)) {}

Path::Path(Path&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Path& Path::operator=(const Path& other) {
    if (this == &other) return *this;
    // A moved-from target has no host path to assign into, so it gets a fresh copy instead.
    if (handle_) {
        Interface().PathAssign(handle_, other.handle_);
    } else {
        handle_ = Interface().PathCopy(other.handle_);
    }
    return *this;
}

Path& Path::operator=(Path&& other) noexcept {
    // Without this check, a self-move would destroy the handle and then keep it.
    if (this != &other) {
        Interface().PathDestroy(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Path::~Path() {
    if (handle_) Interface().PathDestroy(handle_);
}

Path Path::Adopt(EptPath* handle) { return Path(handle); }

// The host makes a new text for this call, and Adopt makes the returned Text responsible for
// destroying it.
Text Path::ToText() const { return Text::Adopt(Interface().PathToText(handle_)); }

bool Path::IsEmpty() const { return Interface().PathIsEmpty(handle_) != 0; }

Path Path::Join(const Path& component) const {
    return Path(Interface().PathJoin(handle_, component.handle_));
}

void Path::SetLastComponent(const Path& component) {
    Interface().PathSetLastComponent(handle_, component.handle_);
}

Path Path::FolderPart() const { return Path(Interface().PathFolderPart(handle_)); }

Path Path::FileNamePart() const { return Path(Interface().PathFileNamePart(handle_)); }

void Path::SetSuffix(const Text& suffix) { Interface().PathSetSuffix(handle_, suffix.Handle()); }

void Path::RemoveSuffix() { Interface().PathRemoveSuffix(handle_); }

bool Path::HasSuffix(const Text& suffix) const {
    return Interface().PathHasSuffix(handle_, suffix.Handle()) != 0;
}

bool Path::operator==(const Path& other) const { return Interface().PathEquals(handle_, other.handle_) != 0; }

}  // namespace host
