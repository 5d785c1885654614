/*
 * Checks that an outside name is 1 to 63 bytes from a small ASCII set, with no two adjacent
 * points.
 */
#include "app/plain_id.h"

bool isPlainId(std::string_view id) {
    if (id.empty() || id.size() > 63) return false;
    // Any ".." rejects the id, even inside a longer run of points such as "a...b".
    if (id.find("..") != std::string_view::npos) return false;
    for (char c : id) {
        if (!isPlainIdByte(c)) return false;
    }
    return true;
}

bool isPlainIdByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}
