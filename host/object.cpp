/*
 * Reads scene objects through the host's function table. A hierarchy walk takes GetFirstChild and
 * then repeats GetNextSibling until null.
 */
#include "host/object.h"

namespace host {

int32_t GetObjectType(EptObject* object) { return Interface().GetObjectType(object); }

bool IsObjectOfType(EptObject* object, int32_t type) { return Interface().IsObjectOfType(object, type) != 0; }

Text GetObjectName(EptObject* object) {
    // The text must exist first, because the host writes into its handle instead of returning one.
    Text name;
    Interface().GetObjectName(object, name.Handle());
    return name;
}

EptObject* GetFirstChild(EptObject* object) { return Interface().GetFirstChild(object); }

EptObject* GetNextSibling(EptObject* object) { return Interface().GetNextSibling(object); }

int32_t GetPointCount(EptObject* object) { return Interface().GetPointCount(object, PointDataType); }

// Uses the same data type as GetPointCount, so that count bounds this array.
EptPoint* GetPointArray(EptObject* object) { return Interface().GetPointArray(object, PointDataType, 0); }

}  // namespace host
