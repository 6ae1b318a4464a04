// Linked into every program of the ThreadSanitizer build.
#include <sched.h>
#include <sys/types.h>

#include <cstdarg>

// Its options, however the program is started (ctest, by hand, or as a child of a test): stop at the
// first report, and read the suppressions.
extern "C" const char *__tsan_default_options() {
    return "halt_on_error=1 second_deadlock_stack=1 suppressions=" PULTRA_TSAN_SUPPRESSIONS;
}

extern "C" int __interceptor_clone(int (*fn)(void *), void *stack, int flags, void *arg, ...);

// Qt starts a child process with clone(CLONE_VM | CLONE_VFORK). ThreadSanitizer's clone then runs its
// after-fork work for the child in the parent's memory: the parent's thread ignores every later lock and
// false reports follow. Without CLONE_VM the child works on its own copy, as after fork.
extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...) {
    va_list more;
    va_start(more, arg);
    pid_t *parentTid = va_arg(more, pid_t *);
    void *tls = va_arg(more, void *);
    pid_t *childTid = va_arg(more, pid_t *);
    va_end(more);
    if ((flags & CLONE_VFORK) && !(flags & (CLONE_THREAD | CLONE_SIGHAND)))
        flags &= ~CLONE_VM;
    return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}
