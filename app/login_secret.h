#pragma once

#include <optional>
#include <string>

#include "app/settings.h"
#include "app/token_source.h"
#include "core/exception.h"
#include "pop3/pop3.h"

// A secret that cannot be had: the message names the source that failed,
// never a secret.
VELDIN_EXCEPTION(ESecretUnavailable, Exception);

// The login mechanism `text` names, letter case aside ("user", "plain",
// "xoauth2", "oauthbearer", "apop"; empty is "user"); nothing for any
// other text.
std::optional<TIdLoginMechanism> ParseLoginMechanism(const std::string& text);

// A secret from the first of its sources that is given: `value` when not
// empty, else the first line of the file named `file`, else the first line
// `command` writes on its standard output; empty when none is given.
// Raises ESecretUnavailable when the chosen file cannot be read or its
// first line is empty, or the command cannot run, ends with an exit code
// other than 0 or writes no first line.
std::string ReadSecret(const std::string& value, const std::string& file,
                       const std::string& command);

// The password, or access token, the login sends: from the password's
// sources; for xoauth2 and oauthbearer without any, from `tokens` with the
// OAuth settings. Raises ESecretUnavailable (or what `tokens` raises) when
// a chosen source fails, when an access token is wanted but neither given
// nor to be fetched, or when the token request's settings cannot be used.
std::string ObtainLoginSecret(const TRunSettings& settings,
                              TIdLoginMechanism mechanism,
                              const TTokenSource& tokens);
