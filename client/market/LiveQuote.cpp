#include "client/market/LiveQuote.h"

namespace market {

void LiveQuote::update(QuoteRecord& record) {
    record.stamp = stamp;
    record.changeBits = changeBits;
    last.update(record.last);
    bidSize.update(record.bidSize);
    bid.update(record.bid);
    askSize.update(record.askSize);
    ask.update(record.ask);
    volume.update(record.volume);
    tickVolume.update(record.tickVolume);
    high.update(record.high);
    low.update(record.low);
    prevClose.update(record.prevClose);
    sessionStart.update(record.sessionStart);
    sessionStop.update(record.sessionStop);
    if (changeStale || !record.derived) record.deriveChange(numbers);
    changeStale = false;
}

}  // namespace market
