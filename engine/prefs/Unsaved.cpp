/*
 * Keeps preference writes in a file beside the store and reads them back in the order they were
 * added. AppendUnsaved decodes what is already there through ReadUnsaved, encodes old and new
 * writes together and replaces the whole file. Decoding is all or nothing: one bad record and
 * ReadUnsaved returns no writes. The encoder and decoder must change together, along with the
 * header that marks the format.
 */
#include "engine/prefs/Unsaved.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/files/Files.h"
#include "engine/prefs/MoveAside.h"

namespace engine::prefs {
namespace fs = std::filesystem;

fs::path UnsavedFile(const fs::path& file) {
    return WithSuffix(file, ".unsaved");
}

namespace {

constexpr std::string_view UNSAVED_HEADER = "vormix-unsaved 1\n";

// The side file: a header line, then per write "<kind> <key bytes> <value bytes>\n", the key,
// the value (decimal for numbers, the raw bytes of a string) and "\n".
void EncodeUnsaved(const PrefEntry& e, std::string& out) {
    std::string value;
    if (e.kind == PrefKind::Int) {
        value = std::to_string(e.intValue);
    } else if (e.kind == PrefKind::Float) {
        char text[32];
        // Nine significant digits bring a float back exactly: 0.1f is written as 0.100000001,
        // which strtof reads as the same float.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(e.floatValue));
        value = text;
    } else {
        value = e.stringValue;
    }
    // An Int of 25 under the key "hp" gives the sizes 2 and 2, then "hp25" and a newline. Sizes
    // count bytes, so keys and strings may themselves hold spaces or newlines.
    out += std::to_string(static_cast<int>(e.kind)) + " " + std::to_string(e.key.size()) + " " +
           std::to_string(value.size()) + "\n" + e.key + value + "\n";
}

std::optional<std::vector<PrefEntry>> DecodeUnsaved(std::string_view text) {
    if (!text.starts_with(UNSAVED_HEADER)) return std::nullopt;
    text.remove_prefix(UNSAVED_HEADER.size());
    std::vector<PrefEntry> out;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        if (eol == std::string_view::npos) return std::nullopt;
        int kind = -1;
        size_t keyBytes = 0, valueBytes = 0;
        const std::string line(text.substr(0, eol));
        if (std::sscanf(line.c_str(), "%d %zu %zu", &kind, &keyBytes, &valueBytes) != 3 ||
            kind < 0 || kind > 2)
            return std::nullopt;
        text.remove_prefix(eol + 1);
        // For sizes 2 and 2 at least five bytes must remain, with the newline at index 4; a record
        // cut short is refused here.
        if (text.size() < keyBytes + valueBytes + 1 || text[keyBytes + valueBytes] != '\n')
            return std::nullopt;
        PrefEntry e;
        e.kind = static_cast<PrefKind>(kind);
        e.key = std::string(text.substr(0, keyBytes));
        const std::string value(text.substr(keyBytes, valueBytes));
        text.remove_prefix(keyBytes + valueBytes + 1);
        char* end = nullptr;
        if (e.kind == PrefKind::Int) {
            const long long v = std::strtoll(value.c_str(), &end, 10);
            // strtoll clamps a number too long for it, and the int range then refuses the result.
            // An empty value would parse as 0, so it is tested separately.
            if (value.empty() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
                return std::nullopt;
            e.intValue = static_cast<int>(v);
        } else if (e.kind == PrefKind::Float) {
            e.floatValue = std::strtof(value.c_str(), &end);
            // Infinity is accepted, as the encoder can write it; NaN is not.
            if (value.empty() || *end != '\0' || std::isnan(e.floatValue)) return std::nullopt;
        } else {
            e.stringValue = value;
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace

std::vector<PrefEntry> ReadUnsaved(const fs::path& file) {
    const fs::path side = UnsavedFile(file);
    std::optional<std::string> text = Files::ReadFile(side);
    if (!text) return {};
    std::optional<std::vector<PrefEntry>> writes = DecodeUnsaved(*text);
    if (writes) return std::move(*writes);
    const fs::path aside = WithSuffix(side, ".bad-" + Timestamp());
    std::error_code ec;
    fs::rename(side, aside, ec);
    Log("prefs: " + side.string() + " does not read as unsaved writes; kept as " + aside.string());
    return {};
}

bool AppendUnsaved(const fs::path& file, const std::vector<PrefEntry>& writes) {
    const fs::path side = UnsavedFile(file);
    std::string text(UNSAVED_HEADER);
    // Older writes go first and duplicates stay, so the latest value of a key comes last.
    for (const PrefEntry& e : ReadUnsaved(file)) EncodeUnsaved(e, text);
    for (const PrefEntry& e : writes) EncodeUnsaved(e, text);
    return Files::WriteFileAtomic(side, text);
}

}  // namespace engine::prefs
