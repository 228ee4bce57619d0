#pragma once
// A hint to the Linux scheduler that the calling thread works in short bursts and should get
// the CPU soon after it wakes. The relay's loop wakes for input a thousand times a second and
// works a fraction of a millisecond each time; with the default slice, a wake-up on a busy host
// can wait out a neighbour's whole turn (about 3 ms), and every message relayed in that tick
// waits with it. A short slice asks for shorter turns, not a larger share of the CPU.
// Kernels without slices of their own choosing (before 6.12) take the call and ignore the
// length; a policy other than the normal one (an operator's real-time setting) is left alone.
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace hw::app {

// False when the kernel refuses it (the thread keeps its default slice).
inline bool request_short_slice(unsigned slice_us) {
  struct {  // the kernel's struct sched_attr, first version
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime, deadline, period;
    std::uint32_t util_min, util_max;
  } attr{};
  if (::syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0) != 0) return false;
  if (attr.policy != SCHED_OTHER) return true;
  attr.size = sizeof attr;
  attr.flags &= 1;  // keeps reset-on-fork; the nice value read back is kept as it is
  attr.runtime = std::uint64_t{slice_us} * 1000;
  return ::syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

}  // namespace hw::app
