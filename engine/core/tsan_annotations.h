#pragma once
// Hand-overs that ThreadSanitizer cannot see. Qt's thread pool and futures synchronise
// inside Qt's own (uninstrumented) library, so without these marks every band task would be
// reported as racing with the thread that queued it, and a real race would drown in them.
// Outside a ThreadSanitizer build they are nothing.

#if defined(__SANITIZE_THREAD__)
extern "C" {
void __tsan_acquire(void *addr);
void __tsan_release(void *addr);
void AnnotateIgnoreReadsBegin(const char *file, int line);
void AnnotateIgnoreReadsEnd(const char *file, int line);
void AnnotateIgnoreWritesBegin(const char *file, int line);
void AnnotateIgnoreWritesEnd(const char *file, int line);
}

// Everything the calling thread did before is seen by a thread that later acquires `sync`.
inline void MP_TsanRelease(void *sync)
{
    __tsan_release(sync);
}
inline void MP_TsanAcquire(void *sync)
{
    __tsan_acquire(sync);
}
// The accesses in between belong to the hand-over itself (Qt building its task record,
// which the pool thread reads after Qt's own lock).
inline void MP_TsanIgnoreBegin()
{
    AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
    AnnotateIgnoreWritesBegin(__FILE__, __LINE__);
}
inline void MP_TsanIgnoreEnd()
{
    AnnotateIgnoreWritesEnd(__FILE__, __LINE__);
    AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
}
#else
inline void MP_TsanRelease(void *) {}
inline void MP_TsanAcquire(void *) {}
inline void MP_TsanIgnoreBegin() {}
inline void MP_TsanIgnoreEnd() {}
#endif
