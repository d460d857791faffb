#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "net/tcp_client.h"
#include "tests/support/fake_line_server.h"

// A fake line server on 127.0.0.1 and a client connected to it. Tests add
// the server's script through server() and then call Connect().
class ClientFixture : public ::testing::Test {
 protected:
  FakeLineServer& server() { return server_; }
  TIdTCPClient& client() { return *client_; }

  void Connect() {
    ASSERT_TRUE(server_.Start());
    client_->Host = "127.0.0.1";
    client_->Port = server_.port();
    client_->OpenConnection();
  }

  // Replaces the client by a derived one before Connect().
  void UseClient(std::unique_ptr<TIdTCPClient> client) {
    client_ = std::move(client);
  }

  void TearDown() override {
    client_->CloseConnection();
    server_.Stop();
    EXPECT_TRUE(server_.Errors().empty());
  }

 private:
  FakeLineServer server_;
  std::unique_ptr<TIdTCPClient> client_ = std::make_unique<TIdTCPClient>();
};
