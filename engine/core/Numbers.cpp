#include "engine/core/Numbers.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::Numbers {
namespace {

// The fewest significant digits (1..9) whose correctly rounded form reads back as `value`, in
// "%.*e" form. The correctly rounded form is the one closest to the value, which is the pick
// of std::to_chars among equally short candidates.
std::string ShortestScientific(float value) {
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return buf;
}

std::string NonFinite(float value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

struct Decimal {
    bool negative = false;
    std::string digits;  // significant digits, no leading or trailing zeros past the first
    int exponent = 0;    // value = 0.d1d2d3... × 10^(exponent + 1)
};

Decimal Split(float value) {
    std::string sci = ShortestScientific(value);
    Decimal d;
    size_t i = 0;
    if (sci[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < sci.size() && sci[i] != 'e'; ++i)
        if (sci[i] != '.') d.digits.push_back(sci[i]);
    d.exponent = std::atoi(sci.c_str() + i + 1);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string Fixed(const Decimal& d) {
    std::string out = d.negative ? "-" : "";
    int n = static_cast<int>(d.digits.size());
    if (d.exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-d.exponent - 1), '0') + d.digits;
    } else if (d.exponent + 1 >= n) {
        out += d.digits + std::string(static_cast<size_t>(d.exponent + 1 - n), '0');
    } else {
        const auto point = static_cast<size_t>(d.exponent) + 1;
        out += d.digits.substr(0, point) + "." + d.digits.substr(point);
    }
    return out;
}

std::string Scientific(const Decimal& d) {
    std::string out = d.negative ? "-" : "";
    out += d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += "." + d.digits.substr(1);
    char exp[16];
    std::snprintf(exp, sizeof exp, "e%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
    return out + exp;
}

}  // namespace

std::string FixedText(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    Decimal d = Split(value);
    if (d.exponent + 1 >= static_cast<int>(d.digits.size())) {
        // A whole number is written with all its digits, as std::to_chars does, not as the
        // shortest digits padded with zeros (they differ above 2^24).
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(value));
        return buf;
    }
    return Fixed(d);
}

std::string ShortestText(float value) {
    if (!std::isfinite(value)) return NonFinite(value);
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    Decimal d = Split(value);
    std::string fixed = FixedText(value);
    std::string sci = Scientific(d);
    // Like std::to_chars: the shorter form, fixed when they tie.
    return sci.size() < fixed.size() ? sci : fixed;
}

bool ParseDouble(std::string_view text, double& out) {
    if (text.empty() || text.size() > 512) return false;
    std::string_view body = text[0] == '-' ? text.substr(1) : text;
    // strtod also takes blanks, a sign of '+' and hexadecimal; from_chars takes none of them.
    bool hex = body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
    if (body.empty() || body[0] == '+' || std::isspace(static_cast<unsigned char>(body[0])) || hex)
        return false;
    std::string copy(text);
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(copy.c_str(), &end);
    if (end != copy.c_str() + copy.size() || errno == ERANGE) return false;
    out = v;
    return true;
}

void AssignInteger(std::string& out, long long value) {
    char buf[24];  // 19 digits and a sign
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    auto n = static_cast<size_t>(r.ptr - buf);
    // In place: a number of as many digits as the last one (most often) resizes nothing.
    if (out.size() != n) out.resize(n);
    std::memcpy(out.data(), buf, n);
}

}  // namespace engine::Numbers
