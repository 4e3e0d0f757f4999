// three.js as the build embedded it (the npm package pinned in web/package.json), for the pages of
// `ept view`: each ES module gzip-compressed. ModuleGzip's module imports CoreGzip's under the bare
// name "three/core", and OrbitControlsGzip's imports ModuleGzip's as "three".
#pragma once

#include <string_view>

namespace app::three_js {

extern const std::string_view Version;            // of the npm package, "0.187.0"
extern const std::string_view CoreGzip;           // build/three.core.js
extern const std::string_view ModuleGzip;         // build/three.module.js
extern const std::string_view OrbitControlsGzip;  // examples/jsm/controls/OrbitControls.js

}  // namespace app::three_js
