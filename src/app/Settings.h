#pragma once
// The values of the settings file plus the model's display trim, the airfield block, the per-model
// headspeeds and per-airfield start positions, and a few run-time flags. One instance, owned by the
// program entry for the whole run, used on the main thread only.
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "app/GraphicsSettings.h"
#include "world/AirfieldSettings.h"

// Host of the master server used until the settings file names another.
inline constexpr const char* kDefaultMasterServer = "master.halvex-air.net";

struct Settings {
    float modelYaw = 0.0f;        // display rotation about the vertical axis, radians (developer keys)
    float modelPitch = 0.0f;      // display rotation about the lateral axis, radians
    float modelRoll = 0.0f;       // display rotation about the longitudinal axis, radians
    float modelScale = 0.004f;    // model units to world units (model.cfg modelScale)
    float mainX = 0.0f;           // main rotor position trims (developer keys)
    float mainY = 0.12f;
    float mainZ = 0.0f;
    float tailX = 0.1f;           // tail rotor position trims (developer keys)
    float tailY = 0.0f;
    float tailZ = 0.0f;
    float tailPos = -951.079f;    // tail rotor position along the model (model.cfg tailPos)
    float tailPos2 = 0.0f;        // second tail rotor coordinate (model.cfg tailPos2)
    bool tailAxisAlongX = true;   // the tail rotor axis lies along x
    float mainPos = 182.675f;     // main rotor position along the model (model.cfg mainPos)
    float tailDiscRadius = 0.22f; // tail rotor disc size, world units
    float previousCollective = 0.0f;  // collective of the previous simulation step

    std::string model = "vortex-nitro";                           // own model id (folder under model/)
    std::map<std::string, std::array<int32_t, 3>> headspeeds;     // model id -> three headspeeds, rpm
    std::string airfield = "beach";                               // airfield id (folder under skybox/)
    std::map<std::string, std::array<float, 3>> resetPositions;   // airfield id -> start x, z, heading (radians)

    int32_t graphics = 2;               // graphics level: 0 low, 1 medium, 2 high, 3 user
    GraphicsSettings graphics_user;     // the user level's values (High preset by default)
    bool show_fps = false;
    int32_t fps_cap = 0;                // frames per second, 0 = none
    bool graphicsUserRead = false;      // a valid graphics_user line was read (or the Graphics page set it)
    bool graphicsKeySeen = false;       // a graphics or graphics_user line was read, valid or not
    std::string language;               // user-interface language code; empty until chosen
    int32_t stream_type = 0;            // screen sharing on when non-zero
    std::string stream_url;             // screen-sharing target "host:port"
    int32_t stream_format = 0;
    int32_t crash = 0;
    int32_t airfieldReload = 0;         // ReloadState of the airfield reload handshake
    bool cursorShown = true;            // the cursor is visible and mouse events go to the UI

    AirfieldSettings airfieldSettings;  // airfield.cfg values of the current airfield

    bool smoke_enabled = false;                          // the model has exhaust smoke
    std::array<float, 3> smoke_pos{0.0f, 0.0f, 0.0f};    // smoke origin, model units
    std::array<float, 3> smoke_dir{0.0f, -1.0f, 0.0f};   // smoke direction, model axes

    std::string master_server = kDefaultMasterServer;
    int32_t master_port = 27500;
    std::string mp_pilot_name = "Pilot";
    bool mp_show_pilot_names = true;
    bool show_stick_gimbals = true;
    int32_t gimbal_other_modes = 0;     // bits 1..4: stick modes 1..4 also shown by the gimbals
    bool show_headspeed_graph = true;
    bool sim_over_wifi = false;         // use the network radio when no joystick is open
    bool fps_advice = true;             // offer the low-frame-rate advice
    std::string gpu;                    // chosen GPU name, empty = automatic
    int32_t touch_rotate = 0;
    bool touch_swap_xy = false;
    bool touch_invert_x = false;
    bool touch_invert_y = false;
    bool vsync = false;
};
