// The Server Browser against the stand-in master and game servers on 127.0.0.1, in a headless UI
// library context: the list request on opening, the list on display, the password popup joining the
// server it was opened for, and the server's airfield adopted after the join.
#include <chrono>
#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "app/Settings.h"
#include "headless_ui.h"
#include "app/localisation.h"
#include "app/settings_store.h"
#include "net/game_client.h"
#include "net/game_protocol.h"
#include "net/server_browser.h"
#include "render/HelloTriangleApplication.h"
#include "sim/CameraState.h"
#include "support/test_game_server.h"
#include "support/test_master_server.h"
#include "ui/multiplayer_windows_logic.h"
#include "ui/ui_frame.h"
#include "ui/ui_window.h"

namespace {

using halvex::test::TestGameServer;
using halvex::test::TestMasterServer;

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class ServerBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        halvex::test::startHeadlessUi();
        resetUiFrameState();
        resetMultiplayerWindowsState();
        resetServerListForTests();
        disconnectGameServer();
        settings.airfield = "base";
        settings.mp_pilot_name = "Tester";
        savedSettings = app.settings;
        savedCamera = app.cameraState;
        app.settings = &settings;
        app.cameraState = &camera;
        app.uiHandOver.scale = 1.0f;
    }
    void TearDown() override {
        disconnectGameServer();
        resetServerListForTests();
        resetMultiplayerWindowsState();
        resetUiFrameState();
        app.settings = savedSettings;
        app.cameraState = savedCamera;
        halvex::test::stopHeadlessUi();
    }
    // One UI frame with the mouse at `mouse` and the left button as given: the Server Browser,
    // the server airfield step and the Chat window, as the frame composition builds them.
    void frame(ImVec2 mouse = ImVec2(-1, -1), bool down = false) { halvex::test::uiFrame(drawWindows, mouse, down); }
    static void drawWindows() {
        app.followServerAirfield();
        app.drawServerBrowserWindow();
        app.drawChatWindow();
    }
    // Where the button `label` of the window `title` is: the mouse is moved over the window until the
    // library reports the button's id as hovered.
    bool findButton(const char* title, const char* label, ImVec2& at) {
        for (int i = 0; i < 3; ++i) frame();  // a new popup measures itself before it shows
        ImGuiWindow* window = ImGui::FindWindowByName(trId(title));
        if (!window) return false;
        const ImGuiID id = ImHashStr(label, 0, window->ID);
        const ImVec2 min(window->Pos.x + 2.0f, window->Pos.y + 2.0f);
        const ImVec2 max(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
        ImGuiIO& io = ImGui::GetIO();
        io.MouseDown[0] = false;
        if (!halvex::test::hoverScan([] { halvex::test::uiFrame(drawWindows); }, min, max, ImVec2(12.0f, 6.0f), id))
            return false;
        at = io.MousePos;
        return true;
    }
    void click(ImVec2 at) { halvex::test::clickAt(drawWindows, at); }
    // The master server on 127.0.0.1 answers the Server Browser, opened and shown with the list it got.
    void openBrowserOn(const TestMasterServer& master) {
        settings.master_server = "127.0.0.1";
        settings.master_port = master.port();
        uiFrameState().showServerBrowserWindow = true;
        frame();
        ASSERT_TRUE(waitFor([] { return serverListState() == ServerListState::Updated; }, 5000));
        frame();
    }

    Settings settings;
    CameraState camera;
    Settings* savedSettings = nullptr;
    CameraState* savedCamera = nullptr;
};

TEST_F(ServerBrowserTest, OpeningAsksAtOnceAndReopeningAsksAgain) {
    TestMasterServer::Options options;
    options.answer = "1\nAlpha;127.0.0.1;4000;2;8;lake;0\n";
    TestMasterServer master(options);
    ASSERT_NE(master.port(), 0);
    settings.master_server = "127.0.0.1";
    settings.master_port = master.port();

    frame();
    EXPECT_EQ(serverListState(), ServerListState::NotRefreshed);  // closed: nothing asked
    uiFrameState().showServerBrowserWindow = true;
    frame();
    ASSERT_TRUE(waitFor([] { return serverListState() == ServerListState::Updated; }, 5000));
    EXPECT_EQ(master.connections(), 1);
    frame();
    ASSERT_EQ(multiplayerWindowsState().shownServers.size(), 1u);
    EXPECT_EQ(multiplayerWindowsState().shownServers[0].map, "lake");
    frame();
    EXPECT_EQ(master.connections(), 1);  // kept open: not again within 10 s

    uiFrameState().showServerBrowserWindow = false;
    frame();
    uiFrameState().showServerBrowserWindow = true;
    frame();
    EXPECT_TRUE(waitFor([&] { return master.connections() == 2; }, 5000));
    // The list survives closing the window.
    EXPECT_EQ(multiplayerWindowsState().shownServers.size(), 1u);
}

TEST_F(ServerBrowserTest, PasswordGoesToTheRowThePopupWasOpenedForThenTheAirfieldIsAdopted) {
    TestGameServer::Options lockedOptions;
    lockedOptions.password = "secret";
    lockedOptions.airfield = "lake";
    TestGameServer locked(lockedOptions);
    TestGameServer open;
    ASSERT_NE(locked.port(), 0);
    ASSERT_NE(open.port(), 0);
    TestMasterServer::Options options;
    options.answer = "2\nLocked;127.0.0.1;" + std::to_string(locked.port()) + ";0;8;lake;1\nOpen;127.0.0.1;" +
                     std::to_string(open.port()) + ";0;8;base;0\n";
    TestMasterServer master(options);
    ASSERT_NO_FATAL_FAILURE(openBrowserOn(master));
    MultiplayerWindowsState& st = multiplayerWindowsState();
    ASSERT_EQ(st.shownServers.size(), 2u);

    st.selectedServerRow = 0;
    ImVec2 join;
    ASSERT_TRUE(findButton("Multiplayer - Server Browser", "Join Selected Server", join));
    std::strcpy(st.passwordBuffer, "stale");
    click(join);
    ASSERT_TRUE(st.passwordTargetSet);
    EXPECT_EQ(st.passwordBuffer[0], '\0');  // the popup opens with an empty field
    EXPECT_EQ(st.passwordTarget.port, locked.port());

    // A refresh moves the rows while the popup is open: the selection now names the open server.
    std::swap(st.shownServers[0], st.shownServers[1]);
    std::strcpy(st.passwordBuffer, "secret");
    ImVec2 connect;
    ASSERT_TRUE(findButton("Server Password", "Connect", connect));
    click(connect);
    EXPECT_TRUE(locked.waitReceived(GameMessageType::Join, 1, 3000));
    EXPECT_EQ(open.received(GameMessageType::Join), 0);
    EXPECT_EQ(st.passwordBuffer[0], '\0');  // the password is not kept
    ASSERT_TRUE(waitFor([] { return gameConnectionState() == GameConnectionState::Connected; }, 5000));
    EXPECT_EQ(settings.airfieldReload, 0);

    // The next frame adopts the server's built-in airfield once, and the Chat window counts us.
    frame();
    EXPECT_EQ(settings.airfieldReload, 1);
    EXPECT_EQ(st.airfieldAppliedForPilotId, ownPilotId());
    std::ifstream file(settingsFolder() + "/halvex-air.cfg");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("airfield lake"), std::string::npos);
    settings.airfieldReload = 0;
    frame();
    EXPECT_EQ(settings.airfieldReload, 0);  // not again for the same pilot id

    disconnectGameServer();
    frame();
    EXPECT_EQ(st.airfieldAppliedForPilotId, 0u);
}

TEST_F(ServerBrowserTest, CancelClosesThePopupWithoutJoining) {
    TestGameServer::Options lockedOptions;
    lockedOptions.password = "secret";
    TestGameServer locked(lockedOptions);
    TestMasterServer::Options options;
    options.answer = "1\nLocked;127.0.0.1;" + std::to_string(locked.port()) + ";0;8;base;1\n";
    TestMasterServer master(options);
    ASSERT_NO_FATAL_FAILURE(openBrowserOn(master));
    MultiplayerWindowsState& st = multiplayerWindowsState();
    st.selectedServerRow = 0;
    ImVec2 join;
    ASSERT_TRUE(findButton("Multiplayer - Server Browser", "Join Selected Server", join));
    click(join);
    ImVec2 cancel;
    ASSERT_TRUE(findButton("Server Password", "Cancel", cancel));
    click(cancel);
    frame();
    EXPECT_FALSE(st.passwordTargetSet);
    EXPECT_EQ(gameConnectionState(), GameConnectionState::Disconnected);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(locked.received(GameMessageType::Join), 0);
}

TEST_F(ServerBrowserTest, EnterSendsTheChatLineEmptiesTheFieldAndKeepsTheFocus) {
    TestGameServer server;
    ASSERT_NE(server.port(), 0);
    connectGameServer("127.0.0.1", server.port(), "Tester", "", "vortex-nitro");
    ASSERT_TRUE(waitFor([] { return gameConnectionState() == GameConnectionState::Connected; }, 5000));
    uiFrameState().showChatWindow = true;
    ImGuiIO& io = ImGui::GetIO();
    io.KeyMap[ImGuiKey_Enter] = 13;
    MultiplayerWindowsState& st = multiplayerWindowsState();
    frame();
    frame();
    st.chatRefocus = true;  // as after a sent line: the field takes the keyboard focus
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_FALSE(st.chatRefocus);
    EXPECT_TRUE(io.WantTextInput);

    auto type = [&](const std::string& text) {
        for (char c : text) io.AddInputCharacter(static_cast<unsigned>(c));
        frame();
    };
    auto pressEnter = [&] {
        io.KeysDown[13] = true;
        frame();
        io.KeysDown[13] = false;
        for (int i = 0; i < 3; ++i) frame();  // the refocus of the next frame
    };
    type("hello");
    EXPECT_STREQ(st.chatInputBuffer, "hello");
    pressEnter();
    EXPECT_TRUE(server.waitReceived(GameMessageType::Chat, 1, 3000));
    EXPECT_EQ(st.chatInputBuffer[0], '\0');
    ASSERT_EQ(chatLog().size(), 1u);
    EXPECT_EQ(chatLog()[0].text, "hello");
    EXPECT_TRUE(io.WantTextInput);  // still typing: the next line needs no click

    type("again");
    pressEnter();
    EXPECT_TRUE(server.waitReceived(GameMessageType::Chat, 2, 3000));
    EXPECT_EQ(chatLog().size(), 2u);

    pressEnter();  // an empty field sends nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(server.received(GameMessageType::Chat), 2);
    EXPECT_EQ(chatLog().size(), 2u);
}

}  // namespace
