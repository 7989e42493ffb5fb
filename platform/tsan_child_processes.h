#pragma once
// Child processes under ThreadSanitizer. Qt starts a child process with a vfork-like
// clone: the child runs in our own memory, on our thread's sanitizer state, until it
// executes the new program, and what it leaves there (the thread's trace, its clocks)
// makes the sanitizer report later band tasks as racing with writes it can no longer
// place. The sanitizer handles a real fork, so in that build such a clone becomes one:
// the child runs the same start-up code in its own copy of the memory, and the caller
// gets the process's descriptor the clone would have given.
//
// Include this once, in the file that holds main(): the definition below takes the
// place of the C library's for the whole program. Outside that build it is nothing.

#if defined(__SANITIZE_THREAD__) && defined(__linux__)

#include <dlfcn.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdarg>

extern "C" int clone(int (*start)(void *), void *stack, int flags, void *argument, ...)
{
    // The optional arguments, in the order the C library takes them.
    va_list rest;
    va_start(rest, argument);
    pid_t *parentTid = va_arg(rest, pid_t *);
    void *tls = va_arg(rest, void *);
    pid_t *childTid = va_arg(rest, pid_t *);
    va_end(rest);

    constexpr int kShared = CLONE_VM | CLONE_VFORK;
    if ((flags & kShared) == kShared && !(flags & CLONE_THREAD)) {
        const pid_t child = fork();
        if (child == 0)
            _exit(start(argument));
        if (child > 0 && (flags & CLONE_PIDFD) && parentTid) {
            const long descriptor = syscall(SYS_pidfd_open, child, 0);
            if (descriptor < 0) {
                // Without a descriptor the caller could not wait for the child: undo.
                kill(child, SIGKILL);
                waitpid(child, nullptr, 0);
                return -1;
            }
            *parentTid = pid_t(descriptor);
        }
        return child;
    }
    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const Clone real = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    return real(start, stack, flags, argument, parentTid, tls, childTid);
}

#endif
