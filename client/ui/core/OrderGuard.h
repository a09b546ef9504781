#pragma once

#include <cstdint>
#include <string>

namespace platform {
class Profile;
}

namespace ui {

// How far one order may go before the trader is asked (or, past the hard limit, refused). Each
// account kind has its own limits in "Config.ini": section [OrderGuardAnalog] for simulated
// accounts, [OrderGuardReal] for real ones, keys MaxLots, RefuseLots, MaxNotional and
// MaxPriceDeviationPercent. The contract multipliers of the notional are the section
// [Multipliers], one key per product code (a product without one counts 1).
struct OrderGuardLimits {
    std::int64_t maxLots = 100;      // more lots: asked
    std::int64_t refuseLots = 1000;  // more lots: refused outright
    double maxNotional = 5'000'000;  // a larger value (lots x price x multiplier): asked
    double maxDeviationPercent = 5;  // a limit or stop price farther from the last: asked

    static OrderGuardLimits read(const platform::Profile& config, bool realAccount);
};

double contractMultiplier(const platform::Profile& config, const std::string& productCode);

// An order as the guard weighs it (texts UTF-8).
struct GuardedOrder {
    bool realAccount = false;
    std::string contract;  // name and code as the trader knows them
    bool buy = true;
    char type = 'M';  // 'M' market, 'L' limit, 'S' conditional stop
    std::int64_t lots = 0;
    double price = 0;  // the price sent: the ask or bid for a market order
    double last = 0;   // the contract's last price (0: none known)
    double multiplier = 1;
};

struct GuardVerdict {
    enum Kind { Pass, Confirm, Refuse } kind = Pass;
    std::string text;  // UTF-8: the refusal, or the question with every figure of the order
};

GuardVerdict guardOrder(const GuardedOrder& order, const OrderGuardLimits& limits);

}  // namespace ui
