#pragma once

// The system's socket library, started before the first socket of the
// process and stopped after the last one (TIdComponent counts them).

// Raises EIdStackCanNotLoadWinsock when the library cannot be loaded and
// EIdStackInitializationFailed when it refuses to start.
void StartSocketLibrary();
void StopSocketLibrary();
