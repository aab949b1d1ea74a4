#pragma once
#include <functional>

namespace engine {

/// Called when an assertion of our own code fails. The default prints the place and aborts;
/// tests may replace it (for example to throw) to check that a contract is enforced.
using AssertHandler = std::function<void(const char* expr, const char* file, int line)>;
void SetAssertHandler(AssertHandler handler);
[[noreturn]] void AssertFailed(const char* expr, const char* file, int line);

}  // namespace engine

/// A broken contract inside our own code. Never used for runtime failures.
#define VX_ASSERT(cond) \
    ((cond) ? static_cast<void>(0) : ::engine::AssertFailed(#cond, __FILE__, __LINE__))
