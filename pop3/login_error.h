#pragma once

#include "net/exceptions.h"

// A login that cannot go on for a reason other than a refused reply (an
// APOP greeting without a timestamp, a server that answers a login's last
// step with another challenge). The message never holds a secret.
VELDIN_EXCEPTION(EIdLoginError, EIdException);
