#include "net/socket_library.h"

// The sockets are part of the system here: there is nothing to load.
void StartSocketLibrary() {}

void StopSocketLibrary() {}
