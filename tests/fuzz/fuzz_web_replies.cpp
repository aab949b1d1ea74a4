// The web service's replies: the other-games list and its show check, and the dialog reply's
// fields, read as the game reads them.
#include "game/promo/OtherApp.h"
#include "game/promo/WebService.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    nlohmann::json reply = WebService::ParseObject(fuzz::Text(data, size));
    if (reply.is_discarded()) return 0;
    (void)OtherApp::ReadStatus(reply);
    std::vector<ModelApp> list = OtherApp::ReadList(reply);
    if (list.size() > OtherApp::MAX_APPS) __builtin_trap();
    size_t total = 0;
    for (const char* key : {"link", "text", "linkpr", "imgpr"})
        total += WebService::Text(reply, key).size();
    return static_cast<int>(total) & 0;
}
