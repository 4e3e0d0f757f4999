// Played-back frames as OBJ files, one file per object and frame, that any modelling package opens.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/host_api.h"

namespace hostapp {

// An object's name made fit for a file name as point-file names are: every "/", ":" and "\" becomes
// "_". An empty name gives "unnamed".
std::string SafeObjectFileName(std::string_view objectName);

// "OBJECT_0000.obj" for frame 0: numbered from 0000, with more digits past 9999.
std::string ObjFrameFileName(std::string_view objectName, std::size_t frame);

// Writes the object's current points and its faces as one OBJ file: an "o" statement with its name,
// a "v" per point in the shortest form that reads back to the same float ("nan", "inf" and "-inf"
// for those that are no number), an "f" per face. Faces that reach into other objects' points are
// left out, as the file holds this object alone. The file is replaced whole or not at all. False,
// with "<file>: <reason>" in error, when it cannot be written.
bool WriteObjFile(EptObject* object, const std::string& file, std::string& error);

}  // namespace hostapp
