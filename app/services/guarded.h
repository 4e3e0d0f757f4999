// Host entries are called by the module and must never let an exception cross back into it.
#pragma once

#include <type_traits>
#include <utility>

namespace app {

// Runs body and answers its result.
// onFailure when the host's own work throws (in practice std::bad_alloc as its containers grow).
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

// A table entry made from a host function, used as `table.X = GuardedEntry<X>;`.
// Answers the entry's failure value (0 or null) when the host's own work throws.
template <auto Function>
struct Guard;

template <class Result, class... Args, Result (*Function)(Args...)>
struct Guard<Function> {
    static Result Call(Args... args) noexcept {
        try {
            return Function(args...);
        } catch (...) {
            if constexpr (!std::is_void_v<Result>) return Result{};
        }
    }
};

template <auto Function>
constexpr auto GuardedEntry = &Guard<Function>::Call;

}  // namespace app
