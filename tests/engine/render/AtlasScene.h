#pragma once
// A world drawn every way the game draws, for checking that packing textures into atlas pages
// changes no pixel (tests/engine/render/test_atlas.cpp, tests/gl/test_atlas_gl.cpp).
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>

#include "engine/loop/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/RenderContext.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace atlas_test {

using namespace engine;

inline constexpr int W = 270, H = 480;

// A picture whose every pixel differs from its neighbours (and whose edges differ from each
// other), so a shifted, flipped or bled sample shows.
inline std::shared_ptr<Picture> Pattern(int w, int h, uint8_t seed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = static_cast<Uint8*>(s->pixels) + ptrdiff_t{y} * s->pitch + ptrdiff_t{x} * 4;
            p[0] = static_cast<Uint8>(x * 255 / (w - 1));
            p[1] = static_cast<Uint8>(y * 255 / (h - 1));
            p[2] = static_cast<Uint8>((x * 7 + y * 13 + seed) & 255);
            p[3] = static_cast<Uint8>(x == 0 || y == h - 1 ? 255 : 120 + (x + y) % 136);
        }
    return Picture::FromSurface(s);
}

class AtlasTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Screen::SetSize(W, H);
        Sprites::Clear();
        GameObject& cam = world().CreateObject("Main Camera");
        cam.transform().SetPosition({0, 0, -10});
        cam.AddComponent<Camera>().backgroundColor = Color(0.2f, 0.3f, 0.4f);
    }
    void TearDown() override { Sprites::Clear(); }
    World& world() { return engine.world(); }

    SpriteRenderer& Put(const std::shared_ptr<engine::Sprite>& sprite, Vec3 at, float angle,
                        Vec2 scale, Color tint) {
        GameObject& o = world().CreateObject("sprite");
        o.transform().SetPosition(at);
        o.transform().SetLocalRotation(angle);
        o.transform().SetLocalScale({scale.x, scale.y, 1});
        return o.AddComponent<SpriteRenderer>(sprite, tint);
    }

    // Differing pixels between the frame drawn without and with packing.
    int DifferingPixels(OffscreenTarget& plain, OffscreenTarget& packed) {
        auto a = plain.Capture(world()), b = packed.Capture(world());
        if (!a || !b) return -1;
        int differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) differ += a->PixelAt(x, y) != b->PixelAt(x, y);
        return differ;
    }

    // Pictures of several sizes drawn every way the game draws them, texts and numbers.
    void MixedScene() {
        auto a = Sprite::Create(Pattern(64, 64, 1), 64);
        auto b = Sprite::Create(Pattern(40, 24, 90), 32, {0.2f, 0.7f});
        auto big =
            Sprite::Create(Pattern(600, 300, 5), 400);  // too big for a page: its own texture
        Put(big, {0, -2, 5}, 0, {1, 1}, Color::White());
        // Overlapping, turned, mirrored both ways, tinted and see-through, on several depths and
        // alternating pictures, so draw order and each draw's own tint must survive the batches.
        for (int i = 0; i < 24; ++i) {
            float t = static_cast<float>(i);
            auto& r =
                Put(i % 2 ? a : b, {-1.8f + 0.15f * t, 3.2f - 0.25f * t, static_cast<float>(i % 3)},
                    t * 23, {0.6f + 0.05f * t, i % 5 == 0 ? -0.8f : 0.8f},
                    Color(1, 0.3f + 0.03f * t, 1 - 0.04f * t, i % 4 == 0 ? 0.5f : 1));
            r.flipX = i % 3 == 0;
            r.flipY = i % 7 == 0;
            if (i % 6 == 0) {
                GameObject& n = world().CreateObject("number", &r.gameObject());
                n.AddComponent<TextMesh>(std::to_string(i * 7), 0.5f, Color(1, 1, 0.5f));
            }
        }
        Canvas& canvas = UI::CreateCanvas(world());
        Text& label = UI::CreateText(canvas.gameObject(), "label", "Score 1234", 40,
                                     {{0.5f, 1}, {0, -40}, {500, 70}}, Color(1, 0.8f, 0.2f));
        label.outlineWidth = 3;
        label.shadowOffset = {4, -4};
        label.shadowColor = Color(0, 0, 0, 0.5f);
        auto panel = Sprite::Create(Pattern(48, 48, 33), 100);
        panel->border = {12, 12, 12, 12};
        Image& sliced = UI::CreateImage(canvas.gameObject(), "panel", panel,
                                        {{0.5f, 0.5f}, {0, 60}, {400, 120}});
        sliced.transform().SetLocalRotation(8);
        Image& ring =
            UI::CreateImage(canvas.gameObject(), "ring", a, {{0.5f, 0}, {-120, 120}, {160, 160}});
        ring.type = Image::Type::Filled;
        ring.fillMethod = Image::FillMethod::Radial360;
        ring.fillAmount = 0.7f;
        Image& bar =
            UI::CreateImage(canvas.gameObject(), "bar", b, {{0.5f, 0}, {120, 120}, {200, 50}});
        bar.type = Image::Type::Filled;
        bar.fillAmount = 0.45f;
        // A masked strip: only its window shows of what it holds.
        GameObject& strip =
            UI::CreateObject(canvas.gameObject(), "strip", {{0.5f, 0.5f}, {0, -120}, {300, 80}});
        strip.AddComponent<RectMask>();
        for (int i = 0; i < 4; ++i)
            UI::CreateImage(
                strip, "card", i % 2 ? a : b,
                {{0.5f, 0.5f}, {-220.0f + 140.0f * static_cast<float>(i), 10}, {130, 130}})
                .color = Color(1, 1, 1, 0.8f);
    }

    Engine engine;
};

}  // namespace atlas_test
