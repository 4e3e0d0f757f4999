#include "app/view/view_page.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/formats/base64.h"
#include "app/formats/byte_order.h"
#include "app/files/replacing_writer.h"
#include "app/view/three_js.h"

namespace app {
namespace {

static_assert(sizeof(EptPoint) == 3 * sizeof(float), "a frame is sent as one float32 array");

// The page is written through a ReplacingWriter, whose failures it words as its own.
bool PageFailed(const ReplacingWriter& page, std::string& error) {
    error = std::string("cannot write the page: ") + std::strerror(page.ErrorNumber());
    return false;
}

bool Write(ReplacingWriter& page, std::string_view bytes) { return page.Write(bytes.data(), bytes.size()); }

bool Fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
}

bool Check(const ViewAnimation& animation, std::string& error) {
    const std::size_t frames = animation.framePoints.size();
    if (frames == 0) return Fail(error, "no frames to show");
    if (animation.frameNumbers.size() != frames || animation.frameSeconds.size() != frames)
        return Fail(error, std::to_string(frames) + " frames of points, but " +
                               std::to_string(animation.frameNumbers.size()) + " frame numbers and " +
                               std::to_string(animation.frameSeconds.size()) + " times");
    if (!std::isfinite(animation.frameRate) || animation.frameRate <= 0)
        return Fail(error, "the frame rate is not a positive number");
    const std::size_t points = animation.framePoints[0].size();
    if (points > INT32_MAX / 3) return Fail(error, "too many points for one page");
    for (std::size_t i = 0; i < frames; ++i) {
        const std::string frame = "frame " + std::to_string(animation.frameNumbers[i]);
        if (animation.framePoints[i].size() != points)
            return Fail(error, frame + " has " + std::to_string(animation.framePoints[i].size()) +
                                   " points, the first frame " + std::to_string(points));
        if (!std::isfinite(animation.frameSeconds[i])) return Fail(error, frame + " has no finite time");
        if (i > 0 && animation.frameNumbers[i] <= animation.frameNumbers[i - 1])
            return Fail(error, frame + " comes after frame " + std::to_string(animation.frameNumbers[i - 1]));
        if (i > 0 && animation.frameSeconds[i] < animation.frameSeconds[i - 1])
            return Fail(error, frame + " is timed before the frame ahead of it");
    }
    std::size_t corners = 0;
    for (std::size_t f = 0; f < animation.faces.size(); ++f) {
        for (int32_t corner : animation.faces[f])
            if (corner < 0 || static_cast<std::size_t>(corner) >= points)
                return Fail(error, "face " + std::to_string(f) + " names point " + std::to_string(corner) +
                                       " of " + std::to_string(points));
        corners += animation.faces[f].size();
    }
    if (corners > INT32_MAX || animation.faces.size() > INT32_MAX)
        return Fail(error, "too many faces for one page");
    return true;
}

// Little-endian 32-bit values, as the page reads them.
template <typename Value>
std::string LittleEndianBytes(const Value* values, std::size_t count) {
    return PackedBytes(values, count, ByteOrder::Little);
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A JSON string that is also safe inside a script element: no "<" can end it early.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || c == '<' || c == '>' || c == '&') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

template <typename Number>
std::string JsonList(const std::vector<Number>& numbers) {
    std::string out = "[";
    char buffer[32];
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) out += ',';
        out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, numbers[i]).ptr);
    }
    return out + "]";
}

// three.js as the page unpacks it: one element a module, named by the specifier it is imported as.
std::string Modules() {
    const std::pair<std::string_view, std::string_view> modules[] = {
        {"three/core", three_js::CoreGzip},
        {"three", three_js::ModuleGzip},
        {"three/addons/controls/OrbitControls.js", three_js::OrbitControlsGzip},
    };
    std::string elements;
    for (const auto& [specifier, packed] : modules) {
        elements += "<script type=\"application/octet-stream\" class=\"ept-module\" data-specifier=\"" +
                    std::string(specifier) + "\">";
        AppendBase64(elements, packed.data(), packed.size());
        elements += "</script>\n";
    }
    return elements;
}

std::string DataBlock(std::string_view attribute, std::string_view bytes) {
    std::string block = "<script type=\"application/octet-stream\" " + std::string(attribute) + ">";
    AppendBase64(block, bytes.data(), bytes.size());
    return block + "</script>\n";
}

// The animation's data, one script element a piece; frames one by one, so that no more than one
// frame's encoding is held at a time.
bool WriteData(ReplacingWriter& page, const ViewAnimation& animation) {
    char rate[32];
    const std::string info =
        "{\"title\":" + JsonString(animation.title) + ",\"frameRate\":" +
        std::string(rate, std::to_chars(rate, rate + sizeof rate, animation.frameRate).ptr) +
        ",\"pointCount\":" + std::to_string(animation.framePoints[0].size()) +
        ",\"frameNumbers\":" + JsonList(animation.frameNumbers) +
        ",\"frameSeconds\":" + JsonList(animation.frameSeconds) +
        ",\"three\":" + JsonString(three_js::Version) + "}";
    if (!Write(page, "<script type=\"application/json\" id=\"ept-info\">" + info + "</script>\n"))
        return false;

    std::vector<int32_t> sizes, corners;
    sizes.reserve(animation.faces.size());
    for (const std::vector<int32_t>& face : animation.faces) {
        sizes.push_back(static_cast<int32_t>(face.size()));
        corners.insert(corners.end(), face.begin(), face.end());
    }
    if (!Write(page, DataBlock("id=\"ept-face-sizes\"", LittleEndianBytes(sizes.data(), sizes.size()))) ||
        !Write(page, DataBlock("id=\"ept-corners\"", LittleEndianBytes(corners.data(), corners.size()))))
        return false;
    for (const std::vector<EptPoint>& points : animation.framePoints) {
        const auto* values = reinterpret_cast<const float*>(points.data());
        if (!Write(page, DataBlock("class=\"ept-frame\"", LittleEndianBytes(values, points.size() * 3))))
            return false;
    }
    return true;
}

}  // namespace

bool WriteViewPage(const std::string& target, const ViewAnimation& animation, std::string& error) {
    if (!Check(animation, error)) return false;
    ReplacingWriter page;
    if (!page.Open(target)) return PageFailed(page, error);

    // The template's places: @EPT_<NAME>@.
    std::string_view rest = ViewPageTemplate;
    for (;;) {
        const std::size_t at = rest.find("@EPT_");
        if (!Write(page, rest.substr(0, at))) break;
        if (at == std::string_view::npos) return page.CommitNow() || PageFailed(page, error);
        const std::size_t end = rest.find('@', at + 1);
        const std::string_view place = rest.substr(at, end == std::string_view::npos ? end : end + 1 - at);
        rest.remove_prefix(at + place.size());
        bool written;
        if (place == "@EPT_TITLE@")
            written = Write(page, EscapeHtml(animation.title));
        else if (place == "@EPT_MODULES@")
            written = Write(page, Modules());
        else if (place == "@EPT_DATA@")
            written = WriteData(page, animation);
        else
            written = Write(page, place);
        if (!written) break;
    }
    page.Abandon();
    return PageFailed(page, error);
}

}  // namespace app
