/*
 * Builds a usage mark from a network adapter's hardware address and sends it once as a GET request
 * to a statistics path. adapterMark walks the system's interface list, and reportUsage sends the
 * mark and discards the reply.
 */
#include "client/services/StatisticsReport.h"

#include <curl/curl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>

#include <memory>

namespace services {
namespace {

// Consumes the reply without storing it; returning the full count keeps the transfer going instead
// of letting libcurl's default write the body to stdout.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

}  // namespace

std::string adapterMark() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return {};
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
        // Only AF_PACKET entries carry link-layer addresses, and loopback is passed over.
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET ||
            (a->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        bool any = false;
        std::string mark;
        // At most 8 address bytes are used, each as two upper-case hex digits, so bytes 0x0A 0x1B
        // give "0A1B"; an address of all zero bytes is skipped.
        for (int i = 0; i < link->sll_halen && i < 8; ++i) {
            static const char digits[] = "0123456789ABCDEF";
            mark += digits[link->sll_addr[i] >> 4];
            mark += digits[link->sll_addr[i] & 15];
            any = any || link->sll_addr[i] != 0;
        }
        if (any) return mark;
    }
    return {};
}

void reportUsage(const std::string& host, const std::string& mark) {
    // With no mark or no host, nothing is sent.
    if (mark.empty() || host.empty()) return;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl) return;
    const std::string url = host + "/Statistic/insertStatistic?mode=p&mark=" + mark;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // Only http and https are allowed, whatever scheme the host text names.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl.get(), CURLOPT_PROXY, "");  // a direct connection
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, 3000L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 5000L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &discard);
    // The outcome is ignored; the reply body is discarded and the call only waits within its
    // time-outs.
    curl_easy_perform(curl.get());
}

}  // namespace services
