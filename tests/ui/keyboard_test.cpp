// The main window from the keyboard and for screen readers (offscreen widgets): a mode panel takes the
// focus and Space or Enter clicks it, Tab walks the designed rows, every control the operator can reach
// has a name, and the connection lamp says its state in words.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>

#include <QScrollArea>
#include <QScrollBar>

#include "ui/forms/click_panel.h"
#include "ui/forms/form_window.h"
#include "ui/screens/main_window.h"

namespace krv {
namespace {

void Press(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(w, &release);
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        main_.Events().Bind(QStringLiteral("RUN1Click"),
                            [this](const ControlEvent& e) { clicks_ << e.sender; });
    }
    QWidget* Find(const char* name) { return main_.Host().Find(QString::fromLatin1(name)); }

    TMainProg main_{1.0};
    QStringList clicks_;
};

TEST_F(KeyboardTest, SpaceAndEnterClickTheFocusedModePanel) {
    main_.Window()->show();
    QApplication::setActiveWindow(main_.Window());
    QWidget* stop3 = Find("STOP3");
    ASSERT_NE(stop3, nullptr);
    EXPECT_EQ(stop3->focusPolicy(), Qt::StrongFocus);
    stop3->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), stop3);

    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool autoRepeat;
        bool clicks;
    } cases[] = {
        {Qt::Key_Space, Qt::NoModifier, false, true},     {Qt::Key_Return, Qt::NoModifier, false, true},
        {Qt::Key_Enter, Qt::KeypadModifier, false, true}, {Qt::Key_Space, Qt::NoModifier, true, false},
        {Qt::Key_A, Qt::NoModifier, false, false},        {Qt::Key_Space, Qt::ControlModifier, false, false},
    };
    for (const auto& c : cases) {
        clicks_.clear();
        Press(QApplication::focusWidget(), c.key, c.modifiers, c.autoRepeat);
        EXPECT_EQ(clicks_, c.clicks ? QStringList{"STOP3"} : QStringList{})
            << "key " << c.key << " modifiers " << c.modifiers << " repeat " << c.autoRepeat;
    }
    // Containers and captions are no stops on the way.
    for (const char* name : {"OPBox2", "ProgPL1", "VersionPL"})
        EXPECT_EQ(Find(name)->focusPolicy(), Qt::NoFocus) << name;
    for (const QString& name : main_.Host().Names()) {
        const FormControl* c = main_.Host().Control(name);
        if (c->kind == ControlKind::ClickPanel) {
            EXPECT_EQ(c->widget->focusPolicy(), Qt::StrongFocus) << name.toStdString();
        }
    }
}

TEST_F(KeyboardTest, TabWalksTheDesignedRows) {
    // The chain from the first control of the link bar, the controls a Tab can reach only.
    QStringList chain;
    QWidget* start = Find("ComPort");
    for (QWidget* w = start; w && (chain.isEmpty() || w != start); w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && main_.Host().Control(w->objectName()) &&
            w->isVisibleTo(main_.Window()))
            chain << w->objectName();
        if (chain.size() > 1000) break;
    }
    const QStringList linkBar = {"ComPort",    "ComBaudrate", "ComDataLen", "ComParity",
                                 "ComStopBit", "ComProtocol", "ComAddr",    "StartBt"};
    EXPECT_EQ(chain.mid(0, linkBar.size()), linkBar) << chain.join(' ').toStdString();
    // Along each row through all eight channels, then the next row.
    QStringList rows;
    for (int c = 1; c <= 8; ++c)
        for (const char* family : {"RUN%1", "STOP%1", "HOLD%1", "END%1"})
            rows << QString::fromLatin1(family).arg(c);
    for (int c = 1; c <= 8; ++c)
        for (const char* family : {"PID%1", "ONF%1", "MAN%1", "PRG%1"})
            rows << QString::fromLatin1(family).arg(c);
    rows << "CommSetupBt";
    int last = -1;
    for (const QString& name : rows) {
        const int at = chain.indexOf(name);
        EXPECT_GT(at, last) << name.toStdString() << " out of order in: " << chain.join(' ').toStdString();
        last = std::max(last, at);
    }
    EXPECT_EQ(chain.indexOf("STOP1"), chain.indexOf("RUN1") + 1);
    EXPECT_EQ(chain.indexOf("RUN5"), chain.indexOf("END4") + 1) << "channel 5 sits in the right half";
    EXPECT_EQ(chain.indexOf("PID1"), chain.indexOf("END8") + 1);
}

TEST_F(KeyboardTest, EveryReachableControlHasAName) {
    QStringList nameless;
    for (const QString& name : main_.Host().Names()) {
        QWidget* w = main_.Host().Find(name);
        if (!(w->focusPolicy() & Qt::TabFocus) || w->isHidden()) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty()) nameless << name;
    }
    EXPECT_TRUE(nameless.isEmpty()) << nameless.join(' ').toStdString();
    // A control is named for its own caption, its row and its channel.
    EXPECT_EQ(Find("STOP3")->accessibleName(), QStringLiteral("停止, 执行/停止 第三通道"));
    EXPECT_EQ(Find("ALM1Mode7")->accessibleName(), QStringLiteral("警报一模式 第七通道"));
    EXPECT_EQ(Find("ComBaudrate")->accessibleName(), QStringLiteral("传输速率"));
    EXPECT_EQ(Find("LockPassword")->accessibleName(), QStringLiteral("密码输入"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(Find("StartBt"))->text(QAccessible::Name),
              QStringLiteral("通讯连接"));
    // A panel's name follows its caption.
    main_.Fields().SetText(QStringLiteral("STOP3"), QStringLiteral("X"));
    EXPECT_EQ(Find("STOP3")->accessibleName(), QStringLiteral("X, 执行/停止 第三通道"));

    QWidget* lamp = Find("ConnectStatus");
    EXPECT_EQ(lamp->accessibleName(), QStringLiteral("通讯状态"));
    EXPECT_EQ(lamp->toolTip(), QStringLiteral("未连接"));
    main_.Fields().SetText(QStringLiteral("ConnectStatus"), QStringLiteral("已连接, 控制器回复正常"));
    EXPECT_EQ(lamp->toolTip(), QStringLiteral("已连接, 控制器回复正常"));
    EXPECT_EQ(lamp->accessibleDescription(), lamp->toolTip());
}

// A window smaller than the form scrolls: every control can still be reached, Tab brings it into view,
// and the status line stays at the foot.
TEST_F(KeyboardTest, ASmallWindowScrollsToTheControlTabReaches) {
    auto* window = qobject_cast<FormWindow*>(main_.Window());
    ASSERT_NE(window, nullptr);
    window->setWindowState(Qt::WindowNoState);
    window->show();
    QApplication::setActiveWindow(window);
    window->resize(480, 360);
    QScrollArea* scroller = window->Scroller();
    EXPECT_GT(scroller->verticalScrollBar()->maximum(), 0);
    EXPECT_GT(scroller->horizontalScrollBar()->maximum(), 0);
    const QWidget* line = main_.Window()->findChild<QWidget*>(QStringLiteral("StatusLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->geometry().bottom(), window->height() - 1);

    const QWidget* viewport = scroller->viewport();
    auto inView = [viewport](const QWidget* w) {
        return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
    };
    QWidget* target = Find("CommSetupBt");  // the bottom row, far below the window's height
    EXPECT_FALSE(inView(target));
    Find("STOP1")->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 400 && QApplication::focusWidget() != target; ++i)
        Press(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), target);
    EXPECT_TRUE(inView(target));
}

}  // namespace
}  // namespace krv
