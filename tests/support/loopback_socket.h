// The test servers' sockets: bound to 127.0.0.1 only, so tests never reach beyond the machine.
#pragma once

#include <cstdint>

namespace halvex::test {

// A socket of type SOCK_DGRAM or SOCK_STREAM (close-on-exec) bound to 127.0.0.1:port (0: any free
// port), listening when a stream; its fd and the bound port in boundPort, or -1 when it cannot be made.
int openLoopbackSocket(int type, uint16_t port, uint16_t& boundPort);

}  // namespace halvex::test
