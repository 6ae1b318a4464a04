// Linked into every program of the ThreadSanitizer build.
#include <dlfcn.h>
#include <pthread.h>
#include <sanitizer/tsan_interface.h>
#include <sched.h>
#include <sys/types.h>
#include <time.h>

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

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
// g++ 12's runtime has no interceptor for pthread_mutex_clocklock, which a timed lock of
// std::timed_mutex on the steady clock calls: the lock went unseen, its unlock was reported as one of a
// mutex not held, and what the lock guards as racing. This tells the runtime of the lock as its own
// interceptor would.
extern "C" int pthread_mutex_clocklock(pthread_mutex_t *mutex, clockid_t clock,
                                       const struct timespec *deadline) {
    using Real = int (*)(pthread_mutex_t *, clockid_t, const struct timespec *);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pthread_mutex_clocklock"));
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
    const int result = real(mutex, clock, deadline);
    __tsan_mutex_post_lock(
        mutex, result == 0 ? __tsan_mutex_try_lock : __tsan_mutex_try_lock | __tsan_mutex_try_lock_failed, 0);
    return result;
}
#endif
