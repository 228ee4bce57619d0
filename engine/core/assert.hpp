#pragma once
// Programmer errors only. Network and file input is validated and answered with a
// status instead; scene misconfiguration is logged (see log.hpp).
#include <cstdio>
#include <cstdlib>

#if defined(HW_ASSERTS)
#define HW_ASSERT(cond, msg)                                                                      \
  do {                                                                                            \
    if (!(cond)) {                                                                                \
      std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__, #cond, msg); \
      std::abort();                                                                               \
    }                                                                                             \
  } while (0)
#else
#define HW_ASSERT(cond, msg) ((void)0)
#endif
