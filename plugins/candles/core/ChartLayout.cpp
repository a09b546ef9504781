/*
 * Splits the client area by height: T = 3H/5 and B = 2(H - T)/5, with every pane inset 85 on each
 * side; for H 500, T is 300 and B 80.
 */
#include "plugins/candles/core/ChartLayout.h"

namespace candles {

ChartLayout chartLayout(int W, int H, int mode) {
    ChartLayout l;
    l.T = 3 * H / 5;
    l.B = 2 * (H - l.T) / 5;
    const int T = l.T, B = l.B;
    l.price = {85, 45, W - 170, T - 65};
    if (mode == 0) {
        l.volume = {85, T + 25, W - 170, B - 25};
        l.macd = {85, T + B + 25, W - 170, H - (T + B + 25) - 20};
    } else if (mode == 1) {
        l.volume = {85, T + 25, W - 170, H - (T + 25) - 16};
    } else {
        l.macd = {85, T + 25, W - 170, H - (T + 25) - 20};
    }
    return l;
}

}  // namespace candles
