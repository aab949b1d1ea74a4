// The realtime database's event stream as it comes off the wire: the bytes are fed in pieces
// (each input byte below 8 at an even offset cuts a piece) and every event is applied to the
// listened node, which is then copied to the listener as the client does.
#include "sdk/rtdb/Client.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sdk::rtdb::EventStreamReader reader;
    nlohmann::json node = {{"step_show_ads", "1,0"}, {"step_show_gift", "2,0"}};
    size_t heard = 0;
    auto dispatch = [&](const std::string& kind, const std::string& text) {
        auto e = sdk::rtdb::ApplyStreamEvent(node, kind, text);
        if (e && e->error.empty()) {
            nlohmann::json copy = e->value;
            heard += copy.size();
        }
    };
    std::string_view all = fuzz::Text(data, size);
    size_t from = 0;
    for (size_t i = 0; i < all.size(); i += 2) {
        if (static_cast<unsigned char>(all[i]) >= 8) continue;
        reader.Feed(all.substr(from, i - from), dispatch);
        from = i + 1;
    }
    reader.Feed(all.substr(from), dispatch);
    reader.Feed("\n\n", dispatch);
    return static_cast<int>(heard) & 0;
}
