// Host entries are called by the module and must never let an exception cross back into it.
#pragma once

#include <utility>

namespace hostapp {

// Runs body and answers its result; answers onFailure instead when the host's own work throws
// (in practice: std::bad_alloc while the host grows its containers).
template <class Result, class Body>
Result Guarded(Result onFailure, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return onFailure;
    }
}

// The same for entries without an answer.
template <class Body>
void Guarded(Body&& body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

}  // namespace hostapp
