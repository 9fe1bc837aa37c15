#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "support/ScriptedPeer.h"

class HelloWorld;
namespace engine {
class Node;
}

namespace test_support {

// The terminal's main scene, headless, in the test process, talking to a
// scripted peer on its own loopback address. Each test writes a settings
// file pointing at that address before the scene starts, drives the scene
// through the engine's script runner (tap, type, key, advance) and looks at
// it through the scene dump and the messages the peer received.
class TerminalTest : public ::testing::Test {
protected:
    // The loopback address this test's peer (or, without a peer, the real
    // server) listens on and the settings point at: handed out afresh for
    // each test, so that tests running side by side never meet.
    virtual std::string peer_address() const { return address_; }
    // The test's position in its suite: stable, and distinct per test.
    static int test_index();
    // The settings file written before start: server address is the peer's.
    virtual int language() const { return 1; }
    // False when the test talks to another server on peer_address() (the
    // real scoring server): no scripted peer is made then.
    virtual bool use_scripted_peer() const { return true; }
    virtual int recorder() const { return 1; }
    virtual std::string join_code() const { return "DEMO2026"; }

    void SetUp() override;
    void TearDown() override;

    // Starts the main scene (after the test adjusted the peer or the file).
    void start();
    HelloWorld* scene() const;
    ScriptedPeer& peer() { return *peer_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }

    // The loop runs until `done` holds or `ms` of real time pass; false when
    // it never held. The bound is generous: a loaded machine (the whole test
    // command on two cores) must not turn a slow answer into a failure, and
    // a condition that holds returns at once.
    bool run_until(const std::function<bool()>& done, int ms = 20000);
    // The loop for `ms` of real time.
    void run_for(int ms);

    // Script commands; false (and a test failure) when the runner refuses.
    bool script(const std::string& lines);
    bool tap(engine::Point design);
    bool tap(const engine::Node* node);
    bool type(const std::string& text);
    // Moves the clock (manual) forward, running the timers that fall due.
    bool advance(double seconds);

    Json::Value dump() const;
    // Visible dump entries of a type (and, if given, a text).
    std::vector<Json::Value> entries(const std::string& type,
                                     const std::string& text = std::string()) const;
    // The first visible node of the scene tree whose dump entry matches.
    engine::Node* find_node(const std::string& type, const std::string& text = std::string()) const;
    engine::Node* find_node_by_tag(const std::string& type, int tag) const;
    // Saves a PNG under build/test-artifacts/<suite>/<name>.png.
    std::filesystem::path shot(const std::string& name);

    // Requests the peer received with a message ID.
    std::vector<Json::Value> sent(int id) const {
        return peer_ ? peer_->requests_with_id(id) : std::vector<Json::Value>();
    }
    bool wait_sent(int id, std::size_t count = 1);

    // The settings file's content as JSON (null when there is none).
    Json::Value settings_file() const;

    std::unique_ptr<ScriptedPeer> peer_;
    std::filesystem::path data_dir_;

private:
    std::string address_;
};

// A message as the server sends it: ID plus members by number.
Json::Value answer_message(int id);
// An answer 111 with `boards` (number, can be entered) and names.
Json::Value board_list_answer(const std::vector<std::pair<int, bool>>& boards,
                              const std::string& subtitle = "Round 1",
                              const std::string& home = "Northern Lights",
                              const std::string& away = "Harbour Club");

}  // namespace test_support
