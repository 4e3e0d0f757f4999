// three.js as the build embedded it (the npm package pinned in web/package.json), for the pages of
// `ept view`. Each text is one ES module; kModule imports kCore under the bare name "three/core" and
// kOrbitControls imports kModule as "three".
#pragma once

#include <string_view>

namespace hostapp::three_js {

extern const std::string_view kVersion;        // of the npm package, "0.187.0"
extern const std::string_view kCore;           // build/three.core.js
extern const std::string_view kModule;         // build/three.module.js
extern const std::string_view kOrbitControls;  // examples/jsm/controls/OrbitControls.js

}  // namespace hostapp::three_js
