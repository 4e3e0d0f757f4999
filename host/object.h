// Scene objects: their kind, their place in the hierarchy, and their points.
#pragma once

#include <cstdint>

#include "host/host_api.h"
#include "host/text.h"

namespace host {

inline constexpr int32_t MeshObjectType = EPT_OBJECT_MESH;    // carries a point array
inline constexpr int32_t GroupObjectType = EPT_OBJECT_GROUP;  // groups other objects
inline constexpr int32_t PointDataType = EPT_POINT_DATA;      // an object's point data

int32_t GetObjectType(EptObject* object);  // 0 for null
bool IsObjectOfType(EptObject* object, int32_t type);
Text GetObjectName(EptObject* object);  // empty for null

EptObject* GetFirstChild(EptObject* object);   // null when none
EptObject* GetNextSibling(EptObject* object);  // null when none

// The object's points, writable in place, valid until the object changes; null when it has none.
int32_t GetPointCount(EptObject* object);
EptPoint* GetPointArray(EptObject* object);

}  // namespace host
