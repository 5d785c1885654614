#pragma once
// The game client's connection state, a plain integer as the frame loop and the windows poll it.
struct GameConnectionState {
    enum : int {
        Disconnected = 0,  // no worker, nothing connected
        Connecting = 1,    // worker started; the join request is unanswered
        Connected = 2,     // welcomed by the server
        Rejected = 3,      // the server refused the join; the reason is the error text
        Failed = 4,        // start-up, resolution, connection, send error or join time-out; worker ended
    };
};
