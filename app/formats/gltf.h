// A played scene as one glTF 2.0 binary (.glb), the format web viewers, game engines and AR take:
// every mesh object a node, each animated one with a morph target per played frame after the first
// (its points' differences from the first frame, which is the mesh's own positions) and an animation
// whose weights channel is one-hot at every frame's time with linear interpolation, so that a viewer
// shows frame k at its time and, between two times, the linear blend of their frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "app/formats/frame_writer.h"

namespace app::gltf {

// The most morph targets a mesh gets: WebGL 2 promises 256 layers of an array texture, where a
// browser's viewer keeps a mesh's targets, so a file of more may not show in every browser.
inline constexpr std::size_t MostMorphTargets = 255;
// A GLB file counts its length in 32 bits.
inline constexpr uint64_t MostFileBytes = 0xFFFFFFFFu;

// `ept play`'s writer: DIR/<scene name>.glb, written whole at Finish. Start refuses, before anything
// is written, frames that need more targets or bytes than above (naming the step and the frames that
// would fit) and frames whose times in float32 seconds are before 0 or not increasing; a frame with a
// coordinate that is not a finite number fails the play, as glTF holds none.
std::unique_ptr<FrameWriter> PlayWriter(const CacheFormat& format);

}  // namespace app::gltf
