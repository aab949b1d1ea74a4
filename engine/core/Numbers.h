#pragma once
#include <string>
#include <string_view>

namespace engine {

/// Number text that reads and writes the same on every build, including toolchains whose
/// standard library has no floating-point `std::to_chars`/`std::from_chars`.
namespace Numbers {

/// The shortest decimal text that reads back as exactly `value` (the digits `std::to_chars`
/// picks): 0.1f → "0.1", 1e-07f → "1e-07". "inf", "-inf" or "nan" for those values.
std::string ShortestText(float value);
/// The shortest digits written without an exponent, a whole number with all its digits (what
/// `std::to_chars` with `chars_format::fixed` writes): 150.0f → "150", 1e-05f → "0.00001".
std::string FixedText(float value);
/// Reads a whole `text` as a double the way `std::from_chars` does: no leading blanks, no '+',
/// no hexadecimal; false when something is left over or the value is out of range.
bool ParseDouble(std::string_view text, double& out);
/// Sets `out` to the decimal digits of `value` (what std::to_string writes), reusing its
/// storage: for labels that show a number changing every frame.
void AssignInteger(std::string& out, long long value);

}  // namespace Numbers
}  // namespace engine
