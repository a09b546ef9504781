#include "client/ui/CQuodeskDlg.h"

#include "client/market/MarketMessages.h"
#include "client/market/ServerLineReader.h"
#include "client/net/CLoginProcess.h"
#include "client/net/LoginFlow.h"
#include "client/services/StatisticsReport.h"
#include "client/services/UpdateCheck.h"
#include "client/ui/CAboutDlg.h"
#include "client/ui/CCaptionBar.h"
#include "client/ui/CKeyboardSearch.h"
#include "client/ui/CQuoteBoardDlg.h"
#include "client/ui/CStatusBar.h"
#include "client/ui/CTradeDlg.h"
#include "client/ui/core/MainWindowMessages.h"
#include "client/ui/core/MainWindowRules.h"
#include "client/ui/core/WindowMemory.h"
#include "common/Precision.h"
#include "common/Secret.h"
#include "common/TextCodec.h"
#include "extern/login/LoginDialog.h"
#include "platform/MessageBox.h"
#include "platform/ThreadName.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtText.h"
#include "plugins/toolbar/Barmix.h"
#include "widgets/CTabCtrlEx.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <fstream>

namespace {

QString utf8(const std::string& text) {
    return QString::fromStdString(text);
}

services::CalendarSettings calendarSettings(const platform::Profile& config) {
    return {config.readString("Services", "CalendarHost", "http://127.0.0.1:8090"),
            config.readString("Services", "CalendarKey", ""), 3000, 10000};
}

// Links and workers as "Config.ini" sets them: how long a silent market link may look live.
ui::ClientSession::Settings sessionSettings(const platform::Profile& config,
                                            platform::DayLog& log) {
    ui::ClientSession::Settings settings;
    settings.log = [&log](std::string_view subject, std::string_view text) {
        log.write(subject, text);
    };
    settings.staleAfter = std::chrono::seconds(
        config.readInt("Market", "StaleSeconds",
                       static_cast<int>(market::MarketFeedWorker::kDefaultStaleAfter.count())));
    // How soon a lost link tries again ([Links] RetryMs; at least 100 ms).
    settings.timing.retry = std::chrono::milliseconds(std::max(
        100, config.readInt("Links", "RetryMs", static_cast<int>(settings.timing.retry.count()))));
    settings.tradingHours = [](std::string_view product) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        return market::MarketClock::trading(product, local);
    };
    return settings;
}

}  // namespace

CQuodeskDlg::CQuodeskDlg(platform::Folders folders)
    : platform::MsgWindow(nullptr, Qt::FramelessWindowHint | Qt::Window),
      folders_(std::move(folders)),
      servers_(folders_),
      calendar_(
          std::make_unique<services::MarketCalendarClient>(calendarSettings(servers_.config()))),
      clock_(calendar_.get()),
      clientSession_(std::make_unique<ui::ClientSession>(
          *this, [this] { return net::Stamp(clock_.stamp()); },
          sessionSettings(servers_.config(), log_))) {
    setWindowTitle(QString::fromUtf8(kCaption));
    QIcon icon;
    for (const char* size : {"16x16", "32x32", "48x48"})
        icon.addFile(QStringLiteral(":/icons/%1/apps/velmora.png").arg(QLatin1String(size)));
    setWindowIcon(icon);
    setMinimumSize(600, 300);
    supportPhone_ = servers_.config().readString("Services", "SupportPhone", "");
}

CQuodeskDlg::~CQuodeskDlg() {
    shutDown();
    log_.onWriteFailure({});  // no notice may be sent to the window it outlives
}

CQuoteBoardDlg* CQuodeskDlg::page(int index) const {
    if (index >= 0 && index < static_cast<int>(pages_.size()))
        return pages_[static_cast<size_t>(index)];
    return watch_ && index >= 0 && index == watch_->tab() ? watch_->page() : nullptr;
}

CQuoteBoardDlg* CQuodeskDlg::newPage() {
    auto* p = new CQuoteBoardDlg(*this);
    p->setFlashChanges(flashChanges_);
    p->onContextMenu = [this](const std::string& code, QPoint at) { showBoardMenu(code, at); };
    p->onWatchKey = [this](const std::string& code, bool add) { setWatched(code, add); };
    return p;
}

// A board row's menu: its charts, an order on it, the watch list.
void CQuodeskDlg::showBoardMenu(const std::string& code, QPoint at) {
    if (code.empty() || !charts_ || !watch_) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("K线图"), this, [this] { charts_->showChart(ui::kCandleView); });
    menu->addAction(QStringLiteral("分时图"), this, [this] { charts_->showChart(ui::kTrendView); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("买入"), this, [this] { prepareOrder(false); });
    menu->addAction(QStringLiteral("卖出"), this, [this] { prepareOrder(true); });
    menu->addSeparator();
    const bool watched = watch_->list().contains(code);
    menu->addAction(watched ? QStringLiteral("删除自选") : QStringLiteral("加入自选"), this,
                    [this, code, watched] { setWatched(code, !watched); });
    menu->popup(at);
}

void CQuodeskDlg::setWatched(const std::string& code, bool watched) {
    if (!watch_ || watch_->list().contains(code) == watched) return;
    if (!watch_->setWatched(code, watched))
        status_->setPaneText(0, watched ? QStringLiteral("自选列表已满或无法保存")
                                        : QStringLiteral("自选列表无法保存"));
}

void CQuodeskDlg::prepareOrder(bool sell) {
    if (!tradeDesk_) return;
    if (!tradeShown_ || (trade_ != nullptr && trade_->floating() && !trade_->isVisible()))
        toggleTradePanel();
    tradeDesk_->prepareOrder(sell);
}

// A letter or digit typed on the board or a chart opens the keyboard search under the cursor.
bool CQuodeskDlg::openSearch(const QKeyEvent& press) {
    const QString text = press.text();
    if (searchBox_ == nullptr || text.size() != 1 || text[0].unicode() > 127 ||
        !text[0].isLetterOrNumber() ||
        (press.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    searchBox_->open(text, mapFromGlobal(QCursor::pos()) + QPoint(0, 16));
    return true;
}

bool CQuodeskDlg::start() {
    // Told before anything else, since the program may end on the user file next; the file is
    // left as it is for the trader to mend or replace.
    if (servers_.configDamaged()) {
        const std::string config = servers_.config().file().string();
        platform::messageBox("配置文件已损坏：" + config +
                             "\n本次使用程序自带的默认设置，该文件保持原样，不会被改写。");
        log_.write("error", config + " is damaged: defaults are used and it is not written");
    }
    const ui::UserFileRead last = ui::readLastUser(folders_.user + "usrcfg.ini");
    if (!last.error.empty()) {
        platform::messageBox(last.error);
        return false;
    }
    if (!last.warning.empty()) platform::messageBox(last.warning);
    lastUser_ = last.userName;
    startHousekeeping();
    log_.write("start", folders_.perUser ? "program folder " + folders_.program +
                                               " is read-only; files are kept in " + folders_.base
                                         : "files are kept in " + folders_.base);
    if (!login()) {
        log_.write("login", "no login");
        return false;
    }
    log_.write("login",
               "logged in as " + common::gbkToUtf8(session_.user()) +
                   (session_.accountMode() == 1 ? " (real account)" : " (simulated account)"));
    buildFrame();
    startLinks();
    restoreWindow();
    return true;
}

// The trader's last frame, trade panel height, tab, candle period and indicator; maximised the
// first time. A frameless window is maximised by taking the screen's available area (there may
// be no window manager to do it).
void CQuodeskDlg::restoreWindow() {
    const ui::WindowMemory memory = ui::WindowMemory::load(userSettings_);
    rememberedTab_ = memory.tab;
    deskHeight_ = memory.deskHeight;
    charts_->restorePeriod(memory.period);
    charts_->setIndicator(memory.indicator);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    if (!memory.maximised && memory.frameFits(area.x(), area.y(), area.width(), area.height())) {
        setGeometry(memory.x, memory.y, memory.width, memory.height);
        show();
    } else {
        setGeometry(area);
        showMaximized();
    }
    layout();
}

void CQuodeskDlg::rememberWindow() const {
    if (userSettings_.empty() || caption_ == nullptr) return;
    ui::WindowMemory memory;
    const QRect frame = isMaximized() ? normalGeometry() : geometry();
    memory.x = frame.x();
    memory.y = frame.y();
    memory.width = frame.width();
    memory.height = frame.height();
    memory.maximised = isMaximized() || isFullScreen();
    memory.deskHeight = deskHeight_ > 0 ? shownDeskHeight() : 0;
    if (tabs_->currentIndex() >= 0)
        memory.tab = platform::toGbk(tabs_->caption(tabs_->currentIndex()));
    memory.period = charts_->views().period();
    memory.indicator = charts_->indicator();
    memory.save(userSettings_);
}

// The server-time helper and the usage report start with the main window, beside the login.
void CQuodeskDlg::startHousekeeping() {
    serverTime_ =
        std::make_unique<services::ServerTimeDriver>(folders_.program + "Horalis", *channel());
    serverTime_->start();
    statistics_ = std::thread([host = servers_.config().readString("Services", "StatisticsHost")] {
        platform::nameThisThread("statistics");
        services::reportUsage(host, services::adapterMark());
    });
}

std::thread CQuodeskDlg::readServerLines(LoginDialog& dialog, bool measureAgain) {
    // One reading (and the update check after it) at a time: two speed tests must never write
    // the same arranged list.
    return std::thread([this, &dialog, measureAgain] {
        platform::nameThisThread("server-lines");
        const std::lock_guard serial(serverLinesMutex_);
        if (market::readServerLinesInto(servers_, dialog, measureAgain) ==
            market::ServerLinesOutcome::Stopped)
            loginResult_ = -2;
        else
            checkForUpdate(dialog);
        if (measureAgain) dialog.setBusy(false);  // the check the login window asked for ended
    });
}

// After the server lines arrived: is a newer version listed? The login window is busy meanwhile
// and ready again afterwards, unless the updater was started.
void CQuodeskDlg::checkForUpdate(LoginDialog& dialog) {
    struct Window : services::UpdateWindow {
        LoginDialog& dialog;
        explicit Window(LoginDialog& d) : dialog(d) {}
        void showStatus(const std::string& text) override { dialog.showStatus(text); }
        void setProgress(int percent) override { dialog.setProgress(percent); }
        void setControlsEnabled(bool enabled) override { dialog.setControlsEnabled(enabled); }
    } window(dialog);
    services::UpdateSettings settings;
    settings.listUrl = servers_.config().readString("Update", "UpdateListUrl");
    settings.localVersion = installedVersion();
    settings.downloadPath = folders_.temporary + "QuodeskUpdate.ini";
    settings.updaterPath = folders_.program + "update";
    dialog.setControlsEnabled(false);
    services::runUpdateCheck(
        settings, window,
        [](int error) {
            char text[64];
            std::snprintf(text, sizeof text, "打开更新程序出错  :%d", error);
            platform::messageBox(text, platform::BoxButtons::Ok, "提示 ");
        },
        [] { std::this_thread::sleep_for(std::chrono::milliseconds(1000)); });
}

bool CQuodeskDlg::login() {
    net::CLoginProcess process(session_);
    std::thread loginThread;
    std::vector<std::thread> helpers;  // server-line readers; all end before the window goes
    LoginDialog* dialogPointer = nullptr;
    LoginDialog::Callbacks callbacks;
    std::atomic<bool> loggingIn{false};
    callbacks.submit = [&](const std::string& user, const std::string& password, int line) {
        // One login at a time: a submit meanwhile is ignored, so the join below is of a thread
        // that has ended and never holds up the window.
        if (loggingIn.exchange(true)) return;
        if (loginThread.joinable()) loginThread.join();
        loginThread = std::thread([&, request = net::LoginRequest{user, password, line}]() mutable {
            platform::nameThisThread("login");
            net::LoginFlow flow(session_, process, servers_, *dialogPointer, loginResult_);
            flow.run(request);
            common::wipe(request.password);  // only its digest is kept
            loggingIn = false;
        });
    };
    callbacks.accountKind = [&](int real) {
        if (real == session_.accountMode()) return;
        session_.setAccountMode(real);
        servers_.setMode(real);
        helpers.push_back(readServerLines(*dialogPointer, false));
    };
    callbacks.lineChanged = [&](int, const std::string& name) {
        if (servers_.chooseLine(name)) helpers.push_back(readServerLines(*dialogPointer, false));
    };
    // The login window's server-list check: the shipped list must be there; then the servers are
    // measured again and the lines reread.
    callbacks.retest = [&] {
        dialogPointer->setBusy(true);
        if (!std::ifstream(servers_.shippedListPath())) {
            platform::messageBox("服务器列表损坏！");
            dialogPointer->setBusy(false);
            dialogPointer->setControlsEnabled(true);
            return;
        }
        helpers.push_back(readServerLines(*dialogPointer, true));
    };
    LoginDialog dialog(utf8(std::string(kCaption) + "客户端登录"), platform::fromGbk(lastUser_),
                       callbacks);
    dialogPointer = &dialog;
    dialog.setPreferredLine(servers_.chosenLine());
    helpers.push_back(readServerLines(dialog, false));
    if (onLoginShown) QTimer::singleShot(0, &dialog, [this, &dialog] { onLoginShown(dialog); });
    dialog.exec();
    if (loginThread.joinable()) loginThread.join();
    for (auto& helper : helpers) helper.join();
    return loginResult_ == 1;
}

void CQuodeskDlg::buildFrame() {
    caption_ = new CCaptionBar(this);
    caption_->onCommand = [this](int command) {
        switch (command) {
            case ui::kCaptionClose:
                close();
                break;
            case ui::kCaptionMaximise:
                isMaximized() ? showNormal() : showMaximized();
                break;
            case ui::kCaptionMinimise:
                showMinimized();
                break;
            case ui::kCaptionTradePanel:
                toggleTradePanel();
                break;
            case ui::kSystemAbout:
                showAbout();
                break;
        }
    };
    flashChanges_ = servers_.config().readInt("Board", "FlashChanges", 1) != 0;
    client_ = new QWidget(this);
    client_->setMouseTracking(true);
    client_->installEventFilter(this);
    qApp->installEventFilter(this);  // the window's key pre-filter
    dragLine_ = new QWidget(client_);
    dragLine_->setAutoFillBackground(true);
    QPalette lineColour = dragLine_->palette();
    lineColour.setColor(QPalette::Window, QColor(200, 191, 231));
    dragLine_->setPalette(lineColour);
    dragLine_->hide();
    client_->setAutoFillBackground(true);
    QPalette black = client_->palette();
    black.setColor(QPalette::Window, Qt::black);
    client_->setPalette(black);

    toolbar_ = dll_ShowToolBar(client_);
    dll_SetToolBarParent(toolbar_, this);
    for (int i = 0; i < 12; ++i) dll_ToolBarRegistMsgID(toolbar_, i, ui::kToolbarMessages[i]);

    tabs_ = new CTabCtrlEx(client_);
    tabs_->setTabFont(platform::desktopFont(QStringLiteral("宋体"), 10));
    tabs_->setMinimumTabWidth(80);
    tabs_->setNormalTextColour(0x000000);
    tabs_->setSelectedTextColour(common::rgb(255, 255, 255));
    tabs_->setNormalFill(common::rgb(237, 237, 237));
    tabs_->setSelectedFill(common::rgb(100, 100, 100));
    tabs_->setBackground(common::rgb(237, 237, 237));
    tabs_->setFrameColour(common::rgb(237, 237, 237));
    tabs_->setTextFormat(kTextCentredLine);
    tabs_->setPaintLook(1);  // the strip stays readable here; look 5 would draw nothing over it
    tabs_->setEraseBlack(true);
    tabs_->onCurrentChanged = [this](int index) {
        refreshPage(static_cast<std::size_t>(index));
        if (CQuoteBoardDlg* p = page(index))
            send(CQuoteBoardDlg::kSelectionChanged, 0, reinterpret_cast<platform::LParam>(&p));
    };

    trade_ = new CTradeDlg(client_);
    trade_->setNotice(QStringLiteral("交易服务器已断开！"), common::rgb(150, 150, 150));
    status_ = new CStatusBar(client_);
    status_->setPaneText(2, QStringLiteral("查询服务器:已断开"));
    // The log is what answers a trader's question about an order later: that it is not being
    // written is said once, from whichever thread found out.
    log_.onWriteFailure([this] {
        QMetaObject::invokeMethod(
            this, [this] { status_->setPaneText(0, QStringLiteral("日志无法写入（磁盘已满？）")); },
            Qt::QueuedConnection);
    });
    userSettings_ = ui::userSettingsFile(folders_.user, session_.user());
    watch_ = std::make_unique<WatchTab>(*tabs_, groups_, [this] { return newPage(); });
    if (!watch_->load(userSettings_))
        status_->setPaneText(
            0, QStringLiteral("自选列表已损坏：从空列表开始，原内容另存在用户设置中"));
    searchBox_ = new CKeyboardSearch(search_, this);
    searchBox_->onChosen = [this](const std::string& code) {
        if (charts_) charts_->chooseContract(code);
    };
    tradeDesk_ = std::make_unique<TradeDesk>(TradeDesk::Frame{
        *this, trade_, groups_, *clientSession_, session_, clock_, servers_.config(),
        [this] { toggleTradePanel(); }, [this] { floatTradePanel(); },
        [this](std::string_view subject, std::string_view text) { log_.write(subject, text); }});
    charts_ =
        std::make_unique<ChartPanes>(ChartPanes::Frame{*this, client_, toolbar_, status_, tabs_,
                                                       [this](int index) { return page(index); },
                                                       groups_, *clientSession_, clock_},
                                     servers_.config());
    charts_->setOwnMarksSource(
        [this](const std::string& code) { return tradeDesk_->ownMarks(code); });
    tradeDesk_->onOwnOrdersChanged = [this](const std::string& code) {
        charts_->refreshOwnMarks(code);
    };
    layout();
}

void CQuodeskDlg::startLinks() {
    clientSession_->start(session_);
    onLinkEvent(net::kTradeLink, clientSession_->account().tradeState);
    startClockDisplay();
}

// The server clock in status pane 3, refreshed every 300 ms on the window thread; while quotes
// come the refresh rides along with their hand-over (see onQuoteBlock), so the window wakes once
// a cycle and paints the clock with the quotes.
void CQuodeskDlg::startClockDisplay() {
    clockTimer_.setInterval(kClockRefreshMs);
    connect(&clockTimer_, &QTimer::timeout, this, [this] { showServerClock(); });
    showServerClock();
}

void CQuodeskDlg::showServerClock() {
    clockTimer_.start();
    clockShown_.start();
    const std::string text = ui::serverClockText(serverTimeKnown_, clock_.serverDateTime());
    if (text == shownClock_ || status_ == nullptr) return;
    shownClock_ = text;
    status_->setPaneText(3, utf8(text));
}

void CQuodeskDlg::layout() {
    if (caption_ == nullptr) return;
    caption_->setGeometry(0, 0, width(), CCaptionBar::kHeight);
    client_->setGeometry(0, CCaptionBar::kHeight, width(), height() - CCaptionBar::kHeight);
    const int w = client_->width(), h = client_->height();
    const bool docked = tradeShown_ && (trade_ == nullptr || !trade_->floating());
    const int upper = docked ? std::min(h - shownDeskHeight() - 25, h - 50) : h - 50;
    // Between the board and a docked panel lies the band that drags the split.
    const int board = docked ? upper - ui::kSplitBand : upper;
    toolbar_->setGeometry(0, 0, w, 25);
    tabs_->setGeometry(20, 25, w - 20, board);
    if (charts_) charts_->setGeometry(QRect(20, 25, w - 20, board));
    trade_->setVisible(tradeShown_);
    if (tradeShown_ && !trade_->floating())
        trade_->setGeometry(0, 25 + upper, w, h - (25 + upper) - 25);
    if (tradeDesk_) tradeDesk_->setGeometry(QRect(0, 0, trade_->width(), trade_->height()));
    status_->setGeometry(0, h - 25, w, 25);
}

// The docked panel's height below the split, status bar included: the trader's (dragged or
// remembered) or the default share, kept usable whatever the window's height.
int CQuodeskDlg::shownDeskHeight() const {
    const int h = client_->height();
    return ui::deskHeightWithin(deskHeight_ > 0 ? deskHeight_ : ui::tradePanelHeight(h), h);
}

void CQuodeskDlg::resizeEvent(QResizeEvent*) {
    layout();
    // The window's shape: its rectangle with corners rounded by a 5 x 5 ellipse.
    if (!isMinimized()) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 2.5, 2.5);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
}

// A minimise hides the chart pane that shows; the restore shows it again.
void CQuodeskDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange && charts_) charts_->setMinimised(isMinimized());
    platform::MsgWindow::changeEvent(event);
}

void CQuodeskDlg::showAbout() {
    CAboutDlg(this, QString::fromStdString(installedVersion())).exec();
}

std::string CQuodeskDlg::installedVersion() const {
    return platform::Profile(folders_.settings + "UpdateList.ini").readString("Update", "Version");
}

// The splitter is the 5-pixel band below the tab control, while the trade panel is shown. Keys
// of every child pass here first (the window's message pre-filter): those of the trade panel,
// docked or floating, go to the panel's own pre-filter; the view keys act only outside it.
bool CQuodeskDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && trade_ && (trade_ == widget || trade_->isAncestorOf(widget)))
            return panelKey(*widget, *static_cast<QKeyEvent*>(event));
        if (widget == nullptr || widget->window() != this ||
            (searchBox_ && (searchBox_ == widget || searchBox_->isAncestorOf(widget))))
            return false;
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        if (key == Qt::Key_Space && press->modifiers() == Qt::AltModifier && caption_ != nullptr) {
            caption_->showSystemMenu(caption_->mapToGlobal(CCaptionBar::iconRect().bottomLeft()));
            return true;
        }
        if (openSearch(*press)) return true;
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape &&
            key != Qt::Key_F12 && key != Qt::Key_Home)
            return false;
        onViewKey(key);
        return true;
    }
    if (watched != client_ || !tradeShown_ || tabs_ == nullptr)
        return platform::MsgWindow::eventFilter(watched, event);
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (mouse == nullptr) return false;
    const int y = static_cast<int>(mouse->position().y());
    const bool overBand =
        y > tabs_->geometry().bottom() && y <= tabs_->geometry().bottom() + ui::kSplitBand;
    switch (event->type()) {
        case QEvent::MouseMove:
            if (dragging_) {
                dragLine_->setGeometry(0, y, client_->width(), 3);
                return true;
            }
            client_->setCursor(overBand ? Qt::SizeVerCursor : Qt::ArrowCursor);
            return false;
        case QEvent::MouseButtonPress:
            if (!overBand || mouse->button() != Qt::LeftButton) return false;
            dragging_ = true;
            dragLine_->setGeometry(0, y, client_->width(), 3);
            dragLine_->show();
            dragLine_->raise();
            return true;
        case QEvent::MouseButtonRelease:
            if (!dragging_) return false;
            dragging_ = false;
            dragLine_->hide();
            deskHeight_ = client_->height() - ui::splitFromDrag(y);
            layout();
            return true;
        default:
            return false;
    }
}

// The trade panel's pre-filter: the desk sees each key once, as its widget is about to have it
// (a key a widget leaves passes here again for each parent); the widget has it after.
bool CQuodeskDlg::panelKey(const QWidget& widget, const QKeyEvent& press) {
    if (tradeDesk_ && &widget == QApplication::focusWidget())
        tradeDesk_->relayKey(&widget, press.key());
    return false;
}

void CQuodeskDlg::toggleTradePanel() {
    if (trade_ != nullptr && trade_->floating()) floatTradePanel();  // a hidden panel docks
    tradeShown_ = !tradeShown_;
    if (tradeShown_ && tradeDesk_) tradeDesk_->showFirstPage();
    layout();
}

// "浮动": the docked panel becomes a window of its own above the main window's lower edge;
// again, it docks. A hidden panel stays hidden.
void CQuodeskDlg::floatTradePanel() {
    if (trade_ == nullptr || !tradeShown_) return;
    if (!trade_->floating()) {
        const QRect area = trade_->geometry();
        const QPoint corner =
            client_->mapToGlobal(QPoint(0, client_->height() - 100 - area.height()));
        trade_->setParent(this, Qt::Tool | Qt::FramelessWindowHint);
        trade_->setFloating(true);
        trade_->setGeometry(QRect(corner, area.size()));
        trade_->show();
    } else {
        trade_->setParent(client_, Qt::Widget);
        trade_->setFloating(false);
        trade_->show();
    }
    layout();
}

void CQuodeskDlg::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape ||
        key == Qt::Key_F12 || key == Qt::Key_Home)
        onViewKey(key);
    else
        platform::MsgWindow::keyPressEvent(event);
}

void CQuodeskDlg::onViewKey(int key) {
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            send(ui::kKeyViewMessage, 0, 0);
            return;
        case Qt::Key_Escape:
            send(ui::kKeyViewMessage, 1, 0);
            return;
        case Qt::Key_F12:
            toggleTradePanel();
            return;
        default:
            return;  // Home is swallowed
    }
}

void CQuodeskDlg::closeEvent(QCloseEvent* event) {
    if (!shutDown_ && platform::messageBox("您确定要关闭程序吗？",
                                           platform::BoxButtons::OkCancel) == platform::kIdCancel) {
        event->ignore();
        return;
    }
    shutDown();
    event->accept();
}

void CQuodeskDlg::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    log_.write("stop", "the window closes");
    rememberWindow();
    if (qApp) qApp->removeEventFilter(this);
    if (charts_) charts_->signalStop();
    clientSession_->stop([this] { channel()->dispatch(); }, [this] { channel()->close(); });
    // The channel is closed: threads still sending to the window are released and end.
    if (charts_) charts_->finish();
    serverTime_.reset();
    if (statistics_.joinable()) statistics_.join();
}

int CQuodeskDlg::precisionOfGroup(std::size_t group) const {
    return group < groups_.groups().size()
               ? common::precisionOf(groups_.groups()[group].header.productCode)
               : 5;
}

void CQuodeskDlg::refreshPage(std::size_t group) {
    if (watch_ && static_cast<int>(group) == watch_->tab()) return watch_->refresh();
    CQuoteBoardDlg* p = page(static_cast<int>(group));
    if (p == nullptr || group >= groups_.groups().size()) return;
    const auto& contracts = groups_.groups()[group].contracts;
    p->setRowCount(static_cast<int>(contracts.size()));
    for (std::size_t row = 0; row < contracts.size(); ++row) {
        const ui::BoardRow boardRow = ui::makeBoardRow(contracts[row], precisionOfGroup(group),
                                                       p->shownRow(static_cast<int>(row)));
        p->send(CQuoteBoardDlg::kUpdateRow, row, reinterpret_cast<platform::LParam>(&boardRow));
    }
}

void CQuodeskDlg::onContractList(const net::ContractListHeader& header,
                                 const net::ContractTable& table) {
    const QString selectedTab =
        tabs_->currentIndex() >= 0 ? tabs_->caption(tabs_->currentIndex()) : QString();
    const std::size_t changed = groups_.apply(header, table);
    // Each group has one page; a new group's tab goes in at its place in the group order.
    std::vector<CQuoteBoardDlg*> ordered;
    for (std::size_t g = 0; g < groups_.groups().size(); ++g) {
        const QString name = platform::fromGbk(groups_.groups()[g].name);
        CQuoteBoardDlg* existing = nullptr;
        for (int t = 0; t < tabs_->count(); ++t)
            if (tabs_->caption(t) == name) existing = static_cast<CQuoteBoardDlg*>(tabs_->page(t));
        if (existing == nullptr) {
            existing = newPage();
            tabs_->insertTab(static_cast<int>(g), name, existing);
        }
        ordered.push_back(existing);
    }
    pages_ = std::move(ordered);
    watch_->addTab();
    search_.rebuild(groups_);
    // The first tab (原油), or the one remembered once it is there, until the trader has picked a
    // contract or gone to another tab than the one placed here; then the tab chosen stays. Every
    // market link login sends its list again, so a link that drops must not move the trader.
    if (!selectedTab.isEmpty() && selectedTab != placedTab_) boardUsed_ = true;
    int select = 0;
    const QString wanted = boardUsed_ ? selectedTab : platform::fromGbk(rememberedTab_);
    for (int t = 0; t < tabs_->count() && !wanted.isEmpty(); ++t)
        if (tabs_->caption(t) == wanted) select = t;
    if (!boardUsed_ && select > 0) boardUsed_ = true;
    if (tabs_->currentIndex() != select || selectedTab.isEmpty()) tabs_->setCurrentIndex(select);
    placedTab_ = tabs_->currentIndex() >= 0 ? tabs_->caption(tabs_->currentIndex()) : QString();
    CQuoteBoardDlg* p = page(static_cast<int>(changed));
    const QString selectedName = p ? p->selectedName() : QString();
    refreshPage(changed);
    if (p) p->selectByName(selectedName);
    if (watch_->showing()) watch_->refresh();
}

void CQuodeskDlg::onQuoteBlock(const market::QuoteBlock& block) {
    if (clockShown_.isValid() && clockShown_.elapsed() >= kClockRideMs) showServerClock();
    noteStaleLink(block.link, block.linkDown != 0);
    std::size_t group = 0, row = 0;
    if (!groups_.updateQuote(block.quote, group, row, block.linkDown != 0)) return;
    if (charts_) charts_->feedCharts(block, group, row);
    if (tradeDesk_) tradeDesk_->quoteMoved(groups_.groups()[group].contracts[row]);
    watch_->quoteMoved(block.quote.code);
    if (static_cast<int>(group) != tabs_->currentIndex())
        return;  // a hidden page refreshes when shown
    CQuoteBoardDlg* p = page(static_cast<int>(group));
    if (p == nullptr) return;
    const ui::BoardRow boardRow =
        ui::makeBoardRow(groups_.groups()[group].contracts[row], precisionOfGroup(group),
                         p->shownRow(static_cast<int>(row)));
    p->send(CQuoteBoardDlg::kUpdateRow, row, reinterpret_cast<platform::LParam>(&boardRow));
}

// Status pane 0 says so while any market link is down, or how long one has been silent.
void CQuodeskDlg::noteStaleLink(const void* link, bool stale) {
    if (linkNotice_.setDown(link, stale)) showLinkNotice();
}

void CQuodeskDlg::noteQuietLink(const void* link, long seconds) {
    if (linkNotice_.setQuiet(link, seconds)) showLinkNotice();
}

void CQuodeskDlg::showLinkNotice() {
    if (status_) status_->setStandingNotice(0, utf8(linkNotice_.text()));
}

void CQuodeskDlg::onLinkEvent(int link, int state) {
    if (tradeDesk_) tradeDesk_->linkChanged(link, state);
    const net::AccountState& account = clientSession_->account();
    const ui::LinkEventView view =
        ui::linkEventView(link, state, account.queryState == net::kLinkConnected,
                          account.tradeState == net::kLinkConnected, supportPhone_);
    log_.write("link", "link " + std::to_string(link) + " state " + std::to_string(state) +
                           (view.paneText.empty() ? std::string() : " (" + view.paneText + ")"));
    if (view.pane != 0) status_->setPaneText(view.pane, utf8(view.paneText));
    if (!view.notice.empty()) trade_->setNotice(utf8(view.notice), view.noticeColour);
    if (!view.notice.empty() && tradeDesk_)
        tradeDesk_->setNotice(common::gbk(view.notice), view.noticeColour, view.noticeLinkOn);
    if (view.clearAccountLists && tradeDesk_) tradeDesk_->clearAccountLists();
    if (view.accountLine) {
        trade_->setAccountLine(QStringLiteral("账户：") + platform::fromGbk(session_.user()));
        if (tradeDesk_) tradeDesk_->setNotice({}, 0);
    }
}

platform::LResult CQuodeskDlg::onMessage(unsigned message, platform::WParam w, platform::LParam l) {
    switch (message) {
        case market::kContractListMessage:
            onContractList(*reinterpret_cast<const net::ContractListHeader*>(w),
                           *reinterpret_cast<const net::ContractTable*>(l));
            return 0;
        case market::kQuoteBlockMessage:
            onQuoteBlock(*reinterpret_cast<const market::QuoteBlock*>(w));
            return 0;
        case market::kLinkQuietMessage:
            noteQuietLink(reinterpret_cast<const void*>(w), static_cast<long>(l));
            return 0;
        case net::kLinkEventMessage:
            onLinkEvent(static_cast<int>(w), static_cast<int>(l));
            return 0;
        case ui::kStatusTextMessage:
            if (status_)
                status_->setPaneText(static_cast<int>(w),
                                     utf8(*reinterpret_cast<const std::string*>(l)));
            return 0;
        case ui::kServerClockMessage:
            clock_.setOffset(static_cast<std::int32_t>(l));
            serverTimeKnown_ = true;  // the clock's next refresh says so
            return 0;
        case CQuoteBoardDlg::kSelectionChanged: {
            CQuoteBoardDlg* p = page(tabs_->currentIndex());
            boardUsed_ = boardUsed_ || (p && p->selectedIndex() >= 0);
            std::size_t group = 0, row = 0;
            const bool chosen =
                p && p->selectedIndex() >= 0 && groups_.locate(p->selectedCode(), group, row);
            if (tradeDesk_) {
                const ui::BoardGroup* g = chosen ? &groups_.groups()[group] : nullptr;
                tradeDesk_->follow(g ? &g->contracts[row] : nullptr, g ? &g->header : nullptr);
            }
            trade_->setContractName(p && p->selectedIndex() >= 0 ? p->selectedName()
                                                                 : QStringLiteral("---"));
            return 0;
        }
        default:
            if (tradeDesk_ && tradeDesk_->onMessage(message, w, l)) return 0;
            if (charts_) charts_->onMessage(message, w, l);
            return 0;
    }
}
