// The heap in use, for tests that repeat a step many times and find that it
// keeps no memory.
#pragma once

namespace quilex::testing {

// The bytes the process's heap holds in use now (the sanitizer's allocator
// when the build has one, else the C library's).
long long HeapInUse();

}  // namespace quilex::testing
