/*
 * Writes a page front to back: the template up to its data place, the face blocks, one element a
 * frame, a JSON block of frame numbers and times, then the rest of the template. ViewPageWriter
 * must be called in that order, Open, AddFrame for each frame, Finish, and rest_ remembers where
 * the template was left. Small pieces go through Put, while frames go through the pipeline and
 * come back to TakeFrame's function. The first failure is kept in error_ and abandons the output,
 * and only Finish commits it. WriteViewPage checks a whole animation first and then drives the
 * writer.
 */
#include "app/view/view_page.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/files/open_file.h"
#include "app/files/replacing_writer.h"
#include "app/formats/base64.h"
#include "app/formats/byte_order.h"
#include "app/view/frame_pipeline.h"
#include "app/view/three_js.h"

namespace app {
namespace {

// It also rules out padding, and LeastFrameBytes reckons with the same 12 bytes a point.
static_assert(sizeof(EptPoint) == 3 * sizeof(float), "a frame is sent as one float32 array");

// The page is written through a ReplacingWriter, whose failures the page writer words as its own.
bool Write(ReplacingWriter& page, std::string_view bytes) { return page.Write(bytes.data(), bytes.size()); }

// Serves Check; inside ViewPageWriter the member of the same name hides it.
bool Fail(std::string& error, std::string reason) {
    error = std::move(reason);
    return false;
}

// Looks at the whole animation before a file is opened. Later steps index the three lists together
// and read framePoints[0], so equal lengths and at least one frame are settled first.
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
    // Keeps the count of coordinates, three a point, within an int32.
    if (points > INT32_MAX / 3) return Fail(error, "too many points for one page");
    for (std::size_t i = 0; i < frames; ++i) {
        const std::string frame = "frame " + std::to_string(animation.frameNumbers[i]);
        if (animation.framePoints[i].size() != points)
            return Fail(error, frame + " has " + std::to_string(animation.framePoints[i].size()) +
                                   " points, the first frame " + std::to_string(points));
        if (!std::isfinite(animation.frameSeconds[i])) return Fail(error, frame + " has no finite time");
        // Numbers must rise strictly, while times may repeat: numbers 1, 2, 2 are refused, times
        // 0, 0, 1 are not.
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

// Works byte by byte, which leaves UTF-8 intact, as the bytes of its longer sequences never equal
// these ASCII characters.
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
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a control
        // character below 0x20; unsigned, it is copied as it is.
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
        // std::to_chars gives the shortest digits that read back as the same number, whatever the
        // locale. JSON has no infinity or NaN, so times must have been checked as finite before
        // they come here.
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

// Base64 has no "<", so the bytes cannot end the element early. The attribute is written unescaped
// and must be ready markup.
std::string DataBlock(std::string_view attribute, std::string_view bytes) {
    std::string block = "<script type=\"application/octet-stream\" " + std::string(attribute) + ">";
    AppendBase64(block, bytes.data(), bytes.size());
    return block + "</script>\n";
}

// Shared by FrameElement and LeastFrameBytes, so the least size follows any change to the markup.
constexpr std::string_view FrameStart = "<script type=\"application/octet-stream\" class=\"ept-frame\">";
constexpr std::string_view FrameEnd = "</script>\n";

// A frame's element, made in the text it replaces so that its room is used again.
void FrameElement(const std::string& packed, std::string& element) {
    // Runs on packing threads too, so it may touch nothing but its arguments.
    element = FrameStart;
    AppendBase64(element, packed.data(), packed.size());
    element += FrameEnd;
}

// Each started group of 3 bytes takes 4 characters, padding included: 20 bytes take 28.
uint64_t Base64Length(uint64_t bytes) { return (bytes + 2) / 3 * 4; }

std::string Info(const std::string& title, double frameRate, std::size_t pointCount,
                 const std::vector<int32_t>& frameNumbers, const std::vector<double>& frameSeconds) {
    char rate[32];
    return "{\"title\":" + JsonString(title) +
           ",\"frameRate\":" + std::string(rate, std::to_chars(rate, rate + sizeof rate, frameRate).ptr) +
           ",\"pointCount\":" + std::to_string(pointCount) + ",\"frameNumbers\":" + JsonList(frameNumbers) +
           ",\"frameSeconds\":" + JsonList(frameSeconds) + ",\"three\":" + JsonString(three_js::Version) +
           "}";
}

}  // namespace

uint64_t LeastFrameBytes(std::size_t pointCount) {
    // A packed frame is a gzip stream (18 bytes round its deflate stream, which is 2 at the least)
    // of 12 bytes a point, which deflate shrinks 1032 times at the most; the frame's number and time
    // in the page's list take 2 bytes each at the least.
    const uint64_t packed = 20 + 12 * static_cast<uint64_t>(pointCount) / 1032;
    // For 1000 points the packed size is 20 + 12000 / 1032 = 31 bytes, which is 44 characters of
    // base64.
    return FrameStart.size() + Base64Length(packed) + FrameEnd.size() + 4;
}

uint64_t LeastPageBytes(std::size_t frames, std::size_t pointCount,
                        const std::vector<std::vector<int32_t>>& faces) {
    uint64_t corners = 0;
    for (const std::vector<int32_t>& face : faces) corners += face.size();
    uint64_t modules = 0;
    for (const std::string_view packed :
         {three_js::CoreGzip, three_js::ModuleGzip, three_js::OrbitControlsGzip})
        modules += Base64Length(packed.size());
    // Sizes and corners are counted as one run of int32 values though they are written as two
    // blocks. Joined they never come out longer: two blocks of 4 bytes take 8 characters each, one
    // of 8 bytes takes 12. The markup round modules and face blocks is left out, which keeps this
    // on the low side.
    return ViewPageTemplate.size() + modules + Base64Length(4 * (faces.size() + corners)) +
           static_cast<uint64_t>(frames) * LeastFrameBytes(pointCount);
}

struct ViewPageWriter::Output {
    explicit Output(std::size_t packingThreads) : frames(packingThreads, FrameElement) {}
    ReplacingWriter page;
    FramePipeline frames;
};

ViewPageWriter::ViewPageWriter(std::size_t packingThreads) : out_(new Output(packingThreads)) {}

ViewPageWriter::~ViewPageWriter() {
    // Still open means neither Finish nor a failure has settled the file. Deleting the output then
    // joins the packing threads.
    if (open_) out_->page.Abandon();
    delete out_;
}

bool ViewPageWriter::Put(std::string_view bytes) {
    // Counted before the write is known to succeed; callers turn a false into WriteFailed, which
    // gives up the page anyway.
    bytesWritten_ += bytes.size();
    return Write(out_->page, bytes);
}

bool ViewPageWriter::Fail(std::string reason) {
    // Later reasons often only follow from the first, so the first one stays. Clearing open_ below
    // keeps the file from being abandoned a second time by a later call or the destructor.
    if (!failed_) error_ = std::move(reason);
    failed_ = true;
    if (open_) out_->page.Abandon();
    open_ = false;
    return false;
}

bool ViewPageWriter::WriteFailed() {
    // The reason is worded before Fail runs, so the error number is read ahead of Abandon.
    return Fail(std::string("cannot write the page: ") + SystemReason(out_->page.ErrorNumber()));
}

// Writes the template and the places before `place` ("" for all of it), leaving rest_ after it.
bool ViewPageWriter::WriteTemplateUpTo(std::string_view stop) {
    for (;;) {
        const std::size_t at = rest_.find("@EPT_");
        // With no place left, `at` is npos and substr gives all that remains.
        if (!Put(rest_.substr(0, at))) return WriteFailed();
        if (at == std::string_view::npos) {
            rest_ = {};
            return true;
        }
        const std::size_t end = rest_.find('@', at + 1);
        // In "a@EPT_DATA@b" the place starts at 1 and closes at 10, so 10 + 1 - 1 = 10 characters
        // are cut and "b" remains. Without a closing "@" the place runs to the end of the
        // template.
        const std::string_view place = rest_.substr(at, end == std::string_view::npos ? end : end + 1 - at);
        rest_.remove_prefix(at + place.size());
        // The place stopped at is consumed but not written, since the caller puts its own content
        // there. An empty `stop` never matches, as a place has at least its "@EPT_".
        if (place == stop) return true;
        bool written;
        if (place == "@EPT_TITLE@")
            written = Put(EscapeHtml(title_));
        else if (place == "@EPT_MODULES@")
            written = Put(Modules());
        else
            written = Put(place);
        if (!written) return WriteFailed();
    }
}

bool ViewPageWriter::Open(const std::string& target, const std::string& title, double frameRate,
                          const std::vector<std::vector<int32_t>>& faces, std::size_t pointCount) {
    // The checks come before the file is opened, so refused values leave no output to undo.
    if (failed_) return false;
    if (!std::isfinite(frameRate) || frameRate <= 0) return Fail("the frame rate is not a positive number");
    if (pointCount > INT32_MAX / 3) return Fail("too many points for one page");
    std::vector<int32_t> sizes, corners;
    sizes.reserve(faces.size());
    for (std::size_t f = 0; f < faces.size(); ++f) {
        for (int32_t corner : faces[f])
            if (corner < 0 || static_cast<std::size_t>(corner) >= pointCount)
                return Fail("face " + std::to_string(f) + " names point " + std::to_string(corner) + " of " +
                            std::to_string(pointCount));
        // The page needs both arrays to part the faces again: faces (0, 1, 2) and (2, 3, 0, 4)
        // give sizes 3, 4 and corners 0, 1, 2, 2, 3, 0, 4.
        sizes.push_back(static_cast<int32_t>(faces[f].size()));
        // Tested before the corners are appended, so the joined list never passes what an int32
        // can count.
        if (corners.size() + faces[f].size() > INT32_MAX || faces.size() > INT32_MAX)
            return Fail("too many faces for one page");
        corners.insert(corners.end(), faces[f].begin(), faces[f].end());
    }
    // Kept before the template is written, which already needs title_; Finish uses all three for
    // the JSON block.
    title_ = title;
    frameRate_ = frameRate;
    pointCount_ = pointCount;
    if (!out_->page.Open(target)) return WriteFailed();
    // Set only once the file is open, so a failure before this abandons nothing.
    open_ = true;
    rest_ = ViewPageTemplate;
    // The failure is already recorded there, so only false is passed on.
    if (!WriteTemplateUpTo("@EPT_DATA@")) return false;
    if (!Put(DataBlock("id=\"ept-face-sizes\"", LittleEndianBytes(sizes.data(), sizes.size()))) ||
        !Put(DataBlock("id=\"ept-corners\"", LittleEndianBytes(corners.data(), corners.size()))))
        return WriteFailed();
    return true;
}

bool ViewPageWriter::AddFrame(int32_t number, double seconds, const std::vector<EptPoint>& points) {
    if (failed_) return false;
    if (!open_) return Fail("no page open for the frames");
    const std::string frame = "frame " + std::to_string(number);
    if (points.size() != pointCount_)
        return Fail(frame + " has " + std::to_string(points.size()) + " points, the first frame " +
                    std::to_string(pointCount_));
    if (!std::isfinite(seconds)) return Fail(frame + " has no finite time");
    if (!frameNumbers_.empty() && number <= frameNumbers_.back())
        return Fail(frame + " comes after frame " + std::to_string(frameNumbers_.back()));
    if (!frameSeconds_.empty() && seconds < frameSeconds_.back())
        return Fail(frame + " is timed before the frame ahead of it");
    // Recorded before the frame is queued, because FramesFailed looks up the number by the frame's
    // place in this list, which is the pipeline's own count.
    frameNumbers_.push_back(number);
    frameSeconds_.push_back(seconds);
    // A false here may concern an earlier frame, since Add first takes those already packed.
    return out_->frames.Add(points.data(), points.size(), TakeFrame()) || FramesFailed();
}

// Packed frames go straight to the file: they are large, and the writer's buffer would only copy them.
FramePipeline::Take ViewPageWriter::TakeFrame() {
    // The pipeline calls this on the thread that called AddFrame or Finish, never on a packing
    // thread, so the counters need no lock.
    return [this](const std::string& element) {
        bytesWritten_ += element.size();
        ++framesWritten_;
        // A short write counts as a failure and stops the pipeline.
        return out_->page.WriteThrough(element.data(), element.size()) == element.size();
    };
}

bool ViewPageWriter::FramesFailed() {
    // A frame named by the pipeline means memory ran out; otherwise the file refused the bytes.
    // With frames numbered 10, 20, 30, a failed frame 1 is reported as frame 20.
    if (const std::optional<std::size_t> frame = out_->frames.FailedFrame())
        return Fail("not enough memory to pack frame " + std::to_string(frameNumbers_[*frame]));
    return WriteFailed();
}

bool ViewPageWriter::Finish() {
    if (failed_) return false;
    if (frameNumbers_.empty()) return Fail("no frames to show");
    // Takes the frames still in the pipeline, so that they land ahead of the JSON block and what
    // is left of the template.
    if (!out_->frames.Finish(TakeFrame())) return FramesFailed();
    const std::string info = Info(title_, frameRate_, pointCount_, frameNumbers_, frameSeconds_);
    if (!Put("<script type=\"application/json\" id=\"ept-info\">" + info + "</script>\n"))
        return WriteFailed();
    if (!WriteTemplateUpTo("")) return false;
    // Compared once the page is complete but before it is committed, so Fail can still abandon it.
    // A page of exactly mostBytes_ passes.
    if (bytesWritten_ > mostBytes_)
        return Fail("the page takes more than " + std::to_string(mostBytes_) + " bytes");
    // Cleared ahead of Commit, so that neither a failed commit nor the destructor calls Abandon
    // afterwards.
    open_ = false;
    return out_->page.Commit() || WriteFailed();
}

bool WriteViewPage(const std::string& target, const ViewAnimation& animation, std::string& error) {
    // Returns before a writer exists, so bad input starts no thread and opens no file.
    if (!Check(animation, error)) return false;
    ViewPageWriter page;
    bool written = page.Open(target, animation.title, animation.frameRate, animation.faces,
                             animation.framePoints[0].size());
    for (std::size_t i = 0; written && i < animation.framePoints.size(); ++i)
        written =
            page.AddFrame(animation.frameNumbers[i], animation.frameSeconds[i], animation.framePoints[i]);
    written = written && page.Finish();
    // Empty after success, so an old message in `error` is cleared.
    error = page.Error();
    return written;
}

}  // namespace app
