// A job of the host run from Python: the host locked and the GIL released while it runs, its
// progress followed, and its problems raised or warned of once it is done.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include "app/jobs/session.h"
#include "app/problems/problem.h"
#include "errors.h"
#include "session.h"

namespace ept_python {

// Runs job(problems) and answers what it answers; ept.Error (ept.RequestError for a bad request)
// when its problems say it was not done whole, or when the module ran out of memory meanwhile, else
// one ept.Warning for each warning and each line the module and the host said.
template <typename Job>
auto RunJob(const pybind11::object& callback, Job&& job) {
    Progress progress(callback);
    app::Problems problems;
    std::vector<std::string> said;
    auto answer = Locked([&] {
        Session::RequireLive("the job");
        const MessageMark mark = MarkMessages();
        FollowedProgress followed(progress);
        auto made = job(problems);
        app::jobs::CheckModuleMemory(mark.messages, problems);
        said = Lines(MessagesSince(mark));
        return made;
    });
    progress.RaiseIfFailed();
    RaiseOrWarn(problems, said);
    return answer;
}

}  // namespace ept_python
