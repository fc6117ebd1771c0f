#pragma once
// How long a test waits at most for a state it needs (a window shown or
// active, a worker at its latch, a computation ended) before it fails. It
// only stops a hang: a busy machine running the sanitizer build takes
// seconds for what takes milliseconds on a quiet one, and a minute is far
// beyond that. No test measures it.
inline constexpr int kWaitGuardMs = 60000;
