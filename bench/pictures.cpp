// What a heavy or hostile picture costs: decoding a 4096 x 4096 PNG (on the picture thread),
// the main thread's share of such a decode, and refusing a PNG whose pixel data inflates to
// 200 MB behind a 1 x 1 header.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/image/Picture.h"
#include "engine/image/PictureDecoder.h"

namespace {

namespace fs = std::filesystem;

// A 4096 x 4096 picture with smooth gradients: about 1 MB as a PNG, 64 MB of pixels.
const fs::path& LargePng() {
    static const fs::path file = [] {
        fs::path f = fs::temp_directory_path() / "vormix_bench_4096.png";
        auto pic = engine::Picture::Solid(4096, 4096, 0);
        SDL_Surface* s = pic->surface();
        for (int y = 0; y < 4096; ++y) {
            auto* row = static_cast<uint8_t*>(s->pixels) + ptrdiff_t{y} * s->pitch;
            for (int x = 0; x < 4096; ++x) {
                uint8_t* p = row + ptrdiff_t{x} * 4;
                p[0] = static_cast<uint8_t>(x >> 4);
                p[1] = static_cast<uint8_t>(y >> 4);
                p[2] = static_cast<uint8_t>((x + y) >> 5);
                p[3] = 255;
            }
        }
        pic->SavePng(f);
        return f;
    }();
    return file;
}

std::vector<uint8_t> ReadAll(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BM_DecodePng4096(benchmark::State& state) {
    const std::vector<uint8_t> bytes = ReadAll(LargePng());
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(engine::DecodePicture(bytes, "bench"));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodePng4096)->Unit(benchmark::kMillisecond);

// The main thread only hands the file over and asks whether it is done, once a frame.
void BM_MainThreadShareOfABackgroundDecode(benchmark::State& state) {
    LargePng();
    engine::PictureDecoder::ResumeWhenDone(true);
    double mainSeconds = 0, polls = 0;
    for ([[maybe_unused]] auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        engine::PendingPicture pending = engine::PictureDecoder::DecodeFile(LargePng());
        auto handed = std::chrono::steady_clock::now();
        mainSeconds += std::chrono::duration<double>(handed - start).count();
        while (true) {
            auto ask = std::chrono::steady_clock::now();
            bool done = pending.done();
            mainSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - ask).count();
            ++polls;
            if (done) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(16));  // a frame
        }
        auto take = std::chrono::steady_clock::now();
        engine::DecodeResult result = pending.TakeResult();
        mainSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - take).count();
        // Freeing the pixels is the picture's owner's business, not the decode's.
        benchmark::DoNotOptimize(result);
    }
    state.counters["main_thread_ms"] = mainSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["frames_waited"] = polls / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MainThreadShareOfABackgroundDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1 x 1 pixel whose pixel data inflates to 200 MB: refused after inflating what a 1 x 1
// picture needs and one scratch buffer more.
void BM_RefuseInflatingPng(benchmark::State& state) {
    std::vector<uint8_t> raw(size_t{200} << 20, 0);
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> idat(packed);
    compress2(idat.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 9);
    idat.resize(packed);
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    auto chunk = [&png](const char* type, const std::vector<uint8_t>& body) {
        for (int shift : {24, 16, 8, 0}) png.push_back(static_cast<uint8_t>(body.size() >> shift));
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), body.begin(), body.end());
        png.insert(png.end(), {0, 0, 0, 0});
    };
    chunk("IHDR", {0, 0, 0, 1, 0, 0, 0, 1, 8, 6, 0, 0, 0});
    chunk("IDAT", idat);
    chunk("IEND", {});
    engine::SetLogSink([](std::string_view) {});
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(engine::DecodePicture(png, "bomb"));
    engine::SetLogSink(nullptr);
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_RefuseInflatingPng)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
