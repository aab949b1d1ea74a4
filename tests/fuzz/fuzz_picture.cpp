// Picture bytes as a download or a file brings them: the header and structure checks, then the
// decode of what they let through.
#include "engine/image/Picture.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    std::span<const uint8_t> bytes(data, size);
    engine::PictureCheck check = engine::CheckPicture(bytes);
    if (check.ok() &&
        (check.width < 1 || check.height < 1 || check.width > engine::MAX_PICTURE_SIDE ||
         check.height > engine::MAX_PICTURE_SIDE || check.kind == engine::PictureKind::Svg))
        __builtin_trap();
    engine::DecodeResult r = engine::DecodePicture(bytes, "fuzz");
    if (r.ok() == !r.error.empty()) __builtin_trap();
    if (r.ok() && !check.ok()) __builtin_trap();  // nothing refused is ever decoded
    return 0;
}
