#include "client/ui/ChartPanes.h"

#include "client/market/MarketMessages.h"
#include "client/ui/CKLineDlg.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/KTrendChartDlg.h"
#include "client/ui/core/ChartFeeds.h"
#include "client/ui/core/MainWindowMessages.h"
#include "client/ui/core/MonthBasis.h"
#include "common/Precision.h"
#include "platform/gui/QtText.h"
#include "plugins/candles/Candlix.h"
#include "plugins/toolbar/Barmix.h"
#include "plugins/trend/Trendix.h"
#include "widgets/CTabCtrlEx.h"

#include <utility>

namespace {

// Every bar history call ends within this many seconds ("Config.ini" [Services] BarHistoryTimeout).
constexpr int kDefaultBarHistoryTimeout = 10;
// Ticks of the charted contract held while its history loads; a fetch gives up within seconds.
constexpr std::size_t kMaxWaitingTicks = 20000;

}  // namespace

ChartPanes::ChartPanes(Frame frame, const platform::Profile& config)
    : frame_(std::move(frame)),
      barHistory_(std::make_unique<services::GetKChartDataInterfaceXX>(
          config.readString("Services", "BarHistoryHost", "127.0.0.1"),
          std::chrono::seconds(std::max(
              1, config.readInt("Services", "BarHistoryTimeout", kDefaultBarHistoryTimeout))),
          config.readInt("Services", "BarHistoryPort",
                         services::GetKChartDataInterfaceXX::kPort))) {
    // The fetch worker completes its request window (the calendar may take seconds) and hands
    // its result to the window thread, through the channel that shut-down closes.
    fetch_ = std::make_unique<services::BarFetchWorker>(
        *barHistory_,
        [&clock = frame_.clock](services::FetchJob& job) {
            ui::ChartViews::prepareJob(job, clock);
        },
        [channel = frame_.window.channel()](services::FetchResult&& result) {
            channel->send(ui::kHistoryDoneMessage, 0, reinterpret_cast<platform::LParam>(&result));
        });
    candles_ = new CKLineDlg(frame_.window, frame_.parent);  // owned by the parent widget
    trend_ = new KTrendChartDlg(frame_.window, frame_.parent);
    candles_->hide();
    trend_->hide();
    menu_.watch(candles_->chart());
    menu_.watch(trend_->chart());
}

ChartPanes::~ChartPanes() {
    signalStop();
    finish();
}

void ChartPanes::setGeometry(const QRect& area) {
    candles_->setGeometry(area);
    trend_->setGeometry(area);
}

void ChartPanes::setMinimised(bool minimised) {
    if (minimised) {
        if (hiddenByMinimise_ != nullptr) return;
        hiddenByMinimise_ = candles_->isVisible() ? static_cast<QWidget*>(candles_)
                            : trend_->isVisible() ? static_cast<QWidget*>(trend_)
                                                  : nullptr;
        if (hiddenByMinimise_ != nullptr) hiddenByMinimise_->hide();
    } else if (hiddenByMinimise_ != nullptr) {
        std::exchange(hiddenByMinimise_, nullptr)->show();
    }
}

void ChartPanes::signalStop() {
    followTimer_.stop();
}

void ChartPanes::finish() {
    followTimer_.stop();
    fetch_->wait();
}

bool ChartPanes::onMessage(unsigned message, platform::WParam w, platform::LParam l) {
    switch (message) {
        case ui::kKeyViewMessage: {
            ui::ViewRequest request;
            request.period = views_.period();
            request.view = w == 0 ? (views_.view() + 1) % 3 : ui::kBoardView;
            request.forced = w == 0;
            views_.switchTo(request, currentDay());
            return true;
        }
        case CQuoteBoardDlg::kDoubleClicked: {
            ui::ViewRequest request;
            request.view = ui::kTrendView;
            request.period = views_.period();
            views_.switchTo(request, currentDay());
            return true;
        }
        case ui::kOneLevelMessage:
            setDepthLevelMode(false, w != 0);
            return true;
        case ui::kFiveLevelsMessage:
            setDepthLevelMode(true, false);
            return true;
        case market::kDepthBookMessage:
            onDepthBook(w, *reinterpret_cast<const market::DepthBook*>(l));
            return true;
        case ui::kLiveTickMessage:
            onLiveTick(*reinterpret_cast<const market::QuoteRecord*>(l));
            return true;
        case ui::kLoadOlderBarsMessage:
            views_.loadOlderBars(currentDay());
            return true;
        case ui::kPacketLoadedMessage: {
            loadedCandles_ = candles_->loadedCode();
            views_.periodReported(static_cast<int>(w));
            if (views_.view() == ui::kCandleView) candles_->setTitleSent(true);
            foldWaitingTicks();
            return true;
        }
        case ui::kHistoryDoneMessage: {
            auto& result = *reinterpret_cast<services::FetchResult*>(l);
            putOnMonthBasis(result);
            views_.fetchDone(std::move(result), currentDay());
            foldWaitingTicks();  // the trend takes its history at once
            return true;
        }
        case ui::kFollowCodeMessage:
            followContract(*reinterpret_cast<const std::string*>(w));
            return true;
        case ui::kFollowDepthMessage:
            refillDepth(*reinterpret_cast<const std::string*>(l));
            return true;
        case ui::kPositionChosenMessage:  // from the desk's positions page: wParam the row text
            if (w != 0) onPositionChosen(*reinterpret_cast<const std::string*>(w));
            return true;
        default:
            return onToolbar(message);
    }
}

std::string ChartPanes::currentDay() {
    frame_.clock.refreshCurrentDay();  // the trading day moves on past midnight
    return frame_.clock.currentDay();
}

template <typename Each>
void ChartPanes::forEachPane(Each each) {
    for (ChartPaneDlg* pane :
         {static_cast<ChartPaneDlg*>(candles_), static_cast<ChartPaneDlg*>(trend_)})
        if (pane != nullptr) each(*pane);
}

void ChartPanes::setIndicator(int indicator) {
    indicator_ = indicator;
    dll_KChartSetIndicator(candles_->chart(), indicator);
}

void ChartPanes::showChart(int view) {
    ui::ViewRequest request;
    request.view = view;
    request.period = views_.period();
    views_.switchTo(request, currentDay());
}

bool ChartPanes::onToolbar(unsigned message) {
    ui::ViewRequest request;
    request.period = views_.period();
    switch (message) {
        case ui::kToolbarBoard:
            request.view = ui::kBoardView;
            break;
        case ui::kToolbarRefresh:
            views_.refresh(currentDay());
            return true;
        case ui::kToolbarZoomIn:
        case ui::kToolbarZoomOut:
            if (views_.view() == ui::kCandleView)
                candles_->zoom(message == ui::kToolbarZoomIn ? 1 : 2);
            return true;
        case ui::kToolbarTrend:
            request.view = ui::kTrendView;
            break;
        default:
            if (message < ui::kToolbarDaily || message > ui::kToolbarSixtyMinutes) return false;
            request.view = ui::kCandleView;
            request.period = ui::kToolbarPeriods[message - ui::kToolbarDaily];
            request.forced = true;
    }
    views_.switchTo(request, currentDay());
    return true;
}

const ui::BoardContract* ChartPanes::contractOf(const std::string& code, std::size_t* group) const {
    std::size_t g = 0, row = 0;
    if (!frame_.groups.locate(code, g, row)) return nullptr;
    if (group != nullptr) *group = g;
    return &frame_.groups.groups()[g].contracts[row];
}

const ui::BoardContract* ChartPanes::selectedBoardContract(std::size_t* group) const {
    const CQuoteBoardDlg* p =
        frame_.page(frame_.tabs != nullptr ? frame_.tabs->currentIndex() : -1);
    if (p == nullptr || p->selectedIndex() < 0) return nullptr;
    return contractOf(p->selectedCode(), group);
}

std::string ChartPanes::productOf(const std::string& code) const {
    std::size_t group = 0;
    return contractOf(code, &group) ? frame_.groups.groups()[group].header.productCode
                                    : std::string();
}

int ChartPanes::precisionOfCode(const std::string& code) const {
    return common::precisionOf(productOf(code));
}

// The chart part of a quote block: one-level depth of the charted contract, and the selected
// contract's ticks to the charts.
void ChartPanes::feedCharts(const market::QuoteBlock& block, std::size_t group, std::size_t row) {
    const ui::BoardContract& contract = frame_.groups.groups()[group].contracts[row];
    forEachPane([&](ChartPaneDlg& pane) {
        if (pane.code() == contract.contract.code) pane.setStale(block.linkDown != 0);
    });
    if (depthMode_ == 0 && candles_ != nullptr && candles_->code() == contract.contract.code) {
        const DepthLevels levels = ui::bestLevelsOf(
            contract.quote, common::precisionOf(frame_.groups.groups()[group].header.productCode));
        forEachPane([&](ChartPaneDlg& pane) { pane.updateLevels(levels); });
    }
    if (selectedBoardContract() != &contract) return;
    CQuoteBoardDlg* p = frame_.page(static_cast<int>(group));
    frame_.window.send(CQuoteBoardDlg::kSelectionChanged, 0,
                       reinterpret_cast<platform::LParam>(&p));
    if (views_.view() == ui::kBoardView) return;
    for (const market::QuoteRecord& tick : block.ticks())
        frame_.window.send(ui::kLiveTickMessage, 0, reinterpret_cast<platform::LParam>(&tick));
}

void ChartPanes::onLiveTick(const market::QuoteRecord& tick) {
    if (views_.view() == ui::kBoardView) return;
    const std::string product = productOf(tick.code);
    const int precision = common::precisionOf(product);
    if (ui::tickUpdatesDepth(product, tick.changeBits)) {
        const DepthTick depthTick = ui::depthTickOf(tick);
        const DepthStockInfo info = ui::stockInfoOf(tick);
        forEachPane([&](ChartPaneDlg& pane) {
            if (pane.code() != tick.code) return;
            pane.setDepthPrecision(precision);
            pane.addTick(depthTick);
            pane.updateInfo(info);
        });
    }
    feedChart(tick);
}

// Whether the shown chart holds this contract's history, so that its ticks fold into it.
bool ChartPanes::historyShown(const std::string& code) const {
    if (views_.fetching()) return false;
    if (views_.view() == ui::kCandleView) return candles_->loadedCode() == code;
    return views_.view() == ui::kTrendView && trend_->loadedCode() == code;
}

// Live data reaches a chart only once it has loaded this contract's history, so a tick is never
// folded into another contract's bars. The charted contract's ticks that come meanwhile are held
// and folded after the load: a trade made while the history is on its way is in neither.
void ChartPanes::feedChart(const market::QuoteRecord& tick) {
    if (views_.historyFailed()) return;
    if (!historyShown(tick.code)) {
        if (tick.code != views_.chartedCode()) return;
        if (waitingTicks_.size() == kMaxWaitingTicks) waitingTicks_.pop_front();
        waitingTicks_.push_back(tick);
        return;
    }
    // Bars of the main contract that are not moved onto this month take none of its prices.
    const bool foldsPrices = basisOf(tick.code).kind != ui::MonthBasis::Kind::MainOnly;
    if (views_.view() == ui::kCandleView) {
        if (foldsPrices) feedCandles(tick);
        showTitleOf(tick.code, views_.period());
    } else {
        const std::optional<TrendTradeNode> node = ui::trendNodeOf(tick);
        if (!node) return;
        switch (ui::trendTickAction(node->time, currentDay(), views_.lastWindow())) {
            case ui::TrendTick::Feed:
                if (foldsPrices) trend_->addLive(*node);
                break;
            case ui::TrendTick::Drop:
                break;
            case ui::TrendTick::Reload: {
                // Once per shown window and day: a calendar that gives the same window again
                // (a closed day) must not reload on every tick.
                const std::string reload = views_.lastWindow().startDate + currentDay();
                if (std::exchange(trendReload_, reload) == reload) break;
                ui::ViewRequest request;
                request.view = ui::kTrendView;
                request.period = views_.period();
                views_.switchTo(request, currentDay());
                break;
            }
        }
    }
}

void ChartPanes::feedCandles(const market::QuoteRecord& tick) {
    std::string& open = dayOpens_[tick.code];
    if (open.empty()) open = tick.last;
    StockTradeNode* node = ui::candleNodeOf(tick, views_.period(), currentDay(), open);
    if (node == nullptr) return;
    const ui::MonthBasis& basis = basisOf(tick.code);
    if (views_.period() == 0 && basis.kind == ui::MonthBasis::Kind::Shifted)
        node->volume = ui::liveDayVolume(basis, node->label, node->volume);
    candles_->addData(node);
}

// The bars of the product's main contract, moved onto the fetched month at its live spread of
// this moment. Older bars that could not be fetched leave the bars shown, and their basis, as
// they are.
void ChartPanes::putOnMonthBasis(services::FetchResult& result) {
    if (result.job.widening && result.state != services::kFetchBars) return;
    std::size_t group = 0;
    const int precision = common::precisionOf(result.job.contract.product);
    basis_ = contractOf(result.job.contract.code, &group) != nullptr
                 ? ui::monthBasisOf(frame_.groups.groups()[group], result, precision)
                 : ui::MonthBasis{};
    basisCode_ = result.job.contract.code;
    ui::putOnBasis(result, basis_, precision);
}

// Of the history last loaded, when it is this contract's; a chart loaded without history (a
// product without the service) holds its own prices.
const ui::MonthBasis& ChartPanes::basisOf(const std::string& code) const {
    static const ui::MonthBasis own;
    return code == basisCode_ ? basis_ : own;
}

void ChartPanes::foldWaitingTicks() {
    if (views_.historyFailed()) waitingTicks_.clear();
    if (waitingTicks_.empty() || !historyShown(views_.chartedCode())) return;
    std::deque<market::QuoteRecord> ticks;
    ticks.swap(waitingTicks_);
    for (const market::QuoteRecord& tick : ticks) {
        if (views_.fetching()) break;  // a tick reloaded the trend: the new history holds the rest
        feedChart(tick);
    }
}

void ChartPanes::onDepthBook(std::uint64_t tag, const market::DepthBook& book) {
    if (tag != depthTag_ || depthMode_ != 1) return;  // a book of a link followed before
    const std::string& code = frame_.session.depthCode();
    const DepthLevels levels = ui::levelsOfBook(book, precisionOfCode(code));
    forEachPane([&](ChartPaneDlg& pane) {
        if (pane.code() == code) pane.updateLevels(levels);
    });
}

// 1030 starts the charted contract's depth link in five-level mode; 1029 stops it and, unless
// asked to keep it, goes back to one level. The worker is never waited for here.
void ChartPanes::setDepthLevelMode(bool fiveLevels, bool keepMode) {
    if (fiveLevels) {
        depthMode_ = 1;
        forEachPane([](ChartPaneDlg& pane) {
            pane.updateLevels(ui::emptyDepthLevels());
            pane.setDepthMode(true);
        });
        frame_.session.followDepth(views_.chartedCode(), ++depthTag_);
        return;
    }
    frame_.session.stopDepth();
    ++depthTag_;
    if (keepMode) return;
    depthMode_ = 0;
    forEachPane([](ChartPaneDlg& pane) { pane.setDepthMode(false); });
    if (const ui::BoardContract* contract = contractOf(views_.chartedCode()))
        refillDepth(contract->contract.code);
}

// The depth panels show another contract: its quote, its best levels, no ticks of the last one.
void ChartPanes::refillDepth(const std::string& code) {
    const ui::BoardContract* contract = contractOf(code);
    if (contract == nullptr) return;
    const int precision = precisionOfCode(code);
    const DepthLevels levels =
        depthMode_ == 0 ? ui::bestLevelsOf(contract->quote, precision) : ui::emptyDepthLevels();
    DepthStockInfo info = ui::stockInfoOf(contract->quote);
    info.texts[kInfoCode] = code;
    info.texts[kInfoName] = contract->contract.name;
    forEachPane([&](ChartPaneDlg& pane) {
        if (pane.code() != code) pane.clearTicks();
        pane.setCode(code);
        pane.setDepthPrecision(precision);
        pane.updateInfo(info);
        pane.updateLevels(levels);
    });
}

// 11116: the follower's contract, in the view and period it follows.
void ChartPanes::followContract(const std::string& code) {
    showContract(code, follower_ ? follower_->view() : views_.view(),
                 follower_ ? follower_->period() : views_.period());
}

// Not the follower's view: that is the one of the last position chosen, which may be the board.
void ChartPanes::chooseContract(const std::string& code) {
    showContract(code, views_.view(), views_.period());
}

// Selects the contract on the board (on the page shown when it holds it, else on its group's)
// and shows it in `view` with `period`.
void ChartPanes::showContract(const std::string& code, int view, int period) {
    std::size_t group = 0, row = 0;
    if (!frame_.groups.locate(code, group, row) || frame_.page(static_cast<int>(group)) == nullptr)
        return;
    CQuoteBoardDlg* shown = frame_.page(frame_.tabs->currentIndex());
    if (shown != nullptr && shown->rowOf(code) >= 0) {
        shown->chooseRow(shown->rowOf(code));
    } else {
        frame_.tabs->setCurrentIndex(static_cast<int>(group));
        frame_.page(static_cast<int>(group))->chooseRow(static_cast<int>(row));
    }
    ui::ViewRequest request;
    request.view = view;
    request.period = period;
    views_.switchTo(request, currentDay());
}

// 1375: a position row of the desk; its second comma-separated field is the contract code.
void ChartPanes::onPositionChosen(const std::string& rowText) {
    const std::size_t first = rowText.find(',');
    if (first == std::string::npos) return;
    const std::size_t second = rowText.find(',', first + 1);
    const std::string code = rowText.substr(
        first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (code.empty() || contractOf(code) == nullptr) return;
    if (!follower_) {
        ui::ChartFollower::State state;
        state.fetching = [this] { return views_.fetching(); };
        state.loaded = [this](const std::string& c) { return loadedCandles_ == c; };
        state.fiveLevels = [this] { return depthMode_ == 1; };
        follower_ = std::make_unique<ui::ChartFollower>(*frame_.window.channel(), std::move(state));
        followTimer_.setInterval(ui::ChartFollower::kPollEvery);
        QObject::connect(&followTimer_, &QTimer::timeout, [this] {
            follower_->poll();
            if (follower_->idle()) followTimer_.stop();
        });
    }
    follower_->follow(code, views_.view(), views_.period());
    followTimer_.start();
}

// The view switch asks of the window:

std::optional<services::FetchContract> ChartPanes::selectedContract() {
    std::size_t group = 0;
    const ui::BoardContract* contract = selectedBoardContract(&group);
    if (contract == nullptr) return std::nullopt;
    const net::ContractListHeader& header = frame_.groups.groups()[group].header;
    return services::FetchContract{
        contract->contract.code, contract->contract.name, contract->quote.prevClose,
        contract->quote.high,    contract->quote.low,     header.productCode,
        header.secondCode,       header.thirdCode,        contract->quote.open};
}

void ChartPanes::showView(int view) {
    // Every switch shows a chart afresh: ticks held for the last one are in the next history.
    waitingTicks_.clear();
    frame_.tabs->setVisible(view == ui::kBoardView);
    candles_->setVisible(view == ui::kCandleView);
    trend_->setVisible(view == ui::kTrendView);
    if (view == ui::kCandleView) {
        candles_->setTitleSent(false);
        candles_->raise();
        candles_->chart()->setFocus();
    } else if (view == ui::kTrendView) {
        trend_->raise();
        trend_->chart()->setFocus();
    } else if (CQuoteBoardDlg* p = frame_.page(frame_.tabs->currentIndex())) {
        p->list().setFocus();
    }
}

void ChartPanes::checkToolbarButton(int button) {
    dll_SetButtonChecked(frame_.toolbar, button, 1);
}

void ChartPanes::setStatus(const std::string& text) {
    if (frame_.status) frame_.status->setPaneText(0, platform::fromGbk(text));
}

void ChartPanes::stopDepth() {
    frame_.window.send(ui::kOneLevelMessage, 0, 0);
}

void ChartPanes::clearTrend(const TrendTradePacket& header, const std::string& open,
                            const std::string& close, int precision) {
    trend_->setMarketTimes(open, close);
    trend_->setPrecision(precision);
    trend_->addPacket(makeTrendPacket(header, {}));
}

void ChartPanes::refreshOwnMarks(const std::string& code) {
    if (!ownMarksOf_ || (!code.empty() && code != views_.chartedCode())) return;
    const std::vector<ChartOrderMark> marks = ownMarksOf_(views_.chartedCode());
    dll_KChartSetOwnMarks(candles_->chart(), &marks);
    dll_KTrendSetOwnMarks(trend_->chart(), &marks);
}

void ChartPanes::contractChanged(const std::string& code) {
    refillDepth(code);
    refreshOwnMarks();
    // Five levels follow the charted contract: its own depth link replaces the last one's.
    if (depthMode_ == 1) frame_.session.followDepth(code, ++depthTag_);
}

// The title names the contract whose bars the chart shows, with its live figures: while the
// history of another one is fetched, it stays with the bars on the screen.
void ChartPanes::updateTitle(int period) {
    showTitleOf(candles_->loadedCode(), period);
}

void ChartPanes::showTitleOf(const std::string& code, int period) {
    const ui::BoardContract* contract = code.empty() ? nullptr : contractOf(code);
    if (contract == nullptr) return;
    ChartTitleInfo title = ui::titleOf(contract->quote, contract->contract.name, period);
    // Without the link's opening price, the open of today's daily bar.
    if (const auto open = dayOpens_.find(code); title.texts[4].empty() && open != dayOpens_.end())
        title.texts[4] = open->second;
    candles_->setTitle(title);
}

void ChartPanes::showHistoryFailed(bool failed) {
    forEachPane([failed](ChartPaneDlg& pane) { pane.showHistoryFailed(failed); });
}

void ChartPanes::startFetch(services::FetchJob job) {
    fetch_->start(std::move(job));
}

void ChartPanes::handCandles(StockTradePacket* packet, int precision) {
    // Today's daily bar from the service gives the day its open; otherwise the first price does.
    // The main contract's bars unmoved give no open of another month.
    if (packet->period == "0" && packet->last != nullptr && packet->last->label == currentDay() &&
        basisOf(packet->code).kind != ui::MonthBasis::Kind::MainOnly)
        dayOpens_[packet->code] = packet->last->open;
    candles_->addPacket(packet, precision);
}

void ChartPanes::handTrend(TrendTradePacket* packet, const std::string& open,
                           const std::string& close, int precision) {
    trend_->setMarketTimes(open, close);
    trend_->setPrecision(precision);
    trend_->addPacket(packet);
}
