#pragma once
// How long a test waits at most for a state it needs (a window shown or
// active, a worker at its latch, a computation ended) before it fails. It
// only stops a hang: a busy machine running the sanitizer build takes
// seconds for what takes milliseconds on a quiet one, and a minute is far
// beyond that. No test measures it.
inline constexpr int kWaitGuardMs = 60000;

// How long a test waits at most for a step of heavy work: a computation from
// one report of its progress to the next, a large file's load, a surface.
// Under the sanitizers on a busy machine such a step takes more than a
// minute; it too only stops a hang.
inline constexpr int kWorkGuardMs = 300000;
