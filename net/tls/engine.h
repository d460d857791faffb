#pragma once

#include <cstddef>
#include <memory>
#include <string>

// What an encrypted session trusts and whom it expects at the other end.
struct TIdTLSOptions {
  // PEM file of trusted certificates; empty: the system's trust store.
  std::string CAFile;
  // The host name, or the dotted IPv4 address, the server's certificate
  // must be issued for.
  std::string PeerName;
  // PeerName is an address: it is checked as one, and no server name
  // indication is sent.
  bool PeerIsAddress = false;
};

// The client side of one TLS session (1.2 or newer) as a byte engine: the
// peer's ciphertext goes in through Feed, ciphertext for the peer comes out
// of TakeOutgoing; no socket is touched here. The certificate chain and the
// peer's name are verified during the handshake; nothing turns that off.
class TIdTLSEngine {
 public:
  enum class TStatus {
    kOk,         // done (handshake) or plaintext delivered (read)
    kNeedInput,  // more ciphertext from the peer is needed first
    kClosed,     // the peer ended the session
    kFailed,     // protocol, certificate or name failure; see Failure()
  };

  // Raises EIdTLSError when the settings cannot be used (an unreadable
  // CAFile, say).
  explicit TIdTLSEngine(const TIdTLSOptions& options);
  ~TIdTLSEngine();
  TIdTLSEngine(const TIdTLSEngine&) = delete;
  TIdTLSEngine& operator=(const TIdTLSEngine&) = delete;

  // Advances the handshake with what was fed so far.
  TStatus Handshake();
  void Feed(const char* bytes, std::size_t size);
  // The peer's stream has ended; nothing more will be fed.
  void FeedEnd();
  // Moves the ciphertext waiting for the peer to the end of `out`.
  void TakeOutgoing(std::string& out);

  // Decrypts up to `size` bytes into `into`; `got` is their number with
  // kOk.
  TStatus Read(char* into, std::size_t size, std::size_t& got);
  // Whether a Read would deliver without more input: kOk when plaintext is
  // held (decrypting records already fed, if need be), else what a Read
  // would answer.
  TStatus Peek();
  // Encrypts all of `bytes` for the peer; false on failure.
  bool Write(const char* bytes, std::size_t size);
  // Queues the notice that this side ends the session.
  void Close();

  // What went wrong, for messages.
  std::string Failure() const;
  // The protocol version of the finished handshake ("TLSv1.3"), for a
  // trace.
  std::string Version() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};
