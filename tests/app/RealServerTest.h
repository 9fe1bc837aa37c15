#pragma once
// A terminal fixture with the built scoring server beside it, on the demo
// event, started before each test and stopped after it. The server listens
// where the terminal's settings point (the test's own address) unless the
// fixture keeps a scripted peer there and names another address.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/Loopback.h"
#include "support/RealServer.h"

namespace test_support {

template <class Fixture>
class RealServerTest : public Fixture {
protected:
    // Where the server listens: the test's address, unless a scripted peer
    // already holds it.
    virtual std::string server_address() const {
        return this->use_scripted_peer() ? own_server_address_ : this->peer_address();
    }
    // False when another process started the server this test talks to.
    virtual bool own_server() const { return true; }

    void SetUp() override {
        Fixture::SetUp();
        if (this->HasFatalFailure() || !own_server()) return;
        if (this->use_scripted_peer()) own_server_address_ = loopback_address();
        server_ = std::make_unique<RealServer>(TT_SCORING_SERVER, TT_DEMO_EVENT, server_address());
        ASSERT_TRUE(server_->serving()) << server_->log();
    }
    void TearDown() override {
        Fixture::TearDown();
        // Neither secret reached the server's log.
        if (server_) {
            const std::string log = server_->log();
            EXPECT_EQ(log.find("DEMO2026"), std::string::npos) << "the join code is in the log";
            EXPECT_TRUE(log.find(td_password()) == std::string::npos)
                << "the TD password is in the log";
        }
        server_.reset();
    }

    RealServer& server() { return *server_; }
    std::string server_log() const { return server_ ? server_->log() : std::string(); }

    // The demo event's TD password, read where the TD keeps it; tests
    // compare it without printing it.
    static std::string td_password() { return event_td_password(TT_DEMO_EVENT); }

    std::unique_ptr<RealServer> server_;

private:
    std::string own_server_address_;
};

}  // namespace test_support
