/*
 * Checks the TCP client socket against a loopback server, above all who keeps the descriptor open.
 * A Reader shares the descriptor with its socket: close() shuts the connection down at once, but
 * the number is released only when the Reader is gone too. Handle 0 stands for no connection,
 * which is why a real descriptor 0 has to be moved away.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "engine/base/TcpClientSocket.h"
#include "net/LoopbackServer.h"

namespace {

using engine::TcpClientSocket;
using test_support::loopback_address;
using test_support::LoopbackServer;

constexpr int kPort = LoopbackServer::kPort;

// F_GETFD fails for a number that is not open and leaves the connection itself untouched.
bool descriptor_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(TcpClientSocket, SendsAWholeLargeBuffer) {
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    TcpClientSocket socket;
    ASSERT_TRUE(socket.connect(server.address(), kPort));
    EXPECT_NE(socket.handle(), 0);
    const int peer = server.accept_one();
    ASSERT_GE(peer, 0);
    std::string data(3 * 1024 * 1024 + 17, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    std::string received;
    // The peer has to read while send_all() runs; with no reader the send would block once the
    // socket buffers are full.
    std::thread reader([&] { received = server.read_bytes(peer, data.size()); });
    EXPECT_EQ(socket.send_all(data.data(), static_cast<int>(data.size())),
              static_cast<int>(data.size()));
    reader.join();
    EXPECT_EQ(received, data);

    ASSERT_TRUE(server.write_all(peer, "answer"));
    char buf[16];
    EXPECT_EQ(socket.read(buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), "answer");
}

TEST(TcpClientSocket, CloseWakesABlockedReader) {
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    TcpClientSocket socket;
    ASSERT_TRUE(socket.connect(server.address(), kPort));
    ASSERT_GE(server.accept_one(), 0);
    TcpClientSocket::Reader reader = socket.reader();
    // Starts at 1 so that the 0 checked below must come from read(), which returns it at the end
    // of the stream.
    int result = 1;
    std::thread blocked([&] {
        char buf[16];
        result = reader.read(buf, sizeof buf);
    });
    // Whether the read has started blocking yet or not, shutdown ends it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    socket.close();
    blocked.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(socket.handle(), 0);
    EXPECT_FALSE(socket.reader().valid());
    EXPECT_EQ(socket.send_all("x", 1), -1);
}

TEST(TcpClientSocket, DescriptorStaysOpenWhileAReaderHoldsIt) {
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    TcpClientSocket socket;
    ASSERT_TRUE(socket.connect(server.address(), kPort));
    // Saved now because handle() reads 0 after the close.
    const int fd = socket.handle();
    auto reader = std::make_unique<TcpClientSocket::Reader>(socket.reader());
    socket.close();
    EXPECT_TRUE(descriptor_open(fd));  // shut down, not yet closed
    char buf[4];
    EXPECT_EQ(reader->read(buf, sizeof buf), 0);

    // A new connection cannot take the number the reader still holds.
    TcpClientSocket next;
    ASSERT_TRUE(next.connect(server.address(), kPort));
    EXPECT_NE(next.handle(), fd);
    reader.reset();
    EXPECT_FALSE(descriptor_open(fd));
}

TEST(TcpClientSocket, SocketNumberedZeroIsMovedAway) {
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    // With standard input closed, 0 is the lowest free number and the next socket gets it. Results
    // are gathered first and checked only after standard input is restored, since a failing ASSERT
    // would return early and leave it closed.
    const int saved_stdin = ::dup(0);
    ASSERT_GE(saved_stdin, 0);
    ::close(0);
    TcpClientSocket socket;
    const bool connected = socket.connect(server.address(), kPort);
    const int handle = socket.handle();
    const bool zero_free = !descriptor_open(0);
    socket.close();
    ::dup2(saved_stdin, 0);
    ::close(saved_stdin);
    ASSERT_TRUE(connected);
    EXPECT_GT(handle, 0);
    EXPECT_TRUE(zero_free);
}

TEST(TcpClientSocket, RefusedConnectLeavesHandleZero) {
    TcpClientSocket socket;
    const std::string nobody = loopback_address();
    EXPECT_FALSE(socket.connect(nobody, kPort));
    EXPECT_EQ(socket.handle(), 0);
    EXPECT_FALSE(socket.is_open());
    char buf[4];
    EXPECT_EQ(socket.read(buf, sizeof buf), -1);
    EXPECT_EQ(socket.send_all("x", 1), -1);
    // The parser is stricter than inet_aton(), which accepts "127.1" and the hexadecimal form.
    for (const char* address : {"", "localhost", "127.1", "0x7f.0.0.1", "127.0.0.34 ", "::1"})
        EXPECT_FALSE(socket.connect(address, kPort)) << address;
    // Valid ports run from 1 to 65535. Cut to 16 bits, 70000 would silently become 4464.
    EXPECT_FALSE(socket.connect(nobody, 0));
    EXPECT_FALSE(socket.connect(nobody, 70000));
}

TEST(TcpClientSocket, ConnectClosesTheOpenConnectionFirst) {
    LoopbackServer server(loopback_address());
    ASSERT_TRUE(server.listening());
    TcpClientSocket socket;
    ASSERT_TRUE(socket.connect(server.address(), kPort));
    const int first = server.accept_one();
    ASSERT_TRUE(socket.connect(server.address(), kPort));
    // The test never calls close(), so the end of stream at the first peer comes from the second
    // connect.
    EXPECT_TRUE(server.peer_closed(first));
    EXPECT_NE(socket.handle(), 0);
}

}  // namespace
