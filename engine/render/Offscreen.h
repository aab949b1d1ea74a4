#pragma once
#include <filesystem>

namespace engine {

class World;

/// Draws the current frame of `world` into an offscreen surface of `width` x `height` pixels
/// and saves it as a PNG at `path`. False (one log line) when it cannot be drawn or saved.
bool RenderOffscreenPng(World& world, int width, int height, const std::filesystem::path& path);

}  // namespace engine
