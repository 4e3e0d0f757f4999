/*
 * Implements Text as the single owner of one host text handle. Copying makes a second host text,
 * moving passes the handle on and leaves null, and the destructor skips that null. Calls that
 * return a new text wrap its handle at once, while SetCharAt and += change the held text in place.
 */
#include "host/text.h"

namespace host {

Text::Text() : handle_(Interface().TextCreate(nullptr)) {}

Text::Text(const char* utf8) : handle_(Interface().TextCreate(utf8)) {}

Text::Text(const Text& other) : handle_(Interface().TextCopy(other.handle_)) {}

Text::Text(Text&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }

Text& Text::operator=(const Text& other) {
    if (this == &other) return *this;
    // After a move this object holds no text, so there is nothing to assign into and a copy is
    // made.
    if (handle_) {
        Interface().TextAssign(handle_, other.handle_);
    } else {
        handle_ = Interface().TextCopy(other.handle_);
    }
    return *this;
}

Text& Text::operator=(Text&& other) noexcept {
    // A self-move must do nothing, or the handle would be destroyed and then kept.
    if (this != &other) {
        Interface().TextDestroy(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Text::~Text() {
    if (handle_) Interface().TextDestroy(handle_);
}

Text Text::Adopt(EptText* handle) { return Text(handle); }

Text Text::FromInt32(int32_t value) { return Text(Interface().TextFromInt32(value)); }

int32_t Text::Length() const { return Interface().TextLength(handle_); }

uint32_t Text::CharAt(int32_t position) const { return Interface().TextCharAt(handle_, position); }

void Text::SetCharAt(int32_t position, uint32_t character) {
    Interface().TextSetCharAt(handle_, position, character);
}

bool Text::FindLast(const Text& what, int32_t& outPosition) const {
    // The host writes the position through the pointer; the bool tells whether a match was found,
    // so check it before using outPosition.
    return Interface().TextFindLast(handle_, what.handle_, &outPosition) != 0;
}

Text Text::Part(int32_t start, int32_t length) const {
    return Text(Interface().TextPart(handle_, start, length));
}

int32_t Text::ToInt32() const { return Interface().TextToInt32(handle_); }

Text& Text::operator+=(const Text& tail) {
    Interface().TextAppend(handle_, tail.handle_);
    return *this;
}

bool Text::operator==(const Text& other) const { return Interface().TextEquals(handle_, other.handle_) != 0; }

}  // namespace host
