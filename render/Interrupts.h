#pragma once
// Ctrl+C, a closed terminal or a polite kill: the run stops between frames and cleans up after itself.

// From here on SIGINT, SIGTERM and SIGHUP only mark the run interrupted.
void CatchInterrupts();
// Whether one came; on any thread.
bool Interrupted();
