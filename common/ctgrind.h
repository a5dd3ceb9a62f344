// Constant-time testing hooks. In a build with KV_CTGRIND, secrets are marked
// as undefined for valgrind's memcheck, so any branch or address computed from
// them is reported. Elsewhere the macros vanish.
#pragma once
#if defined(KV_CTGRIND)
#include <valgrind/memcheck.h>
#define KV_SECRET(p, n) VALGRIND_MAKE_MEM_UNDEFINED((p), (n))
#define KV_PUBLIC(p, n) VALGRIND_MAKE_MEM_DEFINED((p), (n))
#else
#define KV_SECRET(p, n) ((void)(p), (void)(n))
#define KV_PUBLIC(p, n) ((void)(p), (void)(n))
#endif
