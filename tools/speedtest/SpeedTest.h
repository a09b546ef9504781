#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The speed test's logic, free of widgets: the server list, the ICMP probe, the texts, the order
// of the arranged list and its file.
namespace speedtest {

struct ProbeResult {
    int row = 0;
    int status = 2;        // 0 answered, 1 host not resolved, 2 no answer, -1 socket failure
    int roundTripMs = -1;  // -1 when there is none
    std::string host;
};

struct ServerEntry {
    std::string key;
    std::string name;
    std::string address;  // host, optionally ":" port
    int row = 0;
    ProbeResult result;
};

enum class ListStatus { Ok, Missing, Damaged };

// Reads "[Network]" and the "key,name:address" lines after it (GBK bytes kept).
ListStatus readServerList(const std::string& path, std::vector<ServerEntry>& entries);

// The host part of an address: cut at its first ":" unless that is the first character.
std::string hostOf(const std::string& address);

// "%dms" (0 counts as 1) and "%.2f KB/s" of 512000 / (t × 1024); "连接超时" and "--" without an
// answer. UTF-8.
std::string latencyText(const ProbeResult& result);
std::string speedText(const ProbeResult& result);

// Answered servers in ascending round trip ahead of all others, by the list's exchange procedure.
std::vector<ServerEntry> arrange(std::vector<ServerEntry> entries);

// "[ArrangeNetwork]" and one line per server, each ending in CR LF.
bool writeArrangedList(const std::string& path, const std::vector<ServerEntry>& entries);

// The 528-byte echo request: type 8, code 0, RFC 1071 checksum, identifier, sequence, four zero
// bytes, the send tick, and 512 bytes of (k + 32) mod 256.
std::vector<std::uint8_t> echoRequest(std::uint16_t identifier, std::uint16_t sequence,
                                      std::uint32_t tick);
std::uint16_t internetChecksum(const std::uint8_t* data, std::size_t length);

// Probes a host with four echo requests, one second each; the last request decides. Only an echo
// reply to our own request counts.
ProbeResult probe(const std::string& host, int row);

}  // namespace speedtest
