#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

/// A parameterised case's name, as Google Test and ctest show it, from the words that describe
/// it: each word capitalised and joined, anything but letters and digits dropped ("a pool of a
/// billion" -> "APoolOfABillion", "1080x1920" stays).
inline std::string CaseName(std::string_view words) {
    std::string out;
    bool start = true;
    for (char c : words) {
        auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u)) {
            start = true;
            continue;
        }
        out += start ? static_cast<char>(std::toupper(u)) : c;
        start = false;
    }
    return out;
}

/// The name generator for INSTANTIATE_TEST_SUITE_P over parameters that carry their description
/// in a `name` field. Google Test refuses two cases of the same name.
struct NamedCase {
    template <class P>
    std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return CaseName(info.param.name);
    }
};

}  // namespace testsupport
