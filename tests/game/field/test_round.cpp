// Whole rounds on the headless field: from the menu's play control to a level clear.
#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "game/core/GameManager.h"
#include "game/field/Gun.h"
#include "game/field/ItemController.h"
#include "game/field/LevelController.h"
#include "game/field/ObjectGenerator.h"
#include "game/field/PlayerController.h"
#include "tests/support/PlayField.h"

namespace {

TEST(Round, OpensOnTheMenuInStartState) {
    PlayField f;
    f.Frames(2);
    EXPECT_EQ(f.gm().gameState, GameState::Start);
    ASSERT_NE(f.car(), nullptr);
    EXPECT_EQ(f.gen().listItemDisPlay.size(), 0u);
    EXPECT_EQ(f.level().level, 1);
}

}  // namespace
