/*
 * Names are made fit for one printed line, byte by byte; bytes from 0x80 up, as in UTF-8 text,
 * pass unchanged.
 */
#include "app/files/shown_name.h"

#include <algorithm>
#include <cstdio>

namespace app {
namespace {

// Without the cast, such bytes would be negative where char is signed and would count as control
// characters.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

}  // namespace

std::string ShownName(std::string_view name) {
    return std::none_of(name.begin(), name.end(), IsControl) ? std::string(name) : Quoted(name);
}

std::string Quoted(std::string_view name) {
    std::string shown = "\"";
    for (char c : name) {
        switch (c) {
            case '\0': shown += "\\0"; break;
            case '\n': shown += "\\n"; break;
            case '\r': shown += "\\r"; break;
            case '\t': shown += "\\t"; break;
            case '"': shown += "\\\""; break;
            case '\\': shown += "\\\\"; break;
            default:
                if (IsControl(c)) {
                    char escaped[8];
                    // Two hex digits, so an escape byte becomes \x1b; with the final NUL that
                    // takes five of the eight bytes.
                    std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned char>(c));
                    shown += escaped;
                } else {
                    shown += c;
                }
        }
    }
    return shown + "\"";
}

}  // namespace app
