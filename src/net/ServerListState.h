#pragma once
// The server browser's query state, a plain integer.
struct ServerListState {
    enum : int {
        NotRefreshed = 0,
        Querying = 1,
        Updated = 2,
        Failed = 3,
    };
};
