#pragma once
// The network radio: a TCP server (port 2600, or HALVEXAIR_RADIO_PORT) on a worker thread of its own
// that accepts one radio at a time and keeps the newest complete RadioFrame. The main thread only
// copies that frame under a mutex; the worker never blocks longer than about 200 ms.
#include "sim/RadioFrame.h"

#include <cstdint>
#include <string>

// Link state as the log line and the user interface show it.
enum RadioLinkStatus : int32_t {
    RadioLinkOff = 0,        // disabled, or never started
    RadioLinkListening = 1,  // server open, no radio sending frames
    RadioLinkConnected = 2,  // complete frames are arriving
    RadioLinkPortBusy = 3,   // the server could not be opened; retried every 3 s
};

constexpr uint16_t kRadioLinkDefaultPort = 2600;

// Enables or disables the link; the first enabling call starts the worker (which then runs until
// stopRadioLink). Called every frame-loop pass; disabling only closes the sockets.
void setRadioLinkEnabled(bool enabled);
// Current RadioLinkStatus (0..3).
int32_t radioLinkStatus();
// Text of a status value for a server on `port` ("off", "listening on port 2600", ...); "" for an
// unknown value.
std::string radioLinkStatusText(int32_t status, uint16_t port);
// Dotted-decimal address of the connected radio; empty when none.
std::string radioLinkPeerAddress();
// Six joystick-like axes and the 16 switch bits from the last frame; false (outputs untouched)
// unless the status is 2.
bool readRadioLinkChannels(int16_t axes[6], uint16_t* switches);
// Stops and joins the worker when it runs. Called once at shutdown.
void stopRadioLink();
// Starts the socket library once per process; true when available.
bool initWinsock();
// Sets the status (the worker thread only); when it changes, prints "> Halvex Zemra over network:
// <text>" first, so a reader that sees the new status finds the line already written.
void setRadioLinkStatus(int32_t status);
// The worker thread's body.
void radioLinkThreadMain();

// The TCP port the server opens: HALVEXAIR_RADIO_PORT when it holds a number 1..65535, else 2600.
// Read once when the worker starts, so tests (and end-to-end runs) can pick a free port.
uint16_t radioLinkPort();
// Decodes 38 little-endian wire bytes into a frame.
RadioFrame decodeRadioFrame(const uint8_t* bytes);
// The channel read-out of a frame: axes = twice a channel (clamped), switch bits at +-8192 (strict).
void radioFrameToChannels(const RadioFrame& frame, int16_t axes[6], uint16_t* switches);
// Stops the worker and returns the module to its start state (status off, no frame); for tests.
void resetRadioLinkForTests();
