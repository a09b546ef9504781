/*
 * Carries fixed-size numbered messages between processes of one user over Unix datagram sockets
 * named in a private folder. addressOf confines a name to that folder, and postLocalMessage sends
 * one datagram from a throwaway socket. LocalEndpoint::open binds the name and starts a thread
 * whose run loop decodes each datagram and hands it to the sink. The destructor wakes that thread
 * through a pipe, joins it and removes the socket file.
 */
#include "platform/LocalChannel.h"

#include "platform/ThreadName.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace platform {
namespace {

// 20 bytes: message at offset 0, first at 4, second at 12, copied in host byte order as both ends
// run on the same machine.
constexpr std::size_t kWireSize = 4 + 8 + 8;

void encode(const LocalMessage& m, char* out) {
    std::memcpy(out, &m.message, 4);
    std::memcpy(out + 4, &m.first, 8);
    std::memcpy(out + 12, &m.second, 8);
}

LocalMessage decode(const char* in) {
    LocalMessage m{};
    std::memcpy(&m.message, in, 4);
    std::memcpy(&m.first, in + 4, 8);
    std::memcpy(&m.second, in + 12, 8);
    return m;
}

bool privateFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return false;
    // Private means a directory owned by this user with no group or other permission bits.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

std::optional<sockaddr_un> addressOf(const std::string& name) {
    // A slash would let the name reach outside the endpoint folder; the path plus its terminator
    // must fit sun_path.
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const std::string path = localEndpointFolder() + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return std::nullopt;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

}  // namespace

std::string localEndpointFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::string folder = std::string(runtime) + "/";
        if (privateFolder(folder)) return folder;
    }
    // The mkdir result is ignored: senders and listeners check privateFolder themselves, so a
    // folder that is not this user's or is open to others makes them fail.
    std::string folder = "/tmp/velmora-" + std::to_string(::getuid()) + "/";
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

std::string replyEndpointName(std::uint64_t windowId) {
    return "wnd-" + std::to_string(windowId);
}

bool postLocalMessage(const std::string& name, const LocalMessage& message) {
    const auto address = addressOf(name);
    if (!address || !privateFolder(localEndpointFolder())) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    char wire[kWireSize];
    encode(message, wire);
    // One datagram; with no socket bound at the path the send fails and false is returned.
    const ssize_t sent = ::sendto(fd, wire, sizeof wire, 0,
                                  reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
    ::close(fd);
    return sent == static_cast<ssize_t>(sizeof wire);
}

bool localEndpointExists(const std::string& name) {
    const auto address = addressOf(name);
    if (!address) return false;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // Connecting a datagram socket succeeds only when a socket is bound at the path, so a file
    // left by a dead process counts as absent.
    const bool found =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0;
    ::close(fd);
    return found;
}

std::unique_ptr<LocalEndpoint> LocalEndpoint::open(const std::string& name, MessageSink& sink) {
    const auto address = addressOf(name);
    if (!address || !privateFolder(localEndpointFolder())) return nullptr;
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    // A name left behind by a program that died is taken over; a live one is not.
    if (localEndpointExists(name)) {
        ::close(fd);
        return nullptr;
    }
    ::unlink(address->sun_path);
    int wake[2];
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0 ||
        ::pipe2(wake, O_CLOEXEC) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<LocalEndpoint>(
        new LocalEndpoint(name, address->sun_path, fd, wake, sink));
}

LocalEndpoint::LocalEndpoint(std::string name, std::string path, int socket, int wakePipe[2],
                             MessageSink& sink)
    : name_(std::move(name)),
      path_(std::move(path)),
      socket_(socket),
      wakeRead_(wakePipe[0]),
      wakeWrite_(wakePipe[1]),
      sink_(sink) {
    thread_ = std::thread([this] {
        nameThisThread("local-channel");
        run();
    });
}

LocalEndpoint::~LocalEndpoint() {
    const char stop = 1;
    // Any byte on the pipe makes poll in run return; the join must come before the descriptors are
    // closed.
    [[maybe_unused]] const auto written = ::write(wakeWrite_, &stop, 1);
    thread_.join();
    ::unlink(path_.c_str());
    ::close(socket_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

void LocalEndpoint::run() {
    pollfd fds[2] = {{socket_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) continue;
        // The wake pipe is checked first, so shutdown wins over datagrams still waiting.
        if (fds[1].revents != 0) return;
        if ((fds[0].revents & POLLIN) == 0) continue;
        // One spare byte: a longer datagram is truncated to 21 bytes and so fails the length
        // check.
        char wire[kWireSize + 1];
        const ssize_t n = ::recv(socket_, wire, sizeof wire, 0);
        if (n != static_cast<ssize_t>(kWireSize)) continue;  // not one of ours: dropped
        const LocalMessage m = decode(wire);
        // The sink's send returns only after the handler has run, so one message is handled at a
        // time.
        sink_.send(m.message, static_cast<WParam>(m.first), static_cast<LParam>(m.second));
    }
}

}  // namespace platform
