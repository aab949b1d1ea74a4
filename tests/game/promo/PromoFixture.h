#pragma once
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/automation/Events.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/files/Files.h"
#include "engine/image/Picture.h"
#include "engine/input/Input.h"
#include "engine/loop/Engine.h"
#include "engine/platform/AppEvents.h"
#include "engine/prefs/PrefStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Screen.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"
#include "engine/ui/UI.h"
#include "game/ads/AdsManager.h"
#include "game/device/GameHelper.h"
#include "game/promo/ImageLoader.h"
#include "tests/support/DevServer.h"

/// Runs of the game's promotion parts against a devserver on a free port. The preference store
/// and the data folder last for the whole test, so each StartRun is a later start of the same
/// install; the date is `date` (day 100 of 2026 unless a test changes it).
class PromoTest : public ::testing::Test {
  protected:
    using json = nlohmann::json;
    static constexpr double FRAME = 1.0 / 60.0;
    std::unique_ptr<DevServer> server;
    std::filesystem::path data;
    std::unique_ptr<engine::PrefStore> prefs;
    std::unique_ptr<engine::Engine> engine;
    std::vector<json> events;
    engine::LocalDateTime date{2026, 4, 10, 12, 0, 0};
    int width = 540, height = 960;

    void SetUp() override {
        static std::atomic<int> counter{0};
        data = std::filesystem::temp_directory_path() /
               ("vormix_promo_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data);
        engine::Files::SetFolders(VORMIX_TEST_ASSETS, data);
        prefs = engine::PrefStore::OpenInMemory();
        engine::Prefs::SetCurrent(prefs.get());
        server = std::make_unique<DevServer>();
        ASSERT_TRUE(server->ok());
        UseServer();
        GameHelper::ClearCalls();
    }

    void TearDown() override {
        engine::Input::CancelAll();
        engine.reset();
        engine::AppEvents::Reset();
        engine::Time::SetTimeScale(1);
        engine::Controls::SetTapHandler(nullptr);
        engine::Events::SetSink(nullptr);
        engine::Settings::SetJson(json::object());
        engine::Clock::Reset();
        engine::Prefs::SetCurrent(nullptr);
        prefs.reset();
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    /// Points both service hosts at the devserver, with `extra` settings laid over.
    void UseServer(const json& extra = json::object()) {
        json s = {{"PAYMENT_HOST", "127.0.0.1"},
                  {"MINIGAME_HOST", "127.0.0.1"},
                  {"SERVICE_PORT", server->port()}};
        for (auto& [k, v] : extra.items()) s[k] = v;
        engine::Settings::SetJson(s);
    }

    /// The devserver's replies ("service" section) and pictures ("images" section).
    void Serve(const json& service, const json& images = json::object()) {
        server->SetState({{"service", service}, {"images", images}});
    }

    /// A new engine (a later start of the same install), built by `build`.
    void StartRun(const std::function<void(engine::World&)>& build) {
        engine::Input::CancelAll();
        engine.reset();
        events.clear();
        engine::Random::Seed(7);
        engine::Screen::SetSize(width, height);
        engine::Events::SetSink([this](const json& line) { events.push_back(line); });
        engine = std::make_unique<engine::Engine>();
        engine::Clock::SetStart(date, FRAME);
        build(engine->world());
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Frame(FRAME);
    }
    /// Runs frames (with a short real pause each, for the sockets) until `done`; false after
    /// `seconds` of real time. The limit only ends a run that went wrong: a loaded machine
    /// running the sanitized build can take several seconds for a few downloads and decodes.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Frame(FRAME);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    /// Runs until no transfer is in flight and the image cache's queue is empty (after at least
    /// `minFrames` frames), then two frames more: a downloaded picture is decoded before it is
    /// stored, so between two of the queue's downloads none is in flight, and a task waiting for
    /// a decode resumes in the frame after.
    bool Settle(int minFrames = 40) {
        Frames(minFrames);
        bool settled = RunUntil([this] {
            ImageLoader* loader = ImageLoader::Instance();
            return engine->http().InFlight() == 0 &&
                   (!loader || (!loader->isLoading && loader->listImages.empty()));
        });
        Frames(2);
        return settled;
    }

    /// The requests the devserver got whose path contains `part`.
    std::vector<std::string> Requested(const std::string& part) const {
        std::vector<std::string> out;
        for (auto& r : server->Requests())
            if (r.find(part) != std::string::npos) out.push_back(r);
        return out;
    }
    /// The "http" events of this run whose URL contains `part`.
    int HttpEvents(const std::string& part) const {
        int n = 0;
        for (auto& e : events)
            if (e["event"] == "http" && e["url"].get<std::string>().find(part) != std::string::npos)
                ++n;
        return n;
    }
    /// The URL of picture `name` on the devserver.
    std::string ImageUrl(const std::string& name) const {
        return server->base() + "/images/" + name;
    }
    /// A PNG of `w` × `h` pixels, as a devserver image entry.
    json Png(int w, int h, const std::string& file) const {
        auto pic = engine::Picture::Solid(w, h, 0x3366ccff);
        pic->SavePng(server->folder() / file);
        return {{"file", file}};
    }
};
