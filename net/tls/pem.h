#pragma once

#include <string>
#include <vector>

// Replaces `blocks` with the certificate blocks of PEM `text`, in order,
// each from its "-----BEGIN CERTIFICATE-----" to the end of its "-----END
// CERTIFICATE-----", line ends and all, for a decoder that reads such
// blocks. Text around and between them, other blocks (keys, lists) among
// it, is passed over. False when a block does not end before the next one
// begins, or at all; `blocks` then holds those before it.
bool SplitCertificates(const std::string& text,
                       std::vector<std::string>& blocks);
