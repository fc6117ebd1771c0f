#pragma once
// Starting a worker thread where the system may refuse one (out of threads
// or memory). std::thread's constructor then throws, and a caller that keeps
// its started threads in a vector could leave one joinable and end the
// program; with TryStartThread it gets nothing back and does the work itself.
#include "numerics/VectorState.h"

#include <functional>
#include <optional>
#include <thread>
#include <utility>

// A hook for tests: while it is set and returns false, no thread starts.
using ThreadStartHook = bool (*)();
ThreadStartHook& ThreadStartTestHook();

template <class F, class... Args> std::optional<std::thread> TryStartThread(F&& f, Args&&... args)
{
    try {
        const ThreadStartHook hook = ThreadStartTestHook();
        if (hook != nullptr && !hook())
            return std::nullopt;
        // The new thread starts with its vector registers' upper halves clear
        // (VectorState.h), whatever the thread that starts it left in them.
        return std::thread(
            [](auto&& fn, auto&&... a) {
                ClearUpperVectorState();
                std::invoke(std::move(fn), std::move(a)...);
            },
            std::forward<F>(f), std::forward<Args>(args)...);
    } catch (...) {
        return std::nullopt;
    }
}
