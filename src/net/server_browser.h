#pragma once
// Server browser: master-server queries on a worker thread, one at a time.

// Joins the query thread when one was started. Called at shutdown.
void joinServerListThread();
