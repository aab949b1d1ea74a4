/*
 * Hands a failed assertion to the installed handler, then prints and aborts; a handler that
 * returns does not prevent the abort, one that throws does.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
AssertHandler& Handler() {
    static AssertHandler handler;
    return handler;
}
}  // namespace

void SetAssertHandler(AssertHandler handler) {
    Handler() = std::move(handler);
}

void AssertFailed(const char* expr, const char* file, int line) {
    if (Handler()) Handler()(expr, file, line);
    std::fprintf(stderr, "assertion failed: %s (%s:%d)\n", expr, file, line);
    std::abort();
}

}  // namespace engine
