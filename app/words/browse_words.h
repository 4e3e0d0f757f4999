// The words of ept browse: how a person names the key or sequence browsed, its problems, and the
// lines of what changed.
#pragma once

#include <string>

#include "app/jobs/browse_job.h"
#include "app/problems/problem.h"
#include "app/words/front_end.h"

namespace app::words {

// "key 2 (frame 2) of "Walker"", "the sequence of the unnamed mesh".
std::string BrowseTargetName(const jobs::BrowseTarget& target);

std::string BrowseSentence(const Problem& problem, FrontEnd frontEnd);

// "<target>: a.ept -> b.ept" and "<scene>: saved", or "<target>: a.ept, unchanged"; empty when
// nothing was browsed.
std::string BrowsedLines(const jobs::Browsed& browsed, const std::string& scene);

}  // namespace app::words
