#pragma once
// Clears the upper halves of the processor's vector registers on the calling
// thread (VZEROUPPER), where the processor has them (x86 with AVX).
//
// Code outside ours (the toolkit's start-up and event loop, the dynamic
// loader's lazy binding) can leave those upper halves in use without clearing
// them. On processors with AVX-512 every later instruction of the older SSE
// encoding then pays for merging them: exp and log of the C library were seen
// to take 150 ns a call instead of 5 on such a machine, so a fit ran twenty
// to thirty times slower in the program than in a plain process. A new thread
// inherits the state of the thread that started it, so every thread the
// program starts for its computations begins here, and so does every long
// task. Results do not change: only the upper halves, which no computation of
// ours uses, are cleared.
void ClearUpperVectorState();
