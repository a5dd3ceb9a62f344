// randombytes for the fuzz targets: a fixed stream restarted for every input,
// so that a finding replays exactly, and failure on demand.
#pragma once
#include <cstdint>

namespace kv::fuzz {
// Restarts the stream; call number fail_from and every later call fail
// (fail_from < 0: never).
void rng_restart(long fail_from);
}  // namespace kv::fuzz
