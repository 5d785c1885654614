#pragma once
// One line of the multiplayer chat log.
#include <string>

struct ChatLine {
    std::string sender;  // pilot name ("Me", "Pilot" when unknown)
    std::string text;    // as sent, at most 128 bytes
    std::string time;    // local time of arrival, "%H:%M:%S"
};
