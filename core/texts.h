#pragma once

// Every text of the program's own, as code page 932 (Shift_JIS) bytes, kept
// here and nowhere else. Nothing converts them: they reach the channels byte
// for byte. Formats use printf-style places; callers fill them with plain
// string operations, never by passing outside text as a format.
namespace texts {

// '%s' is not an integer (the run-time's conversion error)
inline constexpr char kNotAnInteger[] = "'%s' \x82\xcd\x90\xae\x90\x94\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

// server connection error
inline constexpr char kConnectFailed[] = "\x83T\x81[\x83o\x90\xda\x91\xb1\x83G\x83\x89\x81[";

// the connection to the server timed out
inline constexpr char kTimedOut[] = "\x83T\x81[\x83o\x82\xc6\x82\xcc\x90\xda\x91\xb1\x82\xaa\x83^\x83" "C\x83\x80\x83" "A\x83" "E\x83g\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// (number) ... failed to receive the mail
inline constexpr char kReceiveFailed[] = "\x94\xd4\x82\xcc\x83\x81\x81[\x83\x8b\x82\xcc\x8e\xf3\x90M\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// (number) ... failed to get the mail's header
inline constexpr char kHeaderFailed[] = "\x94\xd4\x82\xcc\x83\x81\x81[\x83\x8b\x82\xcc\x83w\x83" "b\x83_\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// (number) ... failed to get the mail's size
inline constexpr char kSizeFailed[] = "\x94\xd4\x82\xcc\x83\x81\x81[\x83\x8b\x82\xcc\x83T\x83" "C\x83Y\x8e\xe6\x93\xbe\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// (number) ... failed to delete the mail (single number)
inline constexpr char kDeleteFailed[] = "\x94\xd4\x82\xcc\x83\x81\x81[\x83\x8b\x82\xcc\x8d\xed\x8f\x9c\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// (number) ... an error occurred while deleting the mail (loop)
inline constexpr char kDeleteFailedInLoop[] = "\x94\xd4\x82\xcc\x83\x81\x81[\x83\x8b\x82\xcc\x8d\xed\x8f\x9c\x8e\x9e\x82\xc9\x88\xd9\x8f\xed\x82\xaa\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// run-time report: class, module, address, message, full stop
inline constexpr char kReportFormat[] = "%s\x82\xaa\x83\x82\x83W\x83\x85\x81[\x83\x8b %s \x82\xcc %p \x82\xc5\x94\xad\x90\xb6\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B\x0a%s%s";

// run-time I/O error text for a code without a text of its own
inline constexpr char kIoErrorFormat[] = "I/O \x83G\x83\x89\x81[ (%d)";

// a timer could not be obtained
inline constexpr char kTimerRefused[] = "\x83^\x83" "C\x83}\x81[\x82\xf0\x8e\xe6\x93\xbe\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

// the server does not offer UIDL
inline constexpr char kUidlRefused[] = "\x83T\x81[\x83o\x82\xaaUIDL\x82\xc9\x91\xce\x89\x9e\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1";

// the server's list of mails does not agree with its count
inline constexpr char kListMismatch[] = "\x83T\x81[\x83o\x82\xcc\x83\x81\x81[\x83\x8b\x88\xea\x97\x97\x82\xaa\x83\x81\x81[\x83\x8b\x90\x94\x82\xc6\x8d\x87\x82\xa2\x82\xdc\x82\xb9\x82\xf1";

// the UIDL file is in use by another run
inline constexpr char kUidlFileBusy[] = "UIDL\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x91\xbc\x82\xcc\x8e\xc0\x8ds\x82\xc9\x8eg\x82\xed\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb7";

// the UIDL file belongs to another account
inline constexpr char kUidlFileOtherAccount[] = "UIDL\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x95\xca\x82\xcc\x83" "A\x83J\x83" "E\x83\x93\x83g\x82\xcc\x82\xe0\x82\xcc\x82\xc5\x82\xb7";

// failed to read the UIDL file
inline constexpr char kUidlFileReadFailed[] = "UIDL\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// failed to write the UIDL file
inline constexpr char kUidlFileWriteFailed[] = "UIDL\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x8f\x91\x82\xab\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";

// the trace (--verbose): a command sent
inline constexpr char kTraceSent[] = "> ";

// the trace: a reply line read
inline constexpr char kTraceReceived[] = "< ";

// the trace: in place of a secret or anything made from one
inline constexpr char kTraceMasked[] = "****";

// the trace: the TLS session, its version ...
inline constexpr char kTraceTLS[] = "TLS ";

// ... and the peer it was checked for
inline constexpr char kTraceTLSPeer[] = " with ";

// the trace: the token request, its URL
inline constexpr char kTraceTokenPost[] = "token request: POST ";

// the trace: the token endpoint's answer, its status
inline constexpr char kTraceTokenStatus[] = "token request: HTTP status ";

}  // namespace texts
