// SIGINT, SIGTERM and SIGHUP end the process as they would, but first undo what its writes have
// under way: a temporary not yet renamed over its target, a scene's lock file, the renames of a
// renumbering that did not finish. Nothing of a run that was interrupted is left half done.
//
// The interrupts are handled in the thread that does the host's work: every thread the host starts
// for itself calls BeginHostThread first, so that it never takes them. The list of what to undo is
// changed only under an InterruptSafe, which the handler waits for wherever it runs, so it never
// meets a file made and not yet on the list, or a rename done and not yet noted.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// The first thing every thread the host starts does (read-ahead, page packing, any other): blocks
// the interrupts in it, so they reach the thread that started the work.
void BeginHostThread();

// While one lives, the calling thread takes no interrupt and the handler, in any other thread,
// waits: what is done in its scope (a file made, a rename) and the list's record of it happen as
// one. Keep its scope to a few system calls. It nests.
class InterruptSafe {
public:
    InterruptSafe();
    ~InterruptSafe();
    InterruptSafe(const InterruptSafe&) = delete;
    InterruptSafe& operator=(const InterruptSafe&) = delete;
};

// An entry of the list, to take off it once what it undoes is settled.
using UndoId = std::uint64_t;

// The handler removes path (a temporary, a lock file). 0 when memory is short: then nothing is
// undone for it. Installs the handlers on first use, for each interrupt whose disposition is the
// default one (an interrupt the caller ignores or handles itself, as Python does SIGINT, stays so).
UndoId RemoveOnInterrupt(const std::string& path);
// The handler renames `to` back to `from` (a rename done by a renumbering), later ones first.
UndoId RenameBackOnInterrupt(const std::string& from, const std::string& to);
// Takes an entry off the list; 0 is ignored.
void ForgetOnInterrupt(UndoId id);

}  // namespace app
