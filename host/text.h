// Text: a host text held by the module, given back to the host when the value goes.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace host {

class Text {
public:
    Text();                           // empty
    explicit Text(const char* utf8);  // null gives empty
    Text(const Text& other);
    Text(Text&& other) noexcept;
    Text& operator=(const Text& other);
    Text& operator=(Text&& other) noexcept;
    ~Text();

    // Takes over a handle the host made for the caller.
    static Text Adopt(EptText* handle);
    static Text FromInt32(int32_t value);

    int32_t Length() const;
    bool IsEmpty() const { return Length() == 0; }
    uint32_t CharAt(int32_t position) const;               // 0 outside the text
    void SetCharAt(int32_t position, uint32_t character);  // nothing outside the text
    bool FindLast(const Text& what, int32_t& outPosition) const;
    Text Part(int32_t start, int32_t length) const;
    int32_t ToInt32() const;

    Text& operator+=(const Text& tail);
    friend Text operator+(Text head, const Text& tail) { return head += tail; }
    bool operator==(const Text& other) const;

    // For the host calls: read-only uses and "into out" uses alike.
    EptText* Handle() const { return handle_; }

private:
    explicit Text(EptText* handle) : handle_(handle) {}
    EptText* handle_;
};

}  // namespace host
