#pragma once
// Ctrl+C, a closed terminal or a polite kill: the run stops between frames and cleans up after itself.

// From here on SIGINT, SIGTERM and SIGHUP only mark the run interrupted.
void CatchInterrupts();
// Whether one came; on any thread.
bool Interrupted();
// A descriptor that is readable once one came, to wait on beside an input (poll); -1 before
// CatchInterrupts. A signal may reach any thread, so a wait cannot count on being woken by EINTR.
int InterruptDescriptor();
