// The words of ept check's findings: the detail of each (what is wrong with a file, without its
// name) and the verdict on a folder, the same in its table, its JSON and a refused fill's lines.
#pragma once

#include <cstddef>
#include <string>

#include "app/problems/problem.h"
#include "app/words/front_end.h"

namespace app::words {

// Whether the kind is one of ept check's findings.
bool IsFinding(ProblemKind kind);

// What a finding says of its file or folder, in the front end's terms: "announces 4 points, holds 2:
// 28 bytes where its count of 4 needs 52: 6 coordinates read as 0".
std::string FindingDetail(const Problem& finding, FrontEnd frontEnd);

// The verdict on a folder: frames (files with a key) and point files, findings that change what
// plays and the notes that change nothing. "plays as expected: 48 frames from 48 point files".
std::string Verdict(std::size_t frames, std::size_t files, std::size_t changing, std::size_t notes);

}  // namespace app::words
