#pragma once
// HW_CHECK is always on: misuse of a value type must not read garbage in release.
// HW_ASSERT (engine/core/assert.hpp) is the debug-and-test-only check for programmer errors.
#include <cstdio>
#include <cstdlib>

#define HW_CHECK(cond, msg)                                                                   \
  do {                                                                                        \
    if (!(cond)) {                                                                            \
      std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, #cond, msg); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)
