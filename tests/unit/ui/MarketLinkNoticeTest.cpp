#include "client/ui/core/MarketLinkNotice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const int kCrude = 0, kGold = 0;  // two links, told apart by address
const void* const kA = &kCrude;
const void* const kB = &kGold;

struct Step {
    enum { Down, Up, Quiet } what;
    const void* link;
    long seconds;
    bool changed;
    std::string text;
};

const std::string kOutage = "行情中断：灰色报价不是实时价格";

// A silent link that is up says how long, never that quotes are interrupted; an outage wins.
TEST(MarketLinkNotice, TellsSilenceApartFromOutage) {
    const std::vector<Step> steps = {
        {Step::Quiet, kA, 30, true, "行情静默 30 秒"},
        {Step::Quiet, kA, 31, true, "行情静默 31 秒"},
        {Step::Quiet, kB, 30, false, "行情静默 31 秒"},  // the longest silence
        {Step::Up, kA, 0, false, "行情静默 31 秒"},      // live blocks of a quiet link
        {Step::Quiet, kA, 0, true, "行情静默 30 秒"},
        {Step::Down, kA, 0, true, kOutage},
        {Step::Quiet, kB, 45, false, kOutage},
        {Step::Up, kA, 0, true, "行情静默 45 秒"},
        {Step::Quiet, kB, 0, true, ""},
        {Step::Up, kB, 0, false, ""},
    };
    ui::MarketLinkNotice notice;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE("step " + std::to_string(i));
        const bool changed = step.what == Step::Quiet
                                 ? notice.setQuiet(step.link, step.seconds)
                                 : notice.setDown(step.link, step.what == Step::Down);
        EXPECT_EQ(changed, step.changed);
        EXPECT_EQ(notice.text(), step.text);
    }
}

}  // namespace
