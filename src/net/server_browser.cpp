// Placeholder until the server browser lands: no query thread is ever started.
#include "net/server_browser.h"

void joinServerListThread() {}
