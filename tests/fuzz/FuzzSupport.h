#pragma once
// Shared by the fuzz targets: the input as text, and a quiet log (the readers log every refusal,
// which would bury libFuzzer's own report).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/Log.h"

namespace fuzz {

inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void QuietLog() {
    static const bool once = [] {
        engine::SetLogSink([](std::string_view) {});
        return true;
    }();
    (void)once;
}

}  // namespace fuzz
