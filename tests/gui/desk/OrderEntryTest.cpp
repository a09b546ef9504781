// The order form alone, with a recording host and desk: live contract updates keep what the
// trader types, bad numbers are explained beside the field and send nothing, one Enter sends one
// action, and the form waits for the host's answer.
#include "common/TextCodec.h"
#include "extern/orderentry/COrderDlg.h"
#include "extern/orderentry/Entora.h"
#include "plugins/pages/core/DeskChannel.h"
#include "tests/support/RecordingSink.h"
#include "widgets/CLayerButton.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

using common::gbk;

class Forms : public platform::MessageSink {
  public:
    std::vector<OrderForm> forms;
    platform::LResult send(unsigned message, platform::WParam w, platform::LParam) override {
        if (message == desk::kOrderEntryEvent)
            forms.push_back(*reinterpret_cast<const OrderForm*>(w));
        return 0;
    }
    bool post(unsigned, platform::WParam, platform::LParam) override { return true; }
};

class OrderEntry : public ::testing::Test {
  protected:
    void SetUp() override {
        parent.resize(400, 250);
        form = dynamic_cast<COrderDlg*>(Dll_ShowOrderDlg(&parent, &deskSink, &host));
        ASSERT_NE(form, nullptr);
        form->resize(400, 250);
        parent.show();
        follow("45.12", "45.10");
    }
    void follow(const std::string& ask, const std::string& bid) {
        choose({gbk("原油1702"), "CL1702", gbk("原油"), "NYMEX", 3, "", ask, bid, 2});
    }
    void choose(OrderEntryContract contract) {
        form->send(desk::kOrderEntry, reinterpret_cast<platform::WParam>(&contract), 0);
    }
    QWidget parent;
    testing_support::RecordingSink deskSink;
    Forms host;
    COrderDlg* form = nullptr;
};

TEST_F(OrderEntry, LiveUpdatesKeepWhatIsTypedAndOneEnterSendsOneAction) {
    form->priceType().setCurrentIndex(1);  // 限价
    QTest::keyClicks(&form->quantity(), QStringLiteral("3"));
    QTest::keyClick(&form->price(), Qt::Key_A, Qt::ControlModifier);  // over the ask it came with
    QTest::keyClicks(&form->price(), QStringLiteral("45.1"));
    follow("45.13", "45.11");  // the quote moves while the trader types
    QTest::keyClicks(&form->price(), QStringLiteral("1"));
    EXPECT_EQ(form->quantity().text(), QStringLiteral("3"));
    EXPECT_EQ(form->price().text(), QStringLiteral("45.11"));
    QTest::keyClick(&form->price(), Qt::Key_Return);
    ASSERT_EQ(host.forms.size(), 1u);
    EXPECT_EQ(host.forms[0].texts,
              (std::array<std::string, 7>{gbk("买入"), gbk("限价"), "3", gbk("原油1702"), "45.11",
                                          "45.13", "45.11"}));
    // Until the host answers, Enter and the button send nothing more.
    EXPECT_FALSE(form->submitButton().isEnabled());
    QTest::keyClick(&form->price(), Qt::Key_Return);
    EXPECT_EQ(host.forms.size(), 1u);
    PageNotice answer{gbk("委托已提交"), 0x008000};
    form->send(desk::kOrderEntryDone, reinterpret_cast<platform::WParam>(&answer), 0);
    EXPECT_TRUE(form->submitButton().isEnabled());
    QTest::keyClick(&form->price(), Qt::Key_Return);
    EXPECT_EQ(host.forms.size(), 2u);
}

// Another contract brings its own price, the ask for a buy and the bid for a sell: a limit typed
// for crude is never sent for gold. A quote of the contract followed leaves the typed price.
TEST_F(OrderEntry, AnotherContractBringsItsOwnPrice) {
    EXPECT_EQ(form->price().text(), QStringLiteral("45.12"));
    form->priceType().setCurrentIndex(1);  // 限价
    form->quantity().setText(QStringLiteral("1"));
    QTest::keyClick(&form->price(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&form->price(), QStringLiteral("45.00"));
    follow("45.13", "45.11");
    EXPECT_EQ(form->price().text(), QStringLiteral("45.00"));
    choose({gbk("黄金1702"), "GC1702", gbk("黄金"), "COMEX", 2, "", "1283.40", "1283.20", 2});
    EXPECT_EQ(form->price().text(), QStringLiteral("1283.40"));
    QTest::keyClick(&form->price(), Qt::Key_Return);
    ASSERT_EQ(host.forms.size(), 1u);
    EXPECT_EQ(host.forms[0].code, "GC1702");
    EXPECT_EQ(host.forms[0].texts[4], "1283.40");
    form->side().setCurrentIndex(1);  // 卖出
    follow("45.13", "45.11");
    EXPECT_EQ(form->price().text(), QStringLiteral("45.11"));
}

TEST_F(OrderEntry, BadNumbersAreExplainedAndSendNothing) {
    form->priceType().setCurrentIndex(1);
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("0"), QStringLiteral("45.10")},
        {QStringLiteral("1.5"), QStringLiteral("45.10")},
        {QStringLiteral("2"), QStringLiteral("45.101")},
        {QStringLiteral("2"), QStringLiteral("-1")},
        {QStringLiteral("2"), QStringLiteral("4,5")},
        {QStringLiteral("2"), QString()}};
    for (const auto& [quantity, price] : cases) {
        form->quantity().setText(quantity);
        form->price().setText(price);
        QTest::keyClick(&form->quantity(), Qt::Key_Return);
        EXPECT_FALSE(form->problem().isEmpty())
            << quantity.toStdString() << " " << price.toStdString();
    }
    EXPECT_TRUE(host.forms.empty());
    EXPECT_TRUE(form->submitButton().isEnabled());
}

TEST_F(OrderEntry, AMarketOrderTakesTheLiveAskOrBidAndTheFoldTellsTheDesk) {
    form->quantity().setText(QStringLiteral("1"));
    form->side().setCurrentIndex(1);  // 卖出 at the bid
    QTest::mouseClick(&form->submitButton(), Qt::LeftButton);
    ASSERT_EQ(host.forms.size(), 1u);
    EXPECT_EQ(host.forms[0].texts[1], gbk("市价"));
    EXPECT_EQ(host.forms[0].texts[4], "");
    EXPECT_EQ(host.forms[0].texts[6], "45.10");
    // Without a live price there is no market order.
    PageNotice done;
    form->send(desk::kOrderEntryDone, reinterpret_cast<platform::WParam>(&done), 0);
    follow("", "");
    QTest::mouseClick(&form->submitButton(), Qt::LeftButton);
    EXPECT_EQ(host.forms.size(), 1u);
    EXPECT_FALSE(form->problem().isEmpty());
    // The fold button asks the desk to fold the panel, then to unfold it.
    const auto folds = [&] { return deskSink.messagesOf(desk::kOrderPanelFold); };
    QList<CLayerButton*> buttons = form->findChildren<CLayerButton*>();
    CLayerButton* fold = nullptr;
    for (CLayerButton* b : buttons)
        if (b->text() == QStringLiteral("<<")) fold = b;
    ASSERT_NE(fold, nullptr);
    QTest::mouseClick(fold, Qt::LeftButton);
    QTest::mouseClick(fold, Qt::LeftButton);
    ASSERT_EQ(folds().size(), 2u);
    EXPECT_EQ(folds()[0].wParam, 1u);
    EXPECT_EQ(folds()[1].wParam, 0u);
}

}  // namespace
