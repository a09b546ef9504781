/*
 * Measures servers with ICMP echo requests and turns the results into texts and an arranged list
 * file. readServerList fills ServerEntry values. Each probe opens its own Socket, sends four
 * packets built by echoRequest and internetChecksum, and waits for each reply in awaitReply. The
 * round trip is worked out from the send tick that travels inside the packet. latencyText and
 * speedText format a ProbeResult, arrange puts answered servers first, and writeArrangedList saves
 * them; the identifier and sequence counters are shared by every probe in the process.
 */
#include "tools/speedtest/SpeedTest.h"

#include "common/ServerListLine.h"
#include "platform/TickCount.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace speedtest {
namespace {

// Atomic, so probes running on different threads draw distinct values until the counter wraps
// after 65535. Each request takes a fresh sequence, and awaitReply matches a reply by sequence
// alone.
std::atomic<std::uint16_t> identifierCounter{1};
std::atomic<std::uint16_t> sequenceCounter{1};
// Sixteen ICMP header bytes followed by the 512 pattern bytes that echoRequest writes.
constexpr std::size_t kPacketSize = 528;
constexpr std::size_t kReplyBuffer = 804;

// Must run straight after the failing call, before anything else can overwrite errno.
void diagnostic(const char* call) {
    std::fprintf(stderr, "Latendo: %s - error: %d\n", call, errno);
}

// Cut to the four bytes the packet carries. The unsigned subtraction in awaitReply still gives the
// right difference when the tick wraps between send and reply.
std::uint32_t tick32() {
    return static_cast<std::uint32_t>(platform::tickCount());
}

// Owns one ICMP socket and closes it on destruction. fd() is negative when neither kind of socket
// could be opened, and datagram() tells awaitReply whether replies arrive without an IP header.
class Socket {
  public:
    Socket() {
        fd_ = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        if (fd_ >= 0) return;
        // Without the right to raw sockets the kernel's ICMP datagram socket sends the same packet.
        fd_ = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        datagram_ = fd_ >= 0;
    }
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    bool datagram() const { return datagram_; }

  private:
    int fd_ = -1;
    bool datagram_ = false;
};

// Takes the first IPv4 address found. An empty host gives nothing without a lookup, and the lookup
// list is freed only after its address has been copied.
std::optional<sockaddr_in> resolve(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 ||
        found == nullptr)
        return std::nullopt;
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    ::freeaddrinfo(found);
    return address;
}

// Waits within one second for the echo reply with our sequence; its round trip, or -1.
int awaitReply(const Socket& socket, std::uint16_t sequence) {
    // One deadline covers the whole wait, so skipped packets use up the same second instead of
    // restarting it.
    const std::uint64_t deadline = platform::tickCount() + 1000;
    std::uint8_t reply[kReplyBuffer];
    for (;;) {
        const std::uint64_t now = platform::tickCount();
        if (now >= deadline) return -1;
        pollfd pfd{socket.fd(), POLLIN, 0};
        // Polls only for the time left; a timeout or a poll error ends the wait with -1.
        const int ready = ::poll(&pfd, 1, static_cast<int>(deadline - now));
        if (ready <= 0) return -1;
        const ssize_t n = ::recv(socket.fd(), reply, sizeof reply, 0);
        if (n < 0) {
            diagnostic("recvfrom()");
            return -1;
        }
        // A raw socket delivers the IP header first; a datagram socket only the ICMP message.
        const std::size_t ip =
            socket.datagram() ? 0 : static_cast<std::size_t>((reply[0] & 0x0f) * 4);
        // The IP header length is the low nibble of the first byte times four, so 0x45 gives 20. A
        // reply too short to hold that header plus the 16 ICMP bytes up to the tick is skipped.
        if (static_cast<std::size_t>(n) < ip + 16) continue;
        const std::uint8_t* icmp = reply + ip;
        std::uint16_t repliedSequence;
        std::memcpy(&repliedSequence, icmp + 6, 2);
        // Type 0 is an echo reply. Only the sequence is compared, not the identifier.
        if (icmp[0] != 0 || repliedSequence != sequence)
            continue;  // not the answer to this request
        std::uint32_t sent;
        std::memcpy(&sent, icmp + 12, 4);
        // The tick written into our own request comes back unchanged in the reply, so its
        // difference from the current tick is the round trip in tick units.
        return static_cast<int>(tick32() - sent);
    }
}

}  // namespace

// entries is cleared first, so Missing and Damaged leave it empty. The first line must be exactly
// the header once a trailing CR is dropped. Blank lines after it are skipped, and rows count only
// the kept lines, so the third nonblank server line gets row 2.
ListStatus readServerList(const std::string& path, std::vector<ServerEntry>& entries) {
    entries.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return ListStatus::Missing;
    std::string line;
    if (!std::getline(in, line)) return ListStatus::Damaged;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line != "[Network]") return ListStatus::Damaged;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        ServerEntry entry;
        auto [key, name, address] = common::parseServerListLine(line);
        entry.key = std::move(key);
        entry.name = std::move(name);
        entry.address = std::move(address);
        entry.row = static_cast<int>(entries.size());
        // Kept equal to the entry's row, so a result on its own still names its row.
        entry.result.row = entry.row;
        entries.push_back(entry);
    }
    return ListStatus::Ok;
}

std::string hostOf(const std::string& address) {
    const size_t colon = address.find(':');
    // "host:8080" gives "host", ":8080" is returned whole, and an address without a colon comes
    // back unchanged.
    return colon == std::string::npos || colon == 0 ? address : address.substr(0, colon);
}

std::string latencyText(const ProbeResult& result) {
    if (result.status != 0) return "连接超时";
    // A zero round trip shows as 1ms, the same floor that speedText uses.
    return std::to_string(result.roundTripMs == 0 ? 1 : result.roundTripMs) + "ms";
}

std::string speedText(const ProbeResult& result) {
    if (result.status != 0) return "--";
    const int t = result.roundTripMs == 0 ? 1 : result.roundTripMs;
    // With t = 100 this is 512000 / 102400 = 5.00 KB/s; t = 1 gives 500.00 KB/s.
    const float speed = 512000.0f / static_cast<float>(t * 1024);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f KB/s", static_cast<double>(speed));
    return text;
}

std::vector<ServerEntry> arrange(std::vector<ServerEntry> entries) {
    for (size_t p = 0; p < entries.size(); ++p) {
        for (size_t i = p + 1; i < entries.size(); ++i) {
            const int atP = entries[p].result.roundTripMs;
            const int atI = entries[i].result.roundTripMs;
            // Exchange sort: p's entry is swapped whenever it has no answer, or i's entry is
            // answered and faster. Round trips [-1, 30, 10] become [30, -1, 10], then [10, -1,
            // 30], then [10, 30, -1].
            if (atP < 0 || (atI >= 0 && atI < atP)) std::swap(entries[p], entries[i]);
        }
    }
    return entries;
}

bool writeArrangedList(const std::string& path, const std::vector<ServerEntry>& entries) {
    // Truncates any earlier file. Success is judged from the stream state after the flush, so a
    // failed write anywhere reports false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "[ArrangeNetwork]\r\n";
    for (const ServerEntry& e : entries)
        out << e.key << ',' << e.name << ':' << e.address << "\r\n";
    return static_cast<bool>(out.flush());
}

std::uint16_t internetChecksum(const std::uint8_t* data, std::size_t length) {
    std::uint32_t sum = 0;
    // Adds 16-bit words as they lie in memory, and an odd trailing byte on its own. The carries
    // are then folded back in, so 0x12345 becomes 0x2346, and the one's complement is returned.
    for (std::size_t i = 0; i + 1 < length; i += 2) {
        std::uint16_t word;
        std::memcpy(&word, data + i, 2);
        sum += word;
    }
    if (length % 2) sum += data[length - 1];
    while (sum >> 16) sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> echoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                      std::uint32_t tick) {
    // Zero-filled, so the code byte, the checksum field and bytes 8 to 11 start at 0. The checksum
    // is computed while its own field is still zero, and only then stored.
    std::vector<std::uint8_t> packet(kPacketSize, 0);
    packet[0] = 8;
    std::memcpy(&packet[4], &identifier, 2);
    std::memcpy(&packet[6], &sequence, 2);
    std::memcpy(&packet[12], &tick, 4);
    for (std::size_t k = 0; k < 512; ++k)
        packet[16 + k] = static_cast<std::uint8_t>((k + 32) % 256);
    const std::uint16_t checksum = internetChecksum(packet.data(), packet.size());
    std::memcpy(&packet[2], &checksum, 2);
    return packet;
}

ProbeResult probe(const std::string& host, int row) {
    // Starts as "no answer" with row and host filled in. A socket failure returns -1 and an
    // unresolved host returns 1, both without sending anything.
    ProbeResult result{row, 2, -1, host};
    const Socket socket;
    if (socket.fd() < 0) {
        diagnostic("socket()");
        result.status = -1;
        return result;
    }
    const auto address = resolve(host);
    if (!address) {
        result.status = 1;
        return result;
    }
    // Each request overwrites the status and round trip, so only the fourth request's outcome is
    // returned. A failed send is reported and still waits out its full second.
    for (int request = 0; request < 4; ++request) {
        const std::uint16_t sequence = sequenceCounter++;
        const auto packet = echoRequest(identifierCounter++, sequence, tick32());
        if (::sendto(socket.fd(), packet.data(), packet.size(), 0,
                     reinterpret_cast<const sockaddr*>(&*address), sizeof *address) < 0)
            diagnostic("sendto()");
        const int roundTrip = awaitReply(socket, sequence);
        result.status = roundTrip >= 0 ? 0 : 2;
        result.roundTripMs = roundTrip;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return result;
}

}  // namespace speedtest
