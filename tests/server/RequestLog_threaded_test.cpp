// The log's own writer thread: callers never wait for a stalled stream.
#include <gtest/gtest.h>

#include "CapturedStream_support.h"
#include "ServedEvent_support.h"
#include "server/RequestHandler.h"
#include "server/RequestLog.h"

using namespace servertest;

TEST(RequestLog, StalledStreamNeverHoldsUpTheCallerAndDropsAreCounted) {
    CapturedStream out;
    CapturedStream alerts;
    {
        server::RequestLogOptions options;
        options.capacity = 100;
        server::RequestLog log(&out, &alerts, options);
        out.stall();
        log.note("first");
        ASSERT_TRUE(wait_until([&] { return out.writer_blocked(); }));
        // The writer is stuck on the stream; a thousand lines more return at
        // once, the queue keeps what fits and counts the rest.
        for (int i = 0; i < 1000; ++i) log.request(1, 151, "ok: 1NT");
        EXPECT_EQ(log.dropped(), 900);
        log.alert("TD called to table 2");
        EXPECT_EQ(log.dropped(), 901);
        out.resume();
        ASSERT_TRUE(
            wait_until([&] { return out.text().find("901 lines dropped") != std::string::npos; }));
        log.alert("TD called to table 1");
    }
    const std::string text = out.text();
    EXPECT_NE(text.find(" first\n"), std::string::npos);
    EXPECT_NE(text.find("table 1 msg 151 ok: 1NT\n"), std::string::npos);
    EXPECT_NE(text.find("log: 901 lines dropped while the output was stalled"), std::string::npos);
    EXPECT_NE(text.find(" TD called to table 1\n"), std::string::npos);
    EXPECT_EQ(alerts.text(), "*** TD called to table 1 ***\n");
}

TEST(RequestLog, BatchKeepsItsOrderAndWhatDoesNotFitIsCounted) {
    CapturedStream out;
    {
        server::RequestLogOptions options;
        options.capacity = 3;
        server::RequestLog log(&out, nullptr, options);
        out.stall();
        log.note("first");
        ASSERT_TRUE(wait_until([&] { return out.writer_blocked(); }));
        std::vector<server::HandledRequest> batch(5);
        for (int i = 0; i < 5; ++i) {
            batch[i].table = i + 1;
            batch[i].message = 151;
            batch[i].outcome = server::Outcome::Accepted;
            batch[i].log_text = "ok: " + std::to_string(i + 1) + "C";
        }
        // The second is refused: its line names the address it came from.
        batch[1].outcome = server::Outcome::Refused;
        std::vector<server::IncomingRequest> incoming(5);
        for (auto& in : incoming) in.peer = "127.0.168.9";
        log.requests(incoming, batch);
        EXPECT_EQ(log.dropped(), 2);
        out.resume();
        ASSERT_TRUE(
            wait_until([&] { return out.text().find("2 lines dropped") != std::string::npos; }));
    }
    const std::string text = out.text();
    const std::size_t one = text.find("table 1 msg 151 ok: 1C\n");
    const std::size_t two = text.find(" from 127.0.168.9: table 2 msg 151 ok: 2C\n");
    const std::size_t three = text.find("table 3 msg 151 ok: 3C\n");
    ASSERT_NE(three, std::string::npos) << text;
    EXPECT_LT(one, two);
    EXPECT_EQ(text.find("from 127.0.168.9: table 1"), std::string::npos) << text;
    EXPECT_LT(two, three);
    EXPECT_EQ(text.find("table 4 msg"), std::string::npos) << text;
}

TEST(RequestLog, LogThatCannotBeWrittenStillLetsTheProgramEnd) {
    // The writer left behind may still touch the stream after the test.
    static CapturedStream* out = new CapturedStream;
    out->stall();
    {
        server::RequestLogOptions options;
        options.stop_grace = std::chrono::milliseconds(50);
        server::RequestLog log(out, nullptr, options);
        log.note("never written");
        ASSERT_TRUE(wait_until([&] { return out->writer_blocked(); }));
    }
    out->resume();
    ASSERT_TRUE(wait_until([&] { return out->text().find("never written") != std::string::npos; }));
}

TEST(RequestLog, GuardNoticesReachTheLogAndTheAlertStream) {
    CapturedStream out;
    CapturedStream alerts;
    server::AccessGuard guard;
    {
        server::RequestLog log(&out, &alerts);
        log.watch(guard);
        guard.check_recorder(2, 2, "127.0.1.80");
        guard.check_recorder(2, 2, "127.0.1.81");
        guard.release_recorder(2);
    }
    const std::string conflict =
        "recorder 2 (table 2) asked for from address 127.0.1.81 but bound to address "
        "127.0.1.80: refused; the TD can release the recorder";
    const std::string released = "recorder 2 released; its next request binds it to that address";
    EXPECT_NE(out.text().find(" " + conflict + "\n"), std::string::npos) << out.text();
    EXPECT_NE(out.text().find(" " + released + "\n"), std::string::npos) << out.text();
    EXPECT_EQ(alerts.text(), "*** " + conflict + " ***\n*** " + released + " ***\n");
}
