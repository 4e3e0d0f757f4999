// Everything the module still holds of the host's, over every area that hands it something to give
// back: the one check that the command line makes when the module ends and the tests make after
// every scenario, so that both catch the same leaks.
#pragma once

#include <string>

namespace app {

// One line per kind of thing still held: memory blocks by tag, then each kind of handle.
// Empty when the module holds nothing.
std::string ModuleLeftovers();

}  // namespace app
