#include "engine/platform/sdl2/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/core/Log.h"
#include "engine/image/Picture.h"
#include "engine/input/Input.h"
#include "engine/platform/AppEvents.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderSystem.h"
#ifdef __EMSCRIPTEN__
#include "engine/platform/web/WebHost.h"
#endif
#include "engine/render/Screen.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
constexpr int MOUSE_FINGER = 0;
constexpr double MAX_FRAME_SECONDS = 0.1;  // a stall (drag of the window, debugger) is not replayed

// The keys that hold the keys' finger down, one bit each.
enum KeyBit : unsigned { KEY_LEFT = 1, KEY_A = 2, KEY_RIGHT = 4, KEY_D = 8, KEY_SPACE = 16 };
constexpr unsigned KEYS_LEFT = KEY_LEFT | KEY_A;
constexpr unsigned KEYS_RIGHT = KEY_RIGHT | KEY_D;

unsigned KeyBitOf(SDL_Keycode k) {
    switch (k) {
        case SDLK_LEFT:
            return KEY_LEFT;
        case SDLK_a:
            return KEY_A;
        case SDLK_RIGHT:
            return KEY_RIGHT;
        case SDLK_d:
            return KEY_D;
        case SDLK_SPACE:
            return KEY_SPACE;
        default:
            return 0;
    }
}

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

int FingerIdOf(SDL_FingerID id) {
    return 1 + static_cast<int>(static_cast<uint64_t>(id) % 1000000);
}

SDL_Renderer* OpenRenderer(SDL_Window* window, bool vsync, bool* accelerated) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info{};
    *accelerated =
        r && SDL_GetRendererInfo(r, &info) == 0 && (info.flags & SDL_RENDERER_ACCELERATED);
    return r;
}
}  // namespace

Letterbox Letterbox::Fit(int drawableW, int drawableH, int aspectW, int aspectH) {
    Letterbox b;
    if (drawableW <= 0 || drawableH <= 0 || aspectW <= 0 || aspectH <= 0) return b;
    // Integer cross-multiplication keeps the area exact for the window's own size.
    if (static_cast<int64_t>(drawableW) * aspectH > static_cast<int64_t>(drawableH) * aspectW) {
        b.height = drawableH;
        b.width = static_cast<int>(static_cast<int64_t>(drawableH) * aspectW / aspectH);
    } else {
        b.width = drawableW;
        b.height = static_cast<int>(static_cast<int64_t>(drawableW) * aspectH / aspectW);
    }
    b.x = (drawableW - b.width) / 2;
    b.y = (drawableH - b.height) / 2;
    return b;
}

Letterbox Letterbox::Fill(int drawableW, int drawableH, int tallestW, int tallestH, int widestW,
                          int widestH) {
    if (drawableW <= 0 || drawableH <= 0) return {};
    auto w = static_cast<int64_t>(drawableW), h = static_cast<int64_t>(drawableH);
    if (w * tallestH < h * tallestW) return Fit(drawableW, drawableH, tallestW, tallestH);
    if (w * widestH > h * widestW) return Fit(drawableW, drawableH, widestW, widestH);
    return {0, 0, drawableW, drawableH};
}

Vec2 Letterbox::ToGame(Vec2 drawable, bool clamp, bool* inside) const {
    Vec2 p{drawable.x - static_cast<float>(x),
           static_cast<float>(height) - (drawable.y - static_cast<float>(y))};
    bool in = p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(width) &&
              p.y <= static_cast<float>(height);
    if (inside) *inside = in;
    if (clamp)
        p = {Clamp(p.x, 0, static_cast<float>(width)), Clamp(p.y, 0, static_cast<float>(height))};
    return p;
}

WindowPlacement WindowPlacement::Fit(const WindowPlacement& usable, int aspectW, int aspectH) {
    if (aspectW <= 0 || aspectH <= 0) return Centre(usable, 0, 0);
    int64_t roomW = std::max(1, usable.width - 2 * SIDE_ROOM);
    int64_t roomH = std::max(1, usable.height - 2 * FRAME_ROOM);
    int64_t h = std::min(roomH, roomW * aspectH / aspectW);
    h = std::max<int64_t>(h, MIN_HEIGHT);
    auto w = static_cast<int>(h * aspectW / aspectH);
    return Centre(usable, w, static_cast<int>(h));
}

WindowPlacement WindowPlacement::Centre(const WindowPlacement& usable, int width, int height) {
    WindowPlacement p{0, 0, width, height};
    p.x = width + 2 * SIDE_ROOM <= usable.width ? usable.x + (usable.width - width) / 2
                                                : usable.x + std::min(SIDE_ROOM, usable.width / 8);
    p.y = height + 2 * FRAME_ROOM <= usable.height
              ? usable.y + (usable.height - height) / 2
              : usable.y + std::min(FRAME_ROOM, usable.height / 8);
    return p;
}

struct SdlPlatform::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<RenderContext> context;
    RenderSystem system;
    std::chrono::steady_clock::time_point lastPresent{};
    // What the window shows: the signature of the frame last presented and the area it filled.
    bool shown = false;
    uint64_t shownSignature = 0;
    uint64_t presented = 0;
    Letterbox shownArea;

    // The window system may have lost what the window showed: the next frame is drawn in full.
    static int OnWindowEvent(void* self, SDL_Event* e) {
        if (e->type == SDL_WINDOWEVENT) static_cast<Impl*>(self)->shown = false;
        return 0;
    }

    // The display's frame interval (60 Hz when the display does not say).
    std::chrono::steady_clock::duration FrameInterval() const {
        SDL_DisplayMode mode{};
        int hz = SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : 60;
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(1.0 / hz));
    }
    // A driver that does not honour vsync returns from presenting at once; the loop would then
    // spin (only when vsync was asked for: without it frames go as fast as they can). Sleeping out
    // the rest of the display's interval keeps the frame rate (and the CPU use) where vsync would
    // have put it; with vsync working nothing is left to sleep.
    // In the browser the page's animation frames pace the loop, and a sleep there is a busy wait
    // on the page's only thread that makes frames miss the display's next one: nothing sleeps.
    void PaceAfterPresent() {
#ifndef __EMSCRIPTEN__
        auto now = std::chrono::steady_clock::now();
        auto due = lastPresent + FrameInterval();
        if (lastPresent.time_since_epoch().count() != 0 && now < due) {
            std::this_thread::sleep_until(due);
            now = std::chrono::steady_clock::now();
        }
        lastPresent = now;
#endif
    }
    ~Impl() {
        SDL_DelEventWatch(&Impl::OnWindowEvent, this);
        context.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        // SDL_ttf and SDL_image stay up: fonts opened through them may outlive the window.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

std::optional<std::string> SdlPlatform::DisplayMissing() {
#ifdef __EMSCRIPTEN__
    return std::nullopt;  // the page's canvas is the display
#else
    if (Set("SDL_VIDEODRIVER") || Set("DISPLAY") || Set("WAYLAND_DISPLAY")) return std::nullopt;
    return "no display to open the game's window on (DISPLAY and WAYLAND_DISPLAY are not set); "
           "use --headless to run without a window";
#endif
}

std::string SdlPlatform::videoDriver() {
    const char* name = SDL_GetCurrentVideoDriver();
    return name ? name : "";
}

namespace {
// Where the window opens: on the first display's usable area, at the asked size or fitted to it.
// In the browser the page lays out the canvas; it starts at the asked size.
WindowPlacement PlaceWindow(const SdlSettings& settings) {
    const WindowPlacement asked{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, settings.width,
                                settings.height};
#ifdef __EMSCRIPTEN__
    return asked;
#else
    SDL_Rect r{};
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0) return asked;
    WindowPlacement usable{r.x, r.y, r.w, r.h};
    return settings.fitToDisplay ? WindowPlacement::Fit(usable, settings.width, settings.height)
                                 : WindowPlacement::Centre(usable, settings.width, settings.height);
#endif
}

void SetIcon(SDL_Window* window, const std::filesystem::path& file) {
    if (file.empty()) return;
    SDL_Surface* icon = IMG_Load(file.string().c_str());
    if (!icon) {
        Log("sdl: no window icon from " + file.string() + ": " + IMG_GetError());
        return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Create(const SdlSettings& settings) {
    if (!settings.appId.empty()) {
        // Read by SDL when the window is made, from the environment alone; a choice already
        // there stays.
        // NOLINTBEGIN(concurrency-mt-unsafe): the main thread, before the window; no thread of
        // ours reads the environment.
        setenv("SDL_VIDEO_X11_WMCLASS", settings.appId.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", settings.appId.c_str(), 0);
        // NOLINTEND(concurrency-mt-unsafe)
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches come as fingers, not as a mouse too
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log(std::string("sdl: video does not start: ") + SDL_GetError());
        return nullptr;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (!TTF_WasInit() && TTF_Init() != 0)
        Log(std::string("sdl: SDL_ttf does not start: ") + TTF_GetError());
    auto impl = std::make_unique<Impl>();
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    const WindowPlacement at = PlaceWindow(settings);
    impl->window = SDL_CreateWindow(settings.title.c_str(), at.x, at.y, at.width, at.height, flags);
    if (!impl->window) {
        Log(std::string("sdl: no window: ") + SDL_GetError());
        return nullptr;
    }
    SetIcon(impl->window, settings.icon);
    bool accelerated = false;
    impl->renderer = OpenRenderer(impl->window, settings.vsync, &accelerated);
    if (!impl->renderer) {
        Log(std::string("sdl: no renderer: ") + SDL_GetError());
        return nullptr;
    }
    // Each draw call costs on OpenGL: there pictures and texts share atlas pages, so runs of
    // draws become one batch.
    impl->context =
        std::make_unique<RenderContext>(impl->renderer, at.width, at.height, accelerated);
    SDL_AddEventWatch(&Impl::OnWindowEvent, impl.get());
    auto platform = std::unique_ptr<SdlPlatform>(new SdlPlatform(std::move(impl), settings));
    platform->accelerated_ = accelerated;
    platform->windowed_ = {at.x, at.y, at.width, at.height};
    return platform;
}

SdlPlatform::SdlPlatform(std::unique_ptr<Impl> impl, const SdlSettings& settings)
    : impl_(std::move(impl)), settings_(settings), fullscreen_(settings.fullscreen) {
    impl_->system.SetInterpolation(settings.interpolate);
    UpdateArea();
}

SdlPlatform::~SdlPlatform() = default;

void SdlPlatform::UpdateArea() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &w, &h);
    // The game lays its field out once, for the shape it starts with: the whole drawable, from a
    // tall phone's shape to a tablet's. Later the area keeps that shape (a resized window or a
    // turned phone gets bars, not a field laid out for another shape).
    Letterbox next = shape_.width > 0
                         ? Letterbox::Fit(w, h, shape_.width, shape_.height)
                         : Letterbox::Fill(w, h, settings_.tallestW, settings_.tallestH,
                                           settings_.widestW, settings_.widestH);
    if (next.width <= 0 || next.height <= 0) return;  // minimized: keep the last area
    if (shape_.width <= 0) shape_ = next;
    area_ = next;
    Screen::SetSize(area_.width, area_.height);
    Screen::SetSafe(SafeInsetsInArea(w, h));
    impl_->context->SetSize(area_.width, area_.height);
}

SafeInsets SdlPlatform::SafeInsetsInArea(int drawableW, int drawableH) const {
    SafeInsets in;
#ifdef __EMSCRIPTEN__
    // The page reports its insets in CSS pixels (the window's units): in drawable pixels, less
    // what a bar beside the game already keeps clear.
    int ww = 1, wh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    web::SafeInsetsCss css = web::ReadSafeInsets();
    float sx = ww > 0 ? static_cast<float>(drawableW) / static_cast<float>(ww) : 1;
    float sy = wh > 0 ? static_cast<float>(drawableH) / static_cast<float>(wh) : 1;
    int barRight = drawableW - area_.x - area_.width,
        barBottom = drawableH - area_.y - area_.height;
    in.left = static_cast<int>(std::ceil(css.left * sx)) - area_.x;
    in.top = static_cast<int>(std::ceil(css.top * sy)) - area_.y;
    in.right = static_cast<int>(std::ceil(css.right * sx)) - barRight;
    in.bottom = static_cast<int>(std::ceil(css.bottom * sy)) - barBottom;
#else
    // SDL 2.26 reports no safe area for desktop windows.
    (void)drawableW;
    (void)drawableH;
#endif
    return in;
}

Vec2 SdlPlatform::WindowToGame(float x, float y, bool clamp, bool* inside) const {
    int ww = 1, wh = 1, dw = 1, dh = 1;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
    SDL_GetRendererOutputSize(impl_->renderer, &dw, &dh);
    // Mouse positions are in window units; a high-DPI drawable has more pixels than units.
    float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1;
    float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1;
    return area_.ToGame({x * sx, y * sy}, clamp, inside);
}

bool SdlPlatform::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e);
    UpdateArea();
    MoveKeyFinger();
    return !quit_;
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            OnMouseDown(e);
            break;
        case SDL_MOUSEMOTION:
            OnMouseMotion(e);
            break;
        case SDL_MOUSEBUTTONUP:
            OnMouseUp(e);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            OnFinger(e);
            break;
        case SDL_KEYDOWN:
            OnKeyDown(e);
            break;
        case SDL_KEYUP:
            OnKeyUp(e);
            break;
        case SDL_RENDER_DEVICE_RESET:
            OnDeviceReset();
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            minimized_ = true;
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            OnShown();
            break;
        case SDL_WINDOWEVENT:
            OnWindowEvent(e);
            break;
        default:
            break;
    }
}

void SdlPlatform::OnMouseDown(const SDL_Event& e) {
    if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) return;
    bool inside = false;
    Vec2 p = WindowToGame(static_cast<float>(e.button.x), static_cast<float>(e.button.y), false,
                          &inside);
    if (!inside) return;
    mouseDown_ = true;
    Input::FingerDown(MOUSE_FINGER, p);
}

void SdlPlatform::OnMouseMotion(const SDL_Event& e) {
    if (!mouseDown_ || e.motion.which == SDL_TOUCH_MOUSEID) return;
    Input::FingerMove(MOUSE_FINGER, WindowToGame(static_cast<float>(e.motion.x),
                                                 static_cast<float>(e.motion.y), true, nullptr));
}

void SdlPlatform::OnMouseUp(const SDL_Event& e) {
    if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return;
    mouseDown_ = false;
    Input::FingerUp(MOUSE_FINGER, WindowToGame(static_cast<float>(e.button.x),
                                               static_cast<float>(e.button.y), true, nullptr));
}

void SdlPlatform::OnFinger(const SDL_Event& e) {
    int dw = 0, dh = 0;
    SDL_GetRendererOutputSize(impl_->renderer, &dw, &dh);
    bool inside = false;
    Vec2 p =
        area_.ToGame({e.tfinger.x * static_cast<float>(dw), e.tfinger.y * static_cast<float>(dh)},
                     e.type != SDL_FINGERDOWN, &inside);
    int id = FingerIdOf(e.tfinger.fingerId);
    if (e.type == SDL_FINGERDOWN && inside) Input::FingerDown(id, p);
    if (e.type == SDL_FINGERMOTION) Input::FingerMove(id, p);
    if (e.type == SDL_FINGERUP) Input::FingerUp(id, p);
}

void SdlPlatform::OnKeyDown(const SDL_Event& e) {
    if (e.key.repeat) return;
    SDL_Keycode k = e.key.keysym.sym;
    // With a modifier held the keys are someone else's (the desktop's shortcuts).
    const bool plain = (e.key.keysym.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) == 0;
    if (plain) keysHeld_ |= KeyBitOf(k);
    if (plain && k == SDLK_p) AppEvents::PostPause();
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) AppEvents::PostBack();
    bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT);
    if (k == SDLK_F11 || altEnter) ToggleFullscreen();
}

void SdlPlatform::OnKeyUp(const SDL_Event& e) {
    keysHeld_ &= ~KeyBitOf(e.key.keysym.sym);
}

void SdlPlatform::MoveKeyFinger() {
    const auto w = static_cast<float>(Screen::Width());
    if (keysHeld_ == 0) {
        if (keyFingerDown_) Input::FingerUp(KEY_FINGER, keyFinger_);
        keyFingerDown_ = false;
        return;
    }
    if (!keyFingerDown_) {
        keyFinger_ = {w / 2, -1};
        Input::FingerDown(KEY_FINGER, keyFinger_);
        keyFingerDown_ = true;
        return;
    }
    const int dir =
        ((keysHeld_ & KEYS_RIGHT) != 0 ? 1 : 0) - ((keysHeld_ & KEYS_LEFT) != 0 ? 1 : 0);
    if (dir == 0) return;
    const float step = static_cast<float>(dir) * KEY_SPEED * w * Time::UnscaledDeltaTime();
    keyFinger_.x = Clamp(keyFinger_.x + step, -w / 2, w * 3 / 2);
    Input::FingerMove(KEY_FINGER, keyFinger_);
}

void SdlPlatform::OnDeviceReset() {
    // Every texture is gone with the device: start the caches afresh.
    impl_->context =
        std::make_unique<RenderContext>(impl_->renderer, area_.width, area_.height, accelerated_);
}

void SdlPlatform::OnShown() {
    minimized_ = false;
    lastCounter_ = 0;  // the time away is not one long frame
}

void SdlPlatform::OnFocusLost() {
    mouseDown_ = false;
    // Keys released while the window is away send it no key-up: the keys' finger lifts too.
    keysHeld_ = 0;
    keyFingerDown_ = false;
    Input::CancelAll();
}

void SdlPlatform::OnWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            OnFocusLost();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            OnShown();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            OnFocusLost();
            AppEvents::PostFocus(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            AppEvents::PostFocus(true);
            break;
        default:
            break;
    }
}

double SdlPlatform::FrameSeconds() {
    uint64_t now = SDL_GetPerformanceCounter();
    double dt = lastCounter_ == 0 ? 1.0 / 60
                                  : static_cast<double>(now - lastCounter_) /
                                        static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    return std::clamp(dt, 0.0, MAX_FRAME_SECONDS);
}

void SdlPlatform::WaitWhilePaused() {
    SDL_WaitEventTimeout(nullptr, 100);
    lastCounter_ = 0;
}

void SdlPlatform::Draw(World& world) {
    SDL_Renderer* r = impl_->renderer;
    float alpha = settings_.interpolate ? Time::PhysicsAlpha() : 1.0f;
    // A frame that would put on the screen exactly what it shows (an idle menu) is not drawn
    // again: the signature pass costs a walk over the draw calls, drawing costs every pixel.
    impl_->context->BeginSignature();
    impl_->system.DrawFrame(*impl_->context, world, alpha);
    uint64_t signature = impl_->context->EndSignature();
    const Letterbox& was = impl_->shownArea;
    if (impl_->shown && signature == impl_->shownSignature && was.x == area_.x &&
        was.y == area_.y && was.width == area_.width && was.height == area_.height) {
        if (settings_.vsync) impl_->PaceAfterPresent();
        return;
    }
    SDL_RenderSetViewport(r, nullptr);
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_Rect view{area_.x, area_.y, area_.width, area_.height};
    SDL_RenderSetViewport(r, &view);
    impl_->system.DrawFrame(*impl_->context, world, alpha);
    SDL_RenderPresent(r);
    ++impl_->presented;
    impl_->shown = true;
    impl_->shownSignature = signature;
    impl_->shownArea = area_;
    if (settings_.vsync) impl_->PaceAfterPresent();
}

uint64_t SdlPlatform::framesPresented() const {
    return impl_->presented;
}

std::shared_ptr<Picture> SdlPlatform::CaptureFrame(World& world) {
    // After a present the back buffer is undefined, so the frame is drawn again (same state)
    // and read before anything is shown.
    SDL_Renderer* r = impl_->renderer;
    SDL_Rect view{area_.x, area_.y, area_.width, area_.height};
    SDL_RenderSetViewport(r, &view);
    impl_->system.DrawFrame(*impl_->context, world);
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, area_.width, area_.height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s || SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        Log(std::string("sdl: cannot read the frame back: ") + SDL_GetError());
        SDL_FreeSurface(s);
        return nullptr;
    }
    return Picture::FromSurface(s);
}

const RenderContext* SdlPlatform::context() const {
    return impl_->context.get();
}

std::string SdlPlatform::rendererName() const {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(impl_->renderer, &info) == 0 && info.name ? info.name : "";
}

void SdlPlatform::ToggleFullscreen() {
    SDL_Window* w = impl_->window;
    if (!fullscreen_) {
        SDL_GetWindowPosition(w, &windowed_.x, &windowed_.y);
        SDL_GetWindowSize(w, &windowed_.width, &windowed_.height);
        if (SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            Log(std::string("sdl: cannot go fullscreen: ") + SDL_GetError());
        else
            fullscreen_ = true;
    } else {
        if (SDL_SetWindowFullscreen(w, 0) != 0)
            Log(std::string("sdl: cannot leave fullscreen: ") + SDL_GetError());
        fullscreen_ = false;
        // Without a window manager nothing gives the window back its size and place, and the
        // game went on drawing for the screen's size inside it: they are set again here.
        SDL_SetWindowSize(w, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(w, windowed_.x, windowed_.y);
    }
    UpdateArea();
}

SdlPlatform::WindowRect SdlPlatform::windowRect() const {
    WindowRect r;
    SDL_GetWindowPosition(impl_->window, &r.x, &r.y);
    SDL_GetWindowSize(impl_->window, &r.width, &r.height);
    return r;
}

}  // namespace engine
