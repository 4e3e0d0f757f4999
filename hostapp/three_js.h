// three.js as the build embedded it (the npm package pinned in web/package.json), for the pages of
// `ept view`: each ES module gzip-compressed. kModule imports kCore under the bare name
// "three/core", and kOrbitControls imports kModule as "three".
#pragma once

#include <string_view>

namespace hostapp::three_js {

extern const std::string_view kVersion;            // of the npm package, "0.187.0"
extern const std::string_view kCoreGzip;           // build/three.core.js
extern const std::string_view kModuleGzip;         // build/three.module.js
extern const std::string_view kOrbitControlsGzip;  // examples/jsm/controls/OrbitControls.js

}  // namespace hostapp::three_js
