/*
 * Tests SDL event handling. pollEvents takes events from a given source until it is empty or a
 * quit arrives, handing each one to handleEvent. handleEvent forwards events to the user-interface
 * hooks, applies developer trim keys to Settings, and keeps window size, mouse motion and the open
 * joystick in EventState. FakeUi and Queue replace the UI library hooks and the SDL queue, so most
 * tests need no window; only the joystick test initialises SDL, for a virtual device.
 */
#include "app/entry/events.h"

#include <deque>
#include <vector>

#include <gtest/gtest.h>

#include "app/Settings.h"

namespace {

// Value-initialised, so every union field the helper does not set reads as zero.
SDL_Event keyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event ofType(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event resized(int w, int h) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_RESIZED;
    e.window.data1 = w;
    e.window.data2 = h;
    return e;
}

// Hooks that record what reaches the user interface instead of calling the library.
struct FakeUi {
    bool wantsKeyboard = false;
    std::vector<Uint32> received;
    std::vector<bool> relativeModeCalls;
    EventHooks hooks() {
        EventHooks h;
        h.uiWantsKeyboard = [this] { return wantsKeyboard; };
        h.uiProcessEvent = [this](const SDL_Event& e) { received.push_back(e.type); };
        h.setRelativeMouseMode = [this](bool on) { relativeModeCalls.push_back(on); };
        return h;
    }
};

// Feeds a fixed queue and counts how many events were taken from it.
struct Queue {
    std::deque<SDL_Event> events;
    int taken = 0;
    // Returning false on an empty queue ends polling. taken lets a test see exactly where polling
    // stopped.
    std::function<bool(SDL_Event&)> source() {
        return [this](SDL_Event& out) {
            if (events.empty()) return false;
            out = events.front();
            events.pop_front();
            ++taken;
            return true;
        };
    }
};

// The quit ends polling at once, so the two events after it stay queued. The quit itself is not
// forwarded, and the queued LEFT key never changes modelYaw.
TEST(Events, QuitInTheMiddleStopsPollingAndIsNotPassedOn) {
    Settings settings;
    EventState state;
    FakeUi ui;
    Queue q;
    q.events = {keyDown(SDLK_a), ofType(SDL_QUIT), keyDown(SDLK_LEFT), resized(800, 600)};
    pollEvents(state, settings, ui.hooks(), q.source());
    EXPECT_FALSE(state.running);
    EXPECT_EQ(q.taken, 2) << "events after the quit stay in the queue";
    EXPECT_EQ(q.events.size(), 2u);
    EXPECT_EQ(ui.received, std::vector<Uint32>{SDL_KEYDOWN});
    EXPECT_FLOAT_EQ(settings.modelYaw, 0.0f);
}

// pollEvents sets running back to true before draining, and every non-quit event reaches the UI.
TEST(Events, PollingSetsRunningAgainAndDrainsTheQueue) {
    Settings settings;
    EventState state;
    state.running = false;
    FakeUi ui;
    Queue q;
    q.events = {keyDown(SDLK_a), ofType(SDL_KEYUP), ofType(SDL_TEXTINPUT)};
    pollEvents(state, settings, ui.hooks(), q.source());
    EXPECT_TRUE(state.running);
    EXPECT_TRUE(q.events.empty());
    EXPECT_EQ(ui.received.size(), 3u);
}

// Escape clears running whatever modifiers are held. Unlike SDL_QUIT, it does not stop the loop,
// and both keys are forwarded.
TEST(Events, EscapeQuitsWithAnyModifierButPollingGoesOn) {
    for (Uint16 mod : {Uint16(KMOD_NONE), Uint16(KMOD_LCTRL), Uint16(KMOD_RSHIFT | KMOD_RCTRL)}) {
        Settings settings;
        EventState state;
        FakeUi ui;
        Queue q;
        q.events = {keyDown(SDLK_ESCAPE, mod), keyDown(SDLK_a)};
        pollEvents(state, settings, ui.hooks(), q.source());
        EXPECT_FALSE(state.running) << "mod " << mod;
        EXPECT_TRUE(q.events.empty());
        EXPECT_EQ(ui.received.size(), 2u);
    }
}

// With either Ctrl held, trim keys are ignored but still forwarded. tailAxisAlongX starts true and
// would flip on x.
TEST(Events, DeveloperKeyWithCtrlDoesNothingButReachesTheUi) {
    for (Uint16 mod : {Uint16(KMOD_LCTRL), Uint16(KMOD_RCTRL)}) {
        Settings settings;
        EventState state;
        FakeUi ui;
        handleEvent(keyDown(SDLK_LEFT, mod), state, settings, ui.hooks());
        handleEvent(keyDown(SDLK_x, mod), state, settings, ui.hooks());
        EXPECT_FLOAT_EQ(settings.modelYaw, 0.0f);
        EXPECT_TRUE(settings.tailAxisAlongX);
        EXPECT_EQ(ui.received.size(), 2u);
        EXPECT_TRUE(state.running);
    }
}

// While the UI claims the keyboard, trim keys leave Settings alone, yet the event is still
// forwarded.
TEST(Events, DeveloperKeyDoesNothingWhileTheUiHasTheKeyboard) {
    Settings settings;
    EventState state;
    FakeUi ui;
    ui.wantsKeyboard = true;
    handleEvent(keyDown(SDLK_j), state, settings, ui.hooks());
    EXPECT_FLOAT_EQ(settings.mainX, Settings{}.mainX);
    EXPECT_EQ(ui.received.size(), 1u);
}

TEST(Events, DeveloperKeysChangeTheirTrimByOneStep) {
    struct Case {
        SDL_Keycode key;
        float Settings::*field;
        float expected;
    };
    const Settings d;
    // One degree in radians. Rotations step by one degree, scale by one percent, and positions by
    // 0.01. The pitch and roll rows expect plus or minus one step from zero, so their defaults are
    // zero.
    const float deg = 0.0174533f;
    const Case cases[] = {
        {SDLK_LEFT, &Settings::modelYaw, d.modelYaw - deg},   {SDLK_RIGHT, &Settings::modelYaw, d.modelYaw + deg},
        {SDLK_UP, &Settings::modelPitch, -deg},               {SDLK_DOWN, &Settings::modelPitch, deg},
        {SDLK_q, &Settings::modelRoll, -deg},                 {SDLK_e, &Settings::modelRoll, deg},
        {SDLK_LEFTBRACKET, &Settings::modelScale, d.modelScale * 0.99f},
        {SDLK_RIGHTBRACKET, &Settings::modelScale, d.modelScale * 1.01f},
        {SDLK_j, &Settings::mainX, d.mainX - 0.01f},          {SDLK_l, &Settings::mainX, d.mainX + 0.01f},
        {SDLK_u, &Settings::mainY, d.mainY - 0.01f},          {SDLK_o, &Settings::mainY, d.mainY + 0.01f},
        {SDLK_k, &Settings::mainZ, d.mainZ - 0.01f},          {SDLK_i, &Settings::mainZ, d.mainZ + 0.01f},
        {SDLK_f, &Settings::tailX, d.tailX - 0.01f},          {SDLK_h, &Settings::tailX, d.tailX + 0.01f},
        {SDLK_g, &Settings::tailY, d.tailY - 0.01f},          {SDLK_t, &Settings::tailY, d.tailY + 0.01f},
        {SDLK_r, &Settings::tailZ, d.tailZ - 0.01f},          {SDLK_y, &Settings::tailZ, d.tailZ + 0.01f},
    };
    for (const Case& c : cases) {
        Settings settings;
        EventState state;
        FakeUi ui;
        handleEvent(keyDown(c.key), state, settings, ui.hooks());
        EXPECT_NEAR(settings.*c.field, c.expected, 1e-7f) << SDL_GetKeyName(c.key);
    }
}

// Each handled key prints its field as name=value, and a bool prints as 0 or 1, so two x presses
// toggle 1 to 0 to 1. The unhandled a key prints nothing.
TEST(Events, DeveloperKeyPrintsLabelAndValue) {
    Settings settings;
    testing::internal::CaptureStdout();
    applyDeveloperKey(SDLK_LEFT, settings);
    applyDeveloperKey(SDLK_x, settings);
    applyDeveloperKey(SDLK_x, settings);
    applyDeveloperKey(SDLK_a, settings);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "modelYaw=-0.0174533\ntailAxisAlongX=0\ntailAxisAlongX=1\n");
}

TEST(Events, ResizeStoresTheNewSize) {
    Settings settings;
    EventState state;
    FakeUi ui;
    handleEvent(resized(1280, 720), state, settings, ui.hooks());
    EXPECT_EQ(state.width, 1280);
    EXPECT_EQ(state.height, 720);
}

// While the cursor is hidden, a button press is not forwarded, and a motion event to the last
// stored position counts as no motion. A real move shows the cursor, turns relative mouse mode
// off, forwards the motion, stores the position and stamps lastMouseMotion with previousTick.
// After that, clicks are forwarded.
TEST(Events, MotionShowsTheCursorAndIsPassedOnWhileAClickIsNot) {
    Settings settings;
    settings.cursorShown = false;
    EventState state;
    state.lastMouseX = 10;
    state.lastMouseY = 20;
    state.lastMouseMotion = 1;
    state.previousTick = 9000;
    FakeUi ui;

    handleEvent(ofType(SDL_MOUSEBUTTONDOWN), state, settings, ui.hooks());
    handleEvent(motion(10, 20), state, settings, ui.hooks());  // same position: not a motion
    EXPECT_TRUE(ui.received.empty());
    EXPECT_FALSE(settings.cursorShown);
    EXPECT_EQ(state.lastMouseMotion, 1u);

    handleEvent(motion(11, 20), state, settings, ui.hooks());
    EXPECT_TRUE(settings.cursorShown);
    EXPECT_EQ(ui.relativeModeCalls, std::vector<bool>{false});
    EXPECT_EQ(ui.received, std::vector<Uint32>{SDL_MOUSEMOTION});
    EXPECT_EQ(state.lastMouseX, 11);
    EXPECT_EQ(state.lastMouseMotion, 9000u);

    handleEvent(ofType(SDL_MOUSEBUTTONDOWN), state, settings, ui.hooks());
    EXPECT_EQ(ui.received.back(), Uint32(SDL_MOUSEBUTTONDOWN));
}

// Opens an SDL virtual game controller so that handleEvent can close a real joystick. A removal
// event with another instance id leaves it open, while one with its own id closes it and sets the
// pointer to null. Both removals print the message with the event's id.
TEST(Events, RemovalOfTheOpenJoystickClosesIt) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 16, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    ASSERT_NE(joystick, nullptr);
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);

    Settings settings;
    EventState state;
    state.joystick = joystick;
    FakeUi ui;
    SDL_Event other{};
    other.type = SDL_JOYDEVICEREMOVED;
    // Offset so that the id cannot match the open joystick's instance id.
    other.jdevice.which = id + 1000;
    testing::internal::CaptureStdout();
    handleEvent(other, state, settings, ui.hooks());
    EXPECT_EQ(state.joystick, joystick) << "another device's removal leaves ours open";

    SDL_Event ours = other;
    ours.jdevice.which = id;
    handleEvent(ours, state, settings, ui.hooks());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(state.joystick, nullptr);
    EXPECT_EQ(out, "Joystick odpojen! ID = " + std::to_string(id + 1000) + "\nJoystick odpojen! ID = " +
                       std::to_string(id) + "\n");

    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace
