// The level table (assets/Level.bytes, or its copy in the data folder): split into lines, each
// line read as a row, each row's numbers used as a level uses them.
#include "game/field/LevelController.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    for (std::string_view line : LevelController::SplitLines(fuzz::Text(data, size))) {
        auto row = LevelController::ParseRow(line, &why);
        if (!row) continue;
        (void)LevelController::MaxIndexItem(row->numberMax, row->numberItemDisplayMax,
                                            row->numberMaxCoin);
        (void)LevelController::ItemEndSizes(row->numberMinCoin);
    }
    return 0;
}
