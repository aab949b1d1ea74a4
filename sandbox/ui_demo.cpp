// A sample screen of every widget over a small field of numbered balls.
//   ui_demo                 opens a window (drag the cards, press the buttons, Esc quits)
//   ui_demo --png FILE [W H] draws one frame offscreen into FILE
//   ui_demo --window-shot FILE  runs a few frames in the window and saves what it shows
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/image/Picture.h"
#include "engine/loop/Engine.h"
#include "engine/platform/AppEvents.h"
#include "engine/platform/sdl2/SdlPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/Offscreen.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DragStrip.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

using namespace engine;

namespace {

// A rounded rectangle (or a disc when radius = size / 2), white with a soft edge.
std::shared_ptr<Picture> RoundedPicture(int w, int h, float radius, Uint8 edge = 255) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            // The nearest point of the inner rectangle, which is inset by the radius on all sides.
            // Beside a straight edge only one coordinate is clamped, so d is the distance to that
            // edge's inset line; in a corner both are, so d is measured from the corner's centre.
            // When the radius is half of both sizes, the rectangle shrinks to one point and the
            // shape is a disc.
            float cx = std::fmax(radius, std::fmin(fx + 0.5f, static_cast<float>(w) - radius));
            float cy = std::fmax(radius, std::fmin(fy + 0.5f, static_cast<float>(h) - radius));
            float d = std::hypot(fx + 0.5f - cx, fy + 0.5f - cy);
            // Alpha falls from 1 to 0 across one pixel around the radius. For a 96 by 96 picture
            // with radius 32, pixel (48, 0) has d = 31.5 and alpha 1, while pixel (0, 0) has d of
            // about 44.5 and alpha 0.
            float a = std::fmin(1.0f, std::fmax(0.0f, radius - d + 0.5f));
            Uint8 shade = d > radius - 4 ? edge : 255;  // a darker rim
            // Rows are stepped by pitch, not by width * 4, because SDL may pad them. The ptrdiff_t
            // casts make the offset arithmetic wide before it multiplies.
            auto* p = static_cast<Uint8*>(s->pixels) + ptrdiff_t{y} * s->pitch + ptrdiff_t{x} * 4;
            // RGBA32 fixes the byte order in memory as red, green, blue, alpha on either
            // endianness, so plain byte indices work.
            p[0] = p[1] = p[2] = shade;
            p[3] = static_cast<Uint8>(a * 255);
        }
    return Picture::FromSurface(s);
}

// The generated sprites shared by the builders below. They are drawn mostly in white and grey, so
// each widget can tint the same picture with its own colour.
struct Art {
    std::shared_ptr<Sprite> ball, panel, pill, knob;
    Art() {
        ball = Sprite::Create(RoundedPicture(200, 200, 100, 200), 200);
        panel = Sprite::Create(RoundedPicture(96, 96, 32, 170), 100);
        // The border of 36 is wider than the corner radius of 32, so it encloses the whole rounded
        // corner.
        panel->border = {36, 36, 36, 36};
        // The radius is half the height, which turns both ends into half circles; the border of 24
        // takes in each end exactly.
        pill = Sprite::Create(RoundedPicture(120, 48, 24), 100);
        pill->border = {24, 24, 24, 24};
        knob = Sprite::Create(RoundedPicture(64, 64, 32, 160), 100);
    }
};

// Fills the world with the camera and eight tinted balls, each carrying its number as a child
// object, so that the interface has something behind it.
void BuildField(World& world, const Art& art) {
    GameObject& cam = world.CreateObject("Main Camera");
    cam.transform().SetPosition({0, 0, -10});
    Camera& camera = cam.AddComponent<Camera>();
    camera.orthographicSize = 5;
    camera.backgroundColor = Color::Bytes(24, 30, 48);
    const Color tints[] = {Color::Bytes(240, 90, 90), Color::Bytes(90, 200, 120),
                           Color::Bytes(250, 190, 60), Color::Bytes(110, 140, 250)};
    for (int i = 0; i < 8; ++i) {
        GameObject& ball = world.CreateObject("ball");
        // Cycles through 0.5, 0.65, 0.8 and 0.95, so the final scales below run from 0.8 to 1.52.
        float s = 0.5f + 0.15f * static_cast<float>(i % 4);
        // Spreads the balls from x = -2.2 to 2.35 along a sine wave. Depth cycles through 0, 1 and
        // 2, so neighbours that overlap never share a depth.
        ball.transform().SetPosition({-2.2f + 0.65f * static_cast<float>(i),
                                      -1.5f + std::sin(static_cast<float>(i) * 1.3f) * 1.2f,
                                      static_cast<float>(i % 3)});
        ball.transform().SetLocalScale({s * 1.6f, s * 1.6f, 1});
        ball.AddComponent<SpriteRenderer>(art.ball, tints[i % 4]);
        GameObject& label = world.CreateObject("number", &ball);
        // Slightly nearer the camera, which stands at z = -10, so the number is not level with the
        // ball it belongs to.
        label.transform().SetLocalPosition({0, 0, -0.01f});
        // Gives 7, 20, 33 and so on up to 98, which covers both one-digit and two-digit labels.
        label.AddComponent<TextMesh>(std::to_string(7 + i * 13), 0.45f, Color::White());
    }
}

void BuildTopBar(GameObject& canvas, const Art& art) {
    Image& bar = UI::CreateImage(canvas, "topBar", nullptr, {{0.5f, 1}, {0, 0}, {720, 110}},
                                 Color(0, 0, 0, 0.35f));
    // Anchored to both upper corners, the bar follows the canvas width; the width delta therefore
    // drops from the 720 given at creation to 0, while the height stays 110.
    bar.rectTransform().SetAnchorMin({0, 1});
    bar.rectTransform().SetAnchorMax({1, 1});
    bar.rectTransform().SetSizeDelta({0, 110});
    UI::CreateImage(bar.gameObject(), "coinIcon", art.knob, {{0, 0.5f}, {30, 0}, {60, 60}},
                    Color::Bytes(250, 200, 40));
    Text& coins =
        UI::CreateText(bar.gameObject(), "textCoin", "1250", 44, {{0, 0.5f}, {105, 0}, {200, 70}});
    coins.alignment = TextAnchor::MiddleLeft;
    coins.outlineWidth = 3;
    Text& score = UI::CreateText(bar.gameObject(), "textScore", "Best Score: 318", 40,
                                 {{1, 0.5f}, {-30, 0}, {380, 70}});
    score.alignment = TextAnchor::MiddleRight;
    score.shadowOffset = {3, -3};
}

// Lays out a dialog with wrapped text, an enabled and a disabled button, a slider and a radial
// countdown, all parented to the panel so that they move with it.
void BuildPanel(GameObject& canvas, const Art& art) {
    Image& panel = UI::CreateImage(canvas, "panelRate", art.panel,
                                   {{0.5f, 0.5f}, {0, 110}, {600, 500}}, Color::Bytes(60, 70, 110));
    Text& msg = UI::CreateText(panel.gameObject(), "textRate",
                               "If you like this game, please rate us on Google Play!", 38,
                               {{0.5f, 1}, {0, -40}, {520, 150}});
    msg.wrap = true;
    msg.alignment = TextAnchor::UpperCenter;
    // The two buttons are 220 wide and centred 130 to either side of the middle, which leaves a
    // gap of 40 between them.
    Button& rate = UI::CreateButton(panel.gameObject(), "rate", "Rate_GameOver", art.pill,
                                    {{0.5f, 0}, {-130, 40}, {220, 90}}, "Rate", 40);
    rate.targetGraphic->color = Color::Bytes(80, 190, 110);
    Button& later = UI::CreateButton(panel.gameObject(), "later", "CancelRate_GameOver", art.pill,
                                     {{0.5f, 0}, {130, 40}, {220, 90}}, "Later", 40);
    later.interactable = false;
    Slider& volume =
        UI::CreateSlider(panel.gameObject(), "volume", {{0.5f, 0.5f}, {0, 10}, {440, 26}}, art.pill,
                         art.pill, art.knob);
    volume.SetValue(0.65f);
    Image& ring = UI::CreateImage(panel.gameObject(), "imageDelayGameOver2", nullptr,
                                  {{0.5f, 0.5f}, {0, -90}, {110, 110}}, Color::Bytes(250, 200, 40));
    ring.sprite = art.knob;
    // The disc is drawn as a partial turn: a fill amount of 0.7 shows 252 of 360 degrees.
    ring.type = Image::Type::Filled;
    ring.fillMethod = Image::FillMethod::Radial360;
    ring.fillAmount = 0.7f;
    UI::CreateText(ring.gameObject(), "textDelayGameOver2", "3", 56,
                   {{0.5f, 0.5f}, {0, 0}, {100, 100}}, Color::Black());
}

// Builds the lower half of the screen, a draggable row of cards, a level slider and a loading bar,
// and then a list of buttons below the top bar.
void BuildStrip(GameObject& canvas, const Art& art) {
    DragStrip& strip = UI::CreateDragStrip(canvas, "Scrollview", {{0.5f, 0}, {0, 330}, {720, 240}});
    for (int i = 0; i < 5; ++i) {
        Image& card =
            UI::CreateImage(strip.content->gameObject(), "card" + std::to_string(i), art.panel,
                            {{0.5f, 0.5f}, {static_cast<float>(i) * 260.0f, 0}, {200, 200}},
                            Color::Bytes(200, 120 + 25 * i, 90));
        // Imitates a carousel resting on its first card. The sizes are set once; nothing in this
        // sample rescales the cards as the strip is dragged.
        float s = i == 0 ? 1.0f : 0.6f;
        card.transform().SetLocalScale({s, s, 1});
        UI::CreateText(card.gameObject(), "price", i == 0 ? "Play" : std::to_string(150 * i), 40,
                       {{0.5f, 0.5f}, {0, 0}, {190, 60}});
    }
    Slider& level = UI::CreateSlider(canvas, "sliderGameLevel", {{0.5f, 0}, {0, 160}, {560, 30}},
                                     art.pill, art.pill, nullptr, false);
    level.SetValue(0.4f);
    Image& bar = UI::CreateImage(canvas, "loadingBar", art.pill, {{0.5f, 0}, {0, 100}, {560, 30}},
                                 Color::Bytes(90, 200, 250));
    bar.type = Image::Type::Filled;
    bar.fillAmount = 0.8f;
    ScrollPanel& list = UI::CreateScrollPanel(canvas, "ScrowviewOtherApp",
                                              {{0.5f, 1}, {0, -130}, {620, 150}}, false, 16);
    for (int i = 0; i < 6; ++i)
        UI::CreateButton(list.content->gameObject(), "game" + std::to_string(i), "Onclick",
                         art.panel, {{0, 0.5f}, {0, 0}, {130, 130}}, "G" + std::to_string(i + 1),
                         36)
            .targetGraphic->color = Color::Bytes(70, 110 + 20 * i, 160);
}

// Adds the field, then one canvas shared by the three interface builders. Art is made on the first
// call and reused by later ones.
void Build(World& world) {
    static Art art;  // lives as long as the process, like loaded art
    BuildField(world, art);
    Canvas& canvas = UI::CreateCanvas(world);
    BuildTopBar(canvas.gameObject(), art);
    BuildPanel(canvas.gameObject(), art);
    BuildStrip(canvas.gameObject(), art);
}

}  // namespace

int main(int argc, char** argv) {
    Engine engine;
    if (argc >= 3 && std::strcmp(argv[1], "--png") == 0) {
        // The size counts only when both W and H are given; with one or neither, the picture is
        // 540 by 960.
        int w = argc >= 5 ? std::atoi(argv[3]) : 540, h = argc >= 5 ? std::atoi(argv[4]) : 960;
        Screen::SetSize(w, h);
        Build(engine.world());
        // A fixed step instead of measured time, so the picture does not depend on how fast the
        // machine runs.
        engine.Frame(1.0 / 60);
        return RenderOffscreenPng(engine.world(), w, h, argv[2]) ? 0 : 1;
    }
    auto platform = SdlPlatform::Create();
    // The windowed modes need a platform; the PNG mode above has already returned without one.
    if (!platform) return 1;
    engine.SetPlatform(platform.get());
    AppEvents::SetBackHandler([&] { engine.Quit(); });
    Build(engine.world());
    if (argc >= 3 && std::strcmp(argv[1], "--window-shot") == 0) {
        for (int i = 0; i < 3; ++i) engine.Frame(platform->FrameSeconds());
        auto frame = platform->CaptureFrame(engine.world());
        // The platform is declared after the engine and so is destroyed first. Detaching it, once
        // the capture is done, keeps the engine from holding a pointer to it.
        engine.SetPlatform(nullptr);
        // A failed capture and a failed save both give exit status 1.
        return frame && frame->SavePng(argv[2]) ? 0 : 1;
    }
    std::printf("renderer: %s%s\n", platform->rendererName().c_str(),
                platform->accelerated() ? " (accelerated)" : "");
    engine.Run();
    return 0;
}
