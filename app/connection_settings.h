#pragma once

#include "app/settings.h"
#include "pop3/pop3.h"

// Puts the port, the TLS mode, the trusted certificates, the address
// family and the wish to pipeline of `settings` on `client`. False, leaving
// the client as it was, when one of them cannot be used: a port outside
// 1-65535, a TLS mode other than "implicit", "starttls", "no" and empty
// (letter case aside), or an address family other than 0, 4 and 6. Such a run
// never connects, so it never falls back to plain text.
bool ApplyConnectionSettings(const TRunSettings& settings, TIdPOP3& client);
