// Memory that work done ahead of its turn holds (documents read before they are asked for),
// counted by whoever keeps the process's accounts: the host's memory service counts it against its
// cap beside the module's blocks, and takes it back when the module needs it.
#pragma once

#include <cstddef>
#include <functional>

namespace app {

class AheadBudget {
public:
    // Takes bytes when they fit; false, taking nothing, when they do not. From any thread.
    virtual bool Take(std::size_t bytes) = 0;
    virtual void GiveBack(std::size_t bytes) = 0;
    // release gives up all that is held ahead, when the memory is needed elsewhere; null: nothing does.
    // Called from the thread that serves the module.
    virtual void WhenNeeded(std::function<void()> release) = 0;

protected:
    ~AheadBudget() = default;
};

}  // namespace app
