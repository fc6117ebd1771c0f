/*
 * One shared hook, null until a test sets it.
 */
#include "numerics/ThreadStart.h"

ThreadStartHook& ThreadStartTestHook()
{
    static ThreadStartHook hook = nullptr;
    return hook;
}
