// `ept convert --all-objects`: what a person does in a host for OBJ frames holding several objects.
// Open each OBJ file, make each mesh object active in turn and run the export command on it, the
// chooser answered by TARGET/<object>/<object>_<number>.ept, so that each object gets a folder the
// track filler plays in the order of the frames. The numbers are padded to the width of the
// longest, so that the files of one folder read alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/jobs/obj_source_folder.h"
#include "app/problems/problem.h"

namespace app::jobs {

// The frame an OBJ file's name numbers: the digits that end its name without the suffix, after a
// "_" or not (Blender names its frames walk1.obj ... walk250.obj), and the name before them without
// that "_". None for a name that does not end in digits, or whose digits follow a sign.
struct FrameNumber {
    std::string name;    // "walk"
    std::string digits;  // "0012", as written
};
std::optional<FrameNumber> FrameNumberOf(std::string_view objFileName);
// The name an object of the OBJ frame objFileName (a file name or a path) gives its folder and its
// files. An object the frame does not name (no `o`) is named after its file, a name of that frame
// alone; it is one object in every frame of the folder, so it takes the frames' common name
// (walk_0001.obj, walk_0002.obj: walk), never one folder a frame.
std::string FrameObjectName(std::string_view objectName, std::string_view objFileName);

// Its digits alone.
std::optional<std::string> FrameNumberText(std::string_view objFileName);

// Exports every mesh object of every OBJ file of source as a point file in a folder of the
// object's name under target (made when missing), with a progress line on a terminal. Every file
// or object that gave none (and why) is summed up in one failure. With jobs above 1 the next files
// are read ahead (ReadAheadForJobs); what is written and told is the same.
Converted ConvertAllObjects(const std::string& source, const std::string& target, Problems& problems,
                            std::size_t jobs = 1);

}  // namespace app::jobs
