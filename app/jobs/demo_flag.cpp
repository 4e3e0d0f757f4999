/*
 * Computes a waving flag as a grid of points for each frame, with one set of quads over it, and
 * writes the frames as OBJ files. FlagPoints and FlagFaces share one numbering, row by row, so
 * changing the order in one requires the same change in the other. WriteFlagFrames sets the faces
 * once and replaces only the points, so corners keep their meaning through the animation.
 */
#include "app/jobs/demo_flag.h"

#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/formats/obj_frames.h"
#include "app/scene/obj_document.h"
#include "app/scene/owned_document.h"

namespace app::demo {

std::vector<EptPoint> FlagPoints(const FlagSize& size, std::size_t frame) {
    constexpr double Width = 3.0, Height = 2.0;
    // Frame 48 of 48 would equal frame 0, so the loop repeats no frame. The motion uses only whole
    // multiples of the phase, which closes it.
    const double phase = 2 * std::numbers::pi * static_cast<double>(frame) / static_cast<double>(size.frames);
    std::vector<EptPoint> points;
    points.reserve(static_cast<std::size_t>(size.columns) * size.rows);
    for (int row = 0; row < size.rows; ++row) {
        // Runs from 0 to 1 inclusive, so at least two rows are needed, and likewise two columns
        // below.
        const double v = static_cast<double>(row) / (size.rows - 1);
        for (int column = 0; column < size.columns; ++column) {
            const double u = static_cast<double>(column) / (size.columns - 1);
            // Fixed at the pole, the wave grows towards the free edge, which also droops a little.
            const double wave = u * (0.35 * std::sin(2.4 * std::numbers::pi * u - phase + 0.8 * v) +
                                     0.08 * std::sin(5.0 * std::numbers::pi * v - 2 * phase));
            // Between 0 and 0.15 at the free edge, as 1 + cos runs from 0 to 2.
            const double droop = 0.15 * u * u * (1 + std::cos(phase)) * 0.5;
            points.push_back({static_cast<float>(u * Width), static_cast<float>(v * Height - droop),
                              static_cast<float>(wave)});
        }
    }
    return points;
}

std::vector<std::vector<int32_t>> FlagFaces(const FlagSize& size) {
    std::vector<std::vector<int32_t>> faces;
    for (int row = 0; row + 1 < size.rows; ++row)
        for (int column = 0; column + 1 < size.columns; ++column) {
            // With 50 columns, row 1 and column 2 give corner 52 and the quad 52, 53, 103, 102.
            const int32_t corner = row * size.columns + column;
            faces.push_back({corner, corner + 1, corner + 1 + size.columns, corner + size.columns});
        }
    return faces;
}

bool WriteFlagFrames(const FlagSize& size, const std::string& folder, Problems& problems) {
    const scene::OwnedDocument document(scene::CreateDocument());
    EptObject* flag = scene::AddObject(document.get(), nullptr, EPT_OBJECT_MESH, "flag");
    for (std::vector<int32_t>& corners : FlagFaces(size))
        scene::Faces(flag).push_back({std::move(corners), true, {}});
    bool written = true;
    for (std::size_t frame = 0; frame < size.frames && written; ++frame) {
        scene::Points(flag) = FlagPoints(size, frame);
        std::string error;
        written = WriteObjFile(
            flag, (std::filesystem::path(folder) / ObjFrameFileName("flag", frame)).string(), error);
        if (!written) problems.Add(Problem(ProblemKind::FileNotWritten, Weight::Failure).Because(error));
    }
    return written;
}

}  // namespace app::demo
