/*
 * Installs a handler for fault signals that writes a plain-text report: the signal, the fault
 * address, the x86-64 registers where available, and a backtrace. It then exits with code 1.
 * `installCrashHandler` must run before any fault and stores the path in a static buffer, because
 * the handler may not allocate. The handler writes only through raw `write` calls on a file it
 * opens itself.
 */
#include "platform/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>

namespace platform {
namespace {

// Static, so the handler never allocates. `strncpy` copies at most 4095 bytes, and the last byte
// stays zero from static initialisation.
char dumpPath[4096];

void writeText(int fd, const char* text) {
    [[maybe_unused]] auto n = ::write(fd, text, std::strlen(text));
}

// Fills digits from the end of a stack buffer. For example, 255 in base 16 yields "ff". The `i >
// 0` guard keeps writes inside the buffer.
void writeNumber(int fd, unsigned long value, int base) {
    char digits[32];
    int i = sizeof digits;
    digits[--i] = '\0';
    do {
        digits[--i] = "0123456789abcdef"[value % static_cast<unsigned long>(base)];
        value /= static_cast<unsigned long>(base);
    } while (value != 0 && i > 0);
    writeText(fd, digits + i);
}

// The registers of the faulting point, where the machine has them named.
void writeRegisters(int fd, const void* context) {
#if defined(__x86_64__)
    // With `SA_SIGINFO` the third handler argument is the `ucontext_t` of the interrupted thread.
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (uc == nullptr) return;
    const struct {
        const char* name;
        int index;
    } registers[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP},
                     {"rax", REG_RAX}, {"rbx", REG_RBX}, {"rcx", REG_RCX},
                     {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}};
    writeText(fd, "registers\n");
    for (const auto& r : registers) {
        writeText(fd, r.name);
        writeText(fd, " 0x");
        writeNumber(fd, static_cast<unsigned long>(uc->uc_mcontext.gregs[r.index]), 16);
        writeText(fd, "\n");
    }
#else
    (void)fd;
    (void)context;
#endif
}

void onFault(int signal, siginfo_t* info, void* context) {
    // Truncates the file, so each crash replaces the previous report; the file is created with
    // mode 0600.
    const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "signal ");
        writeNumber(fd, static_cast<unsigned long>(signal), 10);
        writeText(fd, "\naddress 0x");
        writeNumber(fd, reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr), 16);
        writeText(fd, "\n");
        writeRegisters(fd, context);
        writeText(fd, "backtrace\n");
        void* frames[64];
        // The frames are later written by `backtrace_symbols_fd`, which writes straight to the
        // descriptor without the `malloc` that `backtrace_symbols` would need.
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);
    }
    ::_exit(1);
}

}  // namespace

void installCrashHandler(const std::string& path) {
    std::strncpy(dumpPath, path.c_str(), sizeof dumpPath - 1);
    void* warmUp[1];
    ::backtrace(warmUp, 1);  // loads the unwinder now, not inside the handler
    struct sigaction action {};
    action.sa_sigaction = &onFault;
    // `SA_SIGINFO` selects the three-argument handler. `SA_RESETHAND` restores the default action
    // after the first delivery, so a fault inside the handler ends the process.
    action.sa_flags = SA_SIGINFO | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGSEGV, SIGILL, SIGFPE, SIGBUS, SIGABRT})
        ::sigaction(signal, &action, nullptr);
    // An uncaught exception reaches `terminate`, whose `abort` raises `SIGABRT` and so goes
    // through the same handler.
    std::set_terminate([] { std::abort(); });
}

}  // namespace platform
