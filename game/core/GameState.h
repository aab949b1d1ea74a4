#pragma once
#include <cstdint>
#include <string_view>

/// The state of play, held in GameManager::gameState. Field components act only in Play.
enum class GameState : int32_t {
    Start = 0,
    Play = 1,
    GameOver = 2,
    GameComplete = 3,
};

/// The value's name as declared ("Start", "Play", "GameOver", "GameComplete"); "?" otherwise.
constexpr std::string_view GameStateName(GameState s) {
    switch (s) {
        case GameState::Start:
            return "Start";
        case GameState::Play:
            return "Play";
        case GameState::GameOver:
            return "GameOver";
        case GameState::GameComplete:
            return "GameComplete";
    }
    return "?";
}
