// How a job ended, for the command line to word where needed and to turn into an exit code.
#pragma once

namespace app::jobs {

enum class Outcome {
    Done,        // the whole job
    DoneInPart,  // some of it; what was not done has been told
    Failed,      // none of it; why has been told, or is the job's own answer to word
    BadRequest,  // the request itself cannot be done; nothing was tried
};

// Done when whole, else Failed.
constexpr Outcome DoneIf(bool whole) { return whole ? Outcome::Done : Outcome::Failed; }

}  // namespace app::jobs
