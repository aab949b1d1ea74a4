#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "engine/loop/Engine.h"
#include "game/core/EventFramework.h"

// Counts every allocation of this test program, so a post can be shown to allocate nothing.
namespace {
std::atomic<long> allocations{0};
}
void* operator new(std::size_t n) {
    ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return ::operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept {
    return ::operator new(n, t);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

constexpr double DT = 1.0 / 60;

// Writes "<tag><name>" into a shared journal for each call it hears.
struct Ear : engine::Component {
    std::string* journal = nullptr;
    std::string tag;
    std::function<void()> onHear;  // a side effect run during the post
    void Hear() {
        *journal += tag;
        if (onHear) onHear();
    }
    void HearOther() { *journal += tag + "'"; }
    void HearParam(void* p) { *journal += p ? "p" : "0"; }
};

struct EventDispatcherTest : ::testing::Test {
    engine::Engine engine;
    std::string journal;

    Ear& MakeEar(const std::string& tag) {
        auto& ear = engine.world().CreateObject("ear " + tag).AddComponent<Ear>();
        ear.journal = &journal;
        ear.tag = tag;
        return ear;
    }
    EventDispatcher& D() { return *EventDispatcher::Instance(); }
};

using EventDispatcherCases = EventDispatcherTest;

// One script per case: "R<x>" register, "X<x>" remove, "P" post OnSetScore, "Q" post
// OnSliderLevel, "C" clear all; x is a (ear a, Hear), b (ear b, Hear) or c (ear a, HearOther).
struct Case {
    const char* script;
    const char* calls;
    bool entryAfter;
};

TEST_F(EventDispatcherCases, ScriptedRegisterRemovePost) {
    const Case cases[] = {
        {"P", "", false},               // no entry is created by a post
        {"Ra Ra P", "aa", true},        // twice registered, twice called
        {"Ra Ra Xa P", "a", true},      // one remove leaves one call
        {"Ra Rb Ra Xa P", "ab", true},  // the last occurrence goes
        {"Ra Xa", "", true},            // the emptied entry stays...
        {"Ra Xa P", "", false},         // ...until the next post drops it
        {"Xa", "", false},              // remove without entry creates none
        {"Ra Xb Rc Xc P", "a", true},   // same object + other operation is another listener
        {"Ra Rb C P", "", false},
        {"Ra Q", "", true},  // other events do not reach it
    };
    Ear& a = MakeEar("a");
    Ear& b = MakeEar("b");
    auto listener = [&](char x) {
        if (x == 'a') return MakeListener<&Ear::Hear>(&a);
        if (x == 'b') return MakeListener<&Ear::Hear>(&b);
        return MakeListener<&Ear::HearOther>(&a);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        D().ClearAllListener();
        journal.clear();
        for (const char* p = c.script; *p; ++p) {
            switch (*p) {
                case 'R':
                    D().RegisterListener(EventID::OnSetScore, listener(*++p));
                    break;
                case 'X':
                    D().RemoveListener(EventID::OnSetScore, listener(*++p));
                    break;
                case 'P':
                    D().PostEvent(EventID::OnSetScore);
                    break;
                case 'Q':
                    D().PostEvent(EventID::OnSliderLevel);
                    break;
                case 'C':
                    D().ClearAllListener();
                    break;
                default:
                    break;
            }
        }
        EXPECT_EQ(journal, c.calls);
        EXPECT_EQ(D().HasEntry(EventID::OnSetScore), c.entryAfter);
        EXPECT_FALSE(D().HasEntry(EventID::OnSliderLevel));
    }
}

TEST_F(EventDispatcherTest, APostSeesTheListAsItWasWhenItBegan) {
    Ear& a = MakeEar("a");
    Ear& b = MakeEar("b");
    Ear& n = MakeEar("n");
    // a: removes b (already captured) and adds n (not captured); b still hears this post.
    bool done = false;
    a.onHear = [&] {
        if (std::exchange(done, true)) return;
        D().RemoveListener(EventID::OnSetScore, MakeListener<&Ear::Hear>(&b));
        D().RegisterListener(EventID::OnSetScore, MakeListener<&Ear::Hear>(&n));
    };
    D().RegisterListener(EventID::OnSetScore, MakeListener<&Ear::Hear>(&a));
    D().RegisterListener(EventID::OnSetScore, MakeListener<&Ear::Hear>(&b));
    D().PostEvent(EventID::OnSetScore);
    EXPECT_EQ(journal, "ab");
    journal.clear();
    D().PostEvent(EventID::OnSetScore);
    EXPECT_EQ(journal, "an");
}

TEST_F(EventDispatcherTest, NestedPostAndClearDuringAPost) {
    Ear& a = MakeEar("a");
    Ear& b = MakeEar("b");
    // a removes b, then posts again: the inner post no longer has b, the outer one does.
    bool done = false;
    a.onHear = [&] {
        if (std::exchange(done, true)) return;
        D().RemoveListener(EventID::OnSetScore, MakeListener<&Ear::Hear>(&b));
        journal += "[";
        D().PostEvent(EventID::OnSetScore);
        journal += "]";
    };
    D().RegisterListener(EventID::OnSetScore, MakeListener<&Ear::Hear>(&a));
    D().RegisterListener(EventID::OnSetScore, MakeListener<&Ear::Hear>(&b));
    D().PostEvent(EventID::OnSetScore);
    EXPECT_EQ(journal, "a[a]b");
    EXPECT_EQ(D().ListenerCount(EventID::OnSetScore), 1u);

    // Clearing inside a post: this post finishes its list, the map is empty afterwards.
    journal.clear();
    D().RegisterListener(EventID::OnSetScore, MakeListener<&Ear::Hear>(&b));
    a.onHear = [&] { D().ClearAllListener(); };
    D().PostEvent(EventID::OnSetScore);
    EXPECT_EQ(journal, "ab");
    EXPECT_FALSE(D().HasEntry(EventID::OnSetScore));
}

TEST_F(EventDispatcherTest, ShortcutsCreateTheDispatcherObjectAndPassTheParameter) {
    EXPECT_FALSE(EventDispatcher::HasInstance());
    Ear& a = MakeEar("a");
    EventDispatcherExtension::RegisterListener(&a, EventID::OnSoundBreak,
                                               MakeListener<&Ear::HearParam>(&a));
    ASSERT_TRUE(EventDispatcher::HasInstance());
    engine::GameObject* object = engine.world().FindObject("Singleton - EventDispatcher");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetComponent<EventDispatcher>(), EventDispatcher::Instance());
    int value = 7;
    EventDispatcherExtension::PostEvent(&a, EventID::OnSoundBreak, &value);
    EventDispatcherExtension::PostEvent(&a, EventID::OnSoundBreak);
    EXPECT_EQ(journal, "p0");
}

TEST_F(EventDispatcherTest, ASecondDispatcherRemovesItselfAndTheFirstKeepsItsListeners) {
    Ear& a = MakeEar("a");
    EventDispatcherExtension::RegisterListener(&a, EventID::OnSetScore,
                                               MakeListener<&Ear::Hear>(&a));
    EventDispatcher* first = EventDispatcher::Instance();
    auto& second = engine.world().CreateObject("second");
    second.AddComponent<EventDispatcher>();
    EXPECT_TRUE(second.IsDestroying());
    engine.Frame(DT);
    EXPECT_EQ(engine.world().FindObject("second"), nullptr);
    EXPECT_EQ(EventDispatcher::Instance(), first);
    EventDispatcherExtension::PostEvent(&a, EventID::OnSetScore);
    EXPECT_EQ(journal, "a");
}

TEST_F(EventDispatcherTest, ADestroyedDispatcherIsReplacedByAnEmptyOne) {
    Ear& a = MakeEar("a");
    EventDispatcherExtension::RegisterListener(&a, EventID::OnSetScore,
                                               MakeListener<&Ear::Hear>(&a));
    engine.world().Destroy(EventDispatcher::Instance()->gameObject());
    EXPECT_FALSE(EventDispatcher::HasInstance());
    engine.Frame(DT);
    EventDispatcherExtension::PostEvent(&a, EventID::OnSetScore);
    EXPECT_EQ(journal, "");
    EXPECT_FALSE(EventDispatcher::Instance()->HasEntry(EventID::OnSetScore));
}

// The car change: the old car's listener stays registered but its object is gone.
TEST_F(EventDispatcherTest, AListenerOfADestroyedObjectIsNotCalled) {
    Ear& oldCar = MakeEar("old");
    EventDispatcherExtension::RegisterListener(&oldCar, EventID::OnSoundBreak,
                                               MakeListener<&Ear::Hear>(&oldCar));
    engine.world().Destroy(oldCar.gameObject());
    engine.Frame(DT);
    Ear& newCar = MakeEar("new");
    EventDispatcherExtension::RegisterListener(&newCar, EventID::OnSoundBreak,
                                               MakeListener<&Ear::Hear>(&newCar));
    EventDispatcherExtension::PostEvent(&newCar, EventID::OnSoundBreak);
    EXPECT_EQ(journal, "new");
}

int freeCalls = 0;
void FreeListener() {
    ++freeCalls;
}

TEST_F(EventDispatcherTest, APostWithoutParameterAllocatesNothing) {
    Ear& a = MakeEar("a");
    std::string quiet;  // long enough that appending would allocate; the listener below does not
    D().RegisterListener(EventID::OnSetScore, MakeListener<&Ear::HearParam>(&a));
    D().RegisterListener(EventID::OnSetScore, MakeListener<&FreeListener>());
    D().RegisterListener(EventID::OnSliderLevel, MakeListener<&FreeListener>());
    a.journal = &quiet;
    quiet.reserve(4096);
    D().PostEvent(EventID::OnSetScore);  // warm-up
    freeCalls = 0;
    long before = allocations.load();
    for (int i = 0; i < 1000; ++i) {
        EventDispatcherExtension::PostEvent(&a, EventID::OnSetScore);
        EventDispatcherExtension::PostEvent(&a, EventID::OnSoundBreak);  // no entry
    }
    EXPECT_EQ(allocations.load() - before, 0);
    EXPECT_EQ(freeCalls, 1000);
}

}  // namespace
