#pragma once

#include <string>

namespace services {

// The usage mark: the hardware address of the first network adapter that has one (loopback has
// none), upper-case hexadecimal, two digits a byte, no separators; empty without an adapter.
std::string adapterMark();

// One usage hit: GET <host>/Statistic/insertStatistic?mode=p&mark=<mark>, nothing read, failures
// silent; no request at all with an empty mark. Bounded by its time-outs.
void reportUsage(const std::string& host, const std::string& mark);

}  // namespace services
