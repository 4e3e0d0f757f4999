// Debian's tinyobjloader library is built without sanitizers or coverage. The fuzz programs and the
// sanitized replays compile its implementation from the same header instead, so the fuzzer is guided
// through the OBJ parser and sees its faults (an integer overflow in there is a finding like one in
// our own code).
#define TINYOBJLOADER_IMPLEMENTATION
#include <tiny_obj_loader.h>
