// The scene most runs of ept start from: the square "Sq" of four points in sq.obj, and the folder
// cache of three point files, sq_0000.ept to sq_0002.ept, that lift it to z = 0, 1 and 2.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/ept_program.h"

namespace ept_test {

// The OBJ text of the square, one face, its object named name.
std::string SquareObj(const std::string& name = "Sq");

// A point file of the square lifted to z: count, then `written` points (count's when -1), the
// square's corners in turn.
std::string SquarePointFile(float z, int32_t count = 4, int32_t written = -1);

class SquareCacheTest : public EptTest {
protected:
    void SetUp() override;

    // ept fill of sq.obj from the cache, expected to succeed; answers the path of sq.eptscene.
    std::string Fill();

    std::string obj;    // sq.obj
    std::string cache;  // the folder of the point files
};

}  // namespace ept_test
