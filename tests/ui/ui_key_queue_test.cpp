// The keyboard queue that hands the library one press per frame: how events are shared out over
// frames, and taps shorter than a frame reaching a text field and a key check at a low frame rate.
#include <cstring>
#include <string>
#include <vector>

#include <SDL_events.h>
#include <SDL_keyboard.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "headless_ui.h"
#include "ui/ui_key_queue.h"

namespace {

UiKeyEvent down(int scancode, uint16_t modifiers = 0) { return {UiKeyEventKind::Down, scancode, modifiers, {}}; }
UiKeyEvent up(int scancode, uint16_t modifiers = 0) { return {UiKeyEventKind::Up, scancode, modifiers, {}}; }
UiKeyEvent text(const char* utf8) {
    UiKeyEvent e{UiKeyEventKind::Text, 0, 0, {}};
    std::strncpy(e.text.data(), utf8, e.text.size() - 1);
    return e;
}

// The events of each frame until the queue is empty, written as "D4 T:a U4 | ...".
std::string framesOf(const std::vector<UiKeyEvent>& events) {
    resetUiKeyQueue();
    for (const UiKeyEvent& e : events) queueUiKeyEvent(e);
    std::string out;
    for (int frame = 0; frame < 64; ++frame) {
        const std::vector<UiKeyEvent> taken = takeUiKeyEventsForFrame();
        if (taken.empty()) break;
        if (!out.empty()) out += " | ";
        for (size_t i = 0; i < taken.size(); ++i) {
            const UiKeyEvent& e = taken[i];
            if (i) out += ' ';
            if (e.kind == UiKeyEventKind::Text) out += std::string("T:") + e.text.data();
            else out += (e.kind == UiKeyEventKind::Down ? "D" : "U") + std::to_string(e.scancode);
        }
    }
    return out;
}

TEST(UiKeyQueue, OnePressPerFrameInTypedOrder) {
    const int a = SDL_SCANCODE_A, b = SDL_SCANCODE_B, bs = SDL_SCANCODE_BACKSPACE, shift = SDL_SCANCODE_LSHIFT,
              ctrl = SDL_SCANCODE_LCTRL;
    struct Case {
        const char* what;
        std::vector<UiKeyEvent> events;
        const char* frames;
    } const cases[] = {
        {"nothing", {}, ""},
        {"a tap: down and its text, the release a frame later", {down(a), text("a"), up(a)}, "D4 T:a | U4"},
        {"two quick taps of one key: each change in a frame of its own", {down(bs), up(bs), down(bs), up(bs)},
         "D42 | U42 | D42 | U42"},
        {"rolled keys: the second press waits", {down(a), text("a"), down(b), text("b"), up(a), up(b)},
         "D4 T:a | D5 T:b U4 | U5"},
        {"Shift held for a capital", {down(shift, KMOD_LSHIFT), down(a, KMOD_LSHIFT), text("A"), up(a, KMOD_LSHIFT),
                                       up(shift)},
         "D225 | D4 T:A | U4 U225"},
        {"text without a press (an input method)", {text("é"), text("ü"), down(a), text("a")},
         "T:é | T:ü D4 | T:a"},
        {"text after a press that is not its own waits", {down(bs), up(a), text("x")}, "D42 U4 | T:x"},
        {"releases alone share a frame", {up(a), up(b), up(bs)}, "U4 U5 U42"},
        {"Ctrl released before the letter of its chord",
         {down(ctrl, KMOD_LCTRL), down(a, KMOD_LCTRL), up(ctrl), up(a)}, "D224 | D4 | U224 U4"},
    };
    for (const Case& c : cases) EXPECT_EQ(framesOf(c.events), c.frames) << c.what;
    resetUiKeyQueue();
}

TEST(UiKeyQueue, BoundedAndKeepsReleases) {
    resetUiKeyQueue();
    for (int i = 0; i < 1000; ++i) queueUiKeyEvent(down(SDL_SCANCODE_A));
    queueUiKeyEvent(up(SDL_SCANCODE_A));  // still taken after the presses that fit
    queueUiKeyEvent(down(-1));            // no such key: dropped
    queueUiKeyEvent(down(512));
    int presses = 0, releases = 0;
    for (int frame = 0; frame < 2000; ++frame)
        for (const UiKeyEvent& e : takeUiKeyEventsForFrame()) {
            presses += e.kind == UiKeyEventKind::Down;
            releases += e.kind == UiKeyEventKind::Up;
        }
    EXPECT_EQ(presses, 256);
    EXPECT_EQ(releases, 1);
}

TEST(UiKeyQueue, EventsFromTheWindowingLibrary) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.mod = KMOD_LCTRL;
    UiKeyEvent k = uiKeyEventFromSdl(e);
    EXPECT_EQ(k.kind, UiKeyEventKind::Down);
    EXPECT_EQ(k.scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(k.modifiers, KMOD_LCTRL);
    e.type = SDL_KEYUP;
    EXPECT_EQ(uiKeyEventFromSdl(e).kind, UiKeyEventKind::Up);
    SDL_Event t{};
    t.type = SDL_TEXTINPUT;
    std::memset(t.text.text, 'x', sizeof t.text.text);  // unterminated: cut, never read past
    k = uiKeyEventFromSdl(t);
    EXPECT_EQ(k.kind, UiKeyEventKind::Text);
    EXPECT_EQ(std::string(k.text.data()), std::string(sizeof t.text.text - 1, 'x'));
}

// A text field and the Enter check of the welcome, drawn headless at a frame rate where whole taps
// fall between two frames.
class UiKeyFeed : public testing::Test {
protected:
    void SetUp() override {
        halvex::test::startHeadlessUi();
        resetUiKeyQueue();
        ImGuiIO& io = ImGui::GetIO();
        io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
        io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
        io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
        io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
        io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
    }
    void TearDown() override {
        resetUiKeyQueue();
        halvex::test::stopHeadlessUi();
    }
    // One frame at 20 frames a second: the queue's share, then a window with the field.
    void frame() {
        ImGuiIO& io = ImGui::GetIO();
        feedUiKeyEvents(io, takeUiKeyEventsForFrame());
        io.DeltaTime = 0.05f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(10, 10));
        ImGui::Begin("field");
        if (focusField) ImGui::SetKeyboardFocusHere();
        focusField = false;
        ImGui::InputText("##name", buffer, sizeof buffer);
        fieldActive = ImGui::IsItemActive();
        enterPresses += ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ? 1 : 0;
        ImGui::End();
        ImGui::Render();
    }
    void tap(int scancode) {
        queueUiKeyEvent(down(scancode));
        queueUiKeyEvent(up(scancode));
    }
    void type(const char* letters) {
        for (const char* c = letters; *c; ++c) {
            const char one[2] = {*c, 0};
            queueUiKeyEvent(down(SDL_SCANCODE_A + (*c - 'a')));
            queueUiKeyEvent(text(one));
            queueUiKeyEvent(up(SDL_SCANCODE_A + (*c - 'a')));
        }
    }
    void framesUntilTheQueueIsEmpty() {
        for (int i = 0; i < 40; ++i) frame();
    }
    char buffer[64] = {};
    bool focusField = true;
    bool fieldActive = false;
    int enterPresses = 0;
};

TEST_F(UiKeyFeed, QuickTapsBetweenFramesReachTheTextField) {
    frame();
    frame();
    ASSERT_TRUE(fieldActive);
    type("abcd");
    framesUntilTheQueueIsEmpty();
    EXPECT_STREQ(buffer, "abcd");
    // Two Backspace taps, then Left and Delete, each released before the next frame begins.
    tap(SDL_SCANCODE_BACKSPACE);
    tap(SDL_SCANCODE_BACKSPACE);
    framesUntilTheQueueIsEmpty();
    EXPECT_STREQ(buffer, "ab");
    tap(SDL_SCANCODE_LEFT);
    tap(SDL_SCANCODE_DELETE);
    type("x");
    framesUntilTheQueueIsEmpty();
    EXPECT_STREQ(buffer, "ax");
    // Ctrl+A selects the whole text even with Ctrl let go first (as a quick hand, or xdotool, does).
    queueUiKeyEvent(down(SDL_SCANCODE_LCTRL, KMOD_LCTRL));
    queueUiKeyEvent(down(SDL_SCANCODE_A, KMOD_LCTRL));
    queueUiKeyEvent(up(SDL_SCANCODE_LCTRL));
    queueUiKeyEvent(up(SDL_SCANCODE_A));
    type("z");
    framesUntilTheQueueIsEmpty();
    EXPECT_STREQ(buffer, "z");
}

TEST_F(UiKeyFeed, AQuickEnterTapIsSeenOnce) {
    frame();
    tap(SDL_SCANCODE_RETURN);
    framesUntilTheQueueIsEmpty();
    EXPECT_EQ(enterPresses, 1);
}

}  // namespace
