/*
 * Turns an OBJ file into a scene document. LoadObjDocument reads the whole text, has LooksLikeObj
 * turn away foreign files, then lets tinyobj call the Builder's callbacks in file order. The
 * Builder carries the state between those calls: the current object, the points read so far and
 * where the current object's points begin. A failure after the document was created frees it
 * again, so callers get a finished document or null.
 */
#include "hostapp/obj_document.h"

#include <tiny_obj_loader.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "hostapp/file_contents.h"
#include "hostapp/scene.h"

namespace hostapp {
namespace {

// Every statement keyword of the OBJ format, geometry and free-form alike; the reader uses few.
constexpr std::string_view ObjStatements[] = {
    "v",        "vt",       "vn",     "vp",         "f",         "l",      "p",     "o",    "g",    "s",
    "mg",       "mtllib",   "usemtl", "usemap",     "maplib",    "cstype", "deg",   "bmat", "step", "curv",
    "curv2",    "surf",     "parm",   "trim",       "hole",      "scrv",   "sp",    "end",  "con",  "bevel",
    "c_interp", "d_interp", "lod",    "shadow_obj", "trace_obj", "ctech",  "stech", "call", "csh"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(std::string_view text) {
    // The backward search's base() lies just past the last non-blank character. For a text of
    // blanks alone it is the beginning while first is the end, so the comparison below yields an
    // empty name.
    auto first = std::find_if_not(text.begin(), text.end(), [](char c) { return IsBlank(c); });
    auto last = std::find_if_not(text.rbegin(), text.rend(), [](char c) { return IsBlank(c); }).base();
    return first < last ? std::string(first, last) : std::string();
}

// The file's name without its folder and without the text from its last ".".
std::string NameWithoutSuffix(const std::string& file) {
    std::string name = std::filesystem::path(file).filename().string();
    // Only the last dot counts: "a.b.obj" gives "a.b".
    std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Builds the document as the reader reports the file's statements, in file order.
struct Builder {
    EptDocument* document;
    std::string fileObjectName;
    EptObject* current = nullptr;
    int64_t pointsSoFar = 0;   // of the whole file
    int64_t currentFirst = 0;  // the document-wide index of the current object's first point
    bool broken = false;

    // Points read from now on belong to this object. If 8 points came before, currentFirst is 8
    // and document-wide index 10 is this object's point 2.
    void StartObject(std::string name) {
        current = scene::AddObject(document, nullptr, EPT_OBJECT_MESH, std::move(name));
        currentFirst = pointsSoFar;
    }

    static void OnVertex(void* data, tinyobj::real_t x, tinyobj::real_t y, tinyobj::real_t z,
                         tinyobj::real_t) {
        auto& self = *static_cast<Builder*>(data);
        if (!self.current) self.StartObject(self.fileObjectName);
        scene::Points(self.current).push_back({x, y, z});
        // Counted after StartObject has run, so the object's first index is that of this very
        // point.
        ++self.pointsSoFar;
    }

    static void OnObject(void* data, const char* name) {
        static_cast<Builder*>(data)->StartObject(Trimmed(name));
    }

    static void OnFace(void* data, tinyobj::index_t* indices, int count) {
        auto& self = *static_cast<Builder*>(data);
        scene::Face face;
        for (int i = 0; i < count; ++i) {
            // OBJ counts from 1, and backwards from the latest point with negative numbers; 0 is none.
            int64_t given = indices[i].vertex_index;
            // With 8 points so far, 3 gives index 2, -1 gives 7, and -9 gives -1, which is
            // refused. Only points already read count, so a face ahead of its points is refused
            // too.
            int64_t index = given > 0 ? given - 1 : self.pointsSoFar + given;
            if (given == 0 || index < 0 || index >= self.pointsSoFar) {
                // The callback has no way to answer failure, so the flag stays set and
                // LoadObjDocument refuses the whole file after reading.
                self.broken = true;
                return;
            }
            face.corners.push_back(static_cast<int32_t>(index));
        }
        // One corner in an earlier object is enough to make the face not local; its corners then
        // all stay document-wide.
        face.local = std::all_of(face.corners.begin(), face.corners.end(),
                                 [&](int32_t corner) { return corner >= self.currentFirst; });
        if (face.local)
            for (int32_t& corner : face.corners) corner -= static_cast<int32_t>(self.currentFirst);
        // A valid corner means a point exists, so an object does too.
        scene::Faces(self.current).push_back(std::move(face));
    }
};

}  // namespace

// Judges each line by its first word alone, not by its numbers. An empty text passes.
bool LooksLikeObj(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t lineEnd = text.find_first_of("\r\n", position);
        if (lineEnd == std::string_view::npos) lineEnd = text.size();
        std::string_view line = text.substr(position, lineEnd - position);
        // In a "\r\n" pair this steps past the "\r" only; the "\n" then ends an empty line, which
        // is skipped.
        position = lineEnd + 1;

        std::size_t start = 0;
        while (start < line.size() && IsBlank(line[start])) ++start;
        if (start == line.size() || line[start] == '#') continue;
        std::size_t end = start;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        std::string_view keyword = line.substr(start, end - start);
        if (std::find(std::begin(ObjStatements), std::end(ObjStatements), keyword) == std::end(ObjStatements))
            return false;
    }
    return true;
}

EptDocument* LoadObjDocument(const std::string& file) {
    std::string contents;
    if (!ReadWholeFile(file, contents) || !LooksLikeObj(contents)) return nullptr;

    EptDocument* document = scene::CreateDocument(file);
    try {
        Builder builder{document, NameWithoutSuffix(file)};
        tinyobj::callback_t callbacks;
        callbacks.vertex_cb = Builder::OnVertex;
        callbacks.object_cb = Builder::OnObject;
        callbacks.index_cb = Builder::OnFace;
        std::istringstream stream(std::move(contents));
        // A bad face does not stop the reader, so its success alone is not enough.
        if (!tinyobj::LoadObjWithCallback(stream, callbacks, &builder) || builder.broken) {
            scene::FreeDocument(document);
            return nullptr;
        }
    } catch (...) {
        // Without this an exception, such as one from running out of memory, would leave a
        // half-built document in the scene.
        scene::FreeDocument(document);
        return nullptr;
    }
    // A file of comments alone makes no object, and front() may not be called on an empty list.
    scene::SetActiveObject(document, document->objects.empty() ? nullptr : document->objects.front().get());
    return document;
}

}  // namespace hostapp
