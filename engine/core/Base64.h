#pragma once
#include <string>
#include <string_view>

namespace engine {

/// The standard Base64 text of `bytes` (alphabet with "+" and "/", "=" padding).
std::string Base64(std::string_view bytes);

}  // namespace engine
