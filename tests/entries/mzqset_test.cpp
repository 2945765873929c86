#include "ui/screens/comm_settings_dialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/record_fields.h"
#include "support/record_notes.h"
#include "support/record_prompts.h"
#include "support/write_view.h"

namespace krv {
namespace {

using test::RecordFields;
using test::RecordPrompts;

// The dialog on record fields, working in a directory of its own (the settings file has a bare name).
class MzqTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir.path()));
        dialog["ComBaudRate"].items =
            QStringList{"2400bps", "4800bps", "9600bps", "19200bps", "38400bps", "57600bps", "115200bps"};
        dialog["ModBus"].items = QStringList{"ASCII", "RTU"};
        mzq.FormShow();
        mzq.SetNotes(&notes);
        dialog.SetVisible("MZQ1", true);
        state.link.bConnected = true;  // OK sends over a connection only
    }
    void TearDown() override { QDir::setCurrent(previous); }

    // address, data bits, baud, parity, protocol and stop bits as the operator picks them.
    void Choose(int addr, int bitLen, int baud, int parity, int protocol, int stopBit) {
        dialog.SetSpinValue("ComAddr", addr);
        dialog.SelectEntry("ComBitLen", bitLen);
        dialog.SelectEntry("ComBaudRate", baud);
        dialog.SelectEntry("ComParity", parity);
        dialog.SelectEntry("ModBus", protocol);
        dialog.SelectEntry("ComStopBit", stopBit);
    }
    static void PutFile(const QByteArray& bytes) {
        QFile f("SETHVX.$$$");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray FileBytes() {
        QFile f("SETHVX.$$$");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    struct LinkBar {
        int baud, parity, dataLen, stopBit, addr;
        bool ascii;
    };
    void ExpectLinkBar(const LinkBar& b) {
        EXPECT_EQ(main.SelectedIndex("ComBaudrate"), b.baud);
        EXPECT_EQ(main.SelectedIndex("ComParity"), b.parity);
        EXPECT_EQ(main.SelectedIndex("ComDataLen"), b.dataLen);
        EXPECT_EQ(main.SelectedIndex("ComStopBit"), b.stopBit);
        EXPECT_EQ(main.SpinValue("ComAddr"), b.addr);
        EXPECT_EQ(main.IsChecked("ComProtocol"), b.ascii);
    }

    QTemporaryDir dir;
    QString previous;
    AppState state;
    RecordFields dialog;
    RecordFields main;
    RecordPrompts prompts;
    test::RecordNotes notes;
    TMZQ1 mzq{state, dialog, main, prompts};
};

TEST_F(MzqTest, ShowingSetsTextsAndKeepsTheChoices) {
    Choose(9, 1, 3, 2, 0, 1);
    dialog.SetFocus("ComAddr");
    mzq.FormShow();
    EXPECT_EQ(dialog.Text("MZQ1"), "通讯协议设定");
    EXPECT_EQ(dialog.Text("ComBaudRate"), "传输速率");
    EXPECT_EQ(dialog.Text("ComParity"), "同步位元");
    EXPECT_EQ(dialog.Text("ComBitLen"), "位元长度");
    EXPECT_EQ(dialog.Text("ComStopBit"), "停止位元");
    EXPECT_EQ(dialog.Text("ModBus"), "通讯格式");
    EXPECT_EQ(dialog.Text("ComAddrPL"), "通讯位址");
    EXPECT_EQ(dialog.Text("OKBt1"), "确认");
    EXPECT_EQ(dialog["ComParity"].items, (QStringList{"无同位", "偶同位(Even)", "奇同位(Odd)"}));
    EXPECT_EQ(dialog["ComBitLen"].items, (QStringList{"7 同位", "8 同位"}));
    EXPECT_EQ(dialog["ComStopBit"].items, (QStringList{"1 同位", "2 同位"}));
    EXPECT_EQ(mzq.Selected(), (CommSettings{9, 1, 3, 2, 0, 1}));
    EXPECT_EQ(dialog.lastFocus().toLower(), "okbt1");
}

TEST_F(MzqTest, RtuLocksEightDataBitsAndAsciiUnlocksWithoutChange) {
    Choose(1, 0, 4, 1, 1, 0);
    mzq.ModBusClick();
    EXPECT_EQ(dialog.SelectedIndex("ComBitLen"), 1);
    EXPECT_FALSE(dialog["ComBitLen"].enabled);
    dialog.SelectEntry("ModBus", 0);
    mzq.ModBusClick();
    EXPECT_TRUE(dialog["ComBitLen"].enabled);
    EXPECT_EQ(dialog.SelectedIndex("ComBitLen"), 1);
}

TEST_F(MzqTest, OkWritesTheFileThenQueuesTheWordAndCloses) {
    struct Case {
        CommSettings chosen;
        int word;
        int stopBitAfter;
    };
    for (const Case c : {
             Case{CommSettings{}, 453, 0}, Case{CommSettings{247, 1, 6, 2, 1, 0}, 63339, 0},
             Case{CommSettings{17, 1, 2, 0, 0, 1}, 4384, 1},
             Case{CommSettings{1, 1, 4, 1, 0, 1}, 256 + 4 * 16 + 4 + 1, 0},  // 8E2 goes out as 8E1
             Case{CommSettings{1, 0, 4, 0, 0, 0}, 256 + 128 + 4 * 16, 1},    // 7N1 goes out as 7N2
         }) {
        SCOPED_TRACE(c.word);
        state.writes = WriteQueue{};
        dialog.SetVisible("MZQ1", true);
        const CommSettings& s = c.chosen;
        Choose(s.address, s.dataBitsIndex, s.baudIndex, s.parityIndex, s.protocolIndex, s.stopBitsIndex);
        mzq.OKBt1Click();
        EXPECT_EQ(FileBytes(), QByteArray::number(c.word) + "\r\n");
        EXPECT_EQ(test::CommSetWord(state.writes), c.word);
        EXPECT_TRUE(test::CommSetWrite(state.writes));
        EXPECT_TRUE(state.writes.Pending());
        EXPECT_FALSE(dialog.IsVisible("MZQ1"));
        EXPECT_EQ(dialog.SelectedIndex("ComStopBit"), c.stopBitAfter);
    }
    EXPECT_TRUE(prompts.log.empty());
    // The main window keeps its own line settings until the controller acknowledges.
    EXPECT_EQ(main.Find("ComBaudrate"), nullptr);
}

TEST_F(MzqTest, OkRemembersTheWordTheFileHeldBefore) {
    Choose(2, 1, 2, 0, 0, 1);
    mzq.OKBt1Click();
    EXPECT_EQ(test::CommSetPrevWord(state.writes), -1);  // there was no file

    // The first write went out and was acknowledged; the file now holds what the controller has.
    const int held = test::CommSetWord(state.writes);
    state.writes.Finish();
    Choose(3, 1, 2, 0, 0, 1);
    mzq.OKBt1Click();
    EXPECT_EQ(test::CommSetPrevWord(state.writes), held);

    // A third OK before the second was acknowledged replaces it: the controller still holds `held`.
    Choose(4, 1, 2, 0, 0, 1);
    mzq.OKBt1Click();
    EXPECT_EQ(test::CommSetPrevWord(state.writes), held);
    EXPECT_EQ(test::CommSetWord(state.writes), 4 * 256 + 2 * 16);  // 8N2, 9600, ASCII
}

TEST_F(MzqTest, FileThatCannotBeWrittenShowsTheErrorAndQueuesNothing) {
    ASSERT_TRUE(QDir().mkdir("SETHVX.$$$"));
    Choose(1, 1, 4, 1, 0, 1);  // 8E2: would be switched to one stop bit
    mzq.OKBt1Click();
    ASSERT_EQ(prompts.Messages().size(), 1);
    EXPECT_TRUE(prompts.Messages()[0].contains("SETHVX.$$$"));
    EXPECT_FALSE(state.writes.Pending());
    EXPECT_FALSE(test::CommSetWrite(state.writes));
    EXPECT_TRUE(dialog.IsVisible("MZQ1"));
    EXPECT_EQ(dialog.SelectedIndex("ComStopBit"), 1);
}

// The dialog is modeless and stays open when the connection ends: OK then writes no file and queues
// nothing, says why, and keeps the dialog open with the choices.
TEST_F(MzqTest, OkWithoutAConnectionSendsNothingAndSaysSo) {
    PutFile("453\r\n");
    state.link.bConnected = false;
    Choose(2, 1, 4, 0, 0, 0);
    mzq.OKBt1Click();
    EXPECT_EQ(notes.told, QStringList{"通讯设定 没有写入: 通讯未连接, 请先按 \"通讯连接\""});
    EXPECT_EQ(FileBytes(), QByteArray("453\r\n"));
    EXPECT_FALSE(state.writes.Pending());
    EXPECT_TRUE(dialog.IsVisible("MZQ1"));
    EXPECT_EQ(dialog.SpinValue("ComAddr"), 2);
    EXPECT_TRUE(prompts.log.empty());

    state.link.bConnected = true;
    mzq.OKBt1Click();
    EXPECT_EQ(FileBytes(), QByteArray("577\r\n"));
    EXPECT_EQ(test::CommSetWord(state.writes), 577);
    EXPECT_FALSE(dialog.IsVisible("MZQ1"));
}

// While connected the connection keeps the settings it took at connect: a change of the link bar is
// told to wait for the next connection, once for each state of the bar that differs from them.
TEST_F(MzqTest, ALinkBarChangeWhileConnectedIsToldOnceToWaitForTheNextConnection) {
    state.link.PortNumbers = {1};
    main.SelectEntry("ComPort", 0);
    mzq.CommSettingsAcknowledged(321);  // address 1, 38400 8N1 ASCII
    const LinkConfig connection = ReadLinkBar(main, state.link.PortNumbers);
    mzq.LinkBarChanged(connection);
    EXPECT_TRUE(notes.told.isEmpty()) << "the bar is what the connection uses";

    const QString waits = "通讯列的改动在下次连接时才生效; 目前的连接仍用 COM1, 位址 1, 38400 8N1 ASCII";
    main.SetSpinValue("ComAddr", 2);
    mzq.LinkBarChanged(connection);
    mzq.LinkBarChanged(connection);  // raised again for the same bar
    EXPECT_EQ(notes.told, QStringList{waits});
    main.SelectEntry("ComBaudrate", 2);
    mzq.LinkBarChanged(connection);
    EXPECT_EQ(notes.told, (QStringList{waits, waits}));

    // Back to the connection's settings: nothing to tell, and the next change is told again.
    main.SelectEntry("ComBaudrate", 4);
    main.SetSpinValue("ComAddr", 1);
    mzq.LinkBarChanged(connection);
    EXPECT_EQ(notes.told.size(), 2);
    main.SetChecked("ComProtocol", false);
    mzq.LinkBarChanged(connection);
    EXPECT_EQ(notes.told.size(), 3);

    // Not connected, the bar is what the next connection takes.
    state.link.bConnected = false;
    main.SetSpinValue("ComAddr", 9);
    mzq.LinkBarChanged(connection);
    EXPECT_EQ(notes.told.size(), 3);
}

TEST_F(MzqTest, CopyCommSettingsFillsTheLinkBar) {
    Choose(247, 1, 6, 2, 1, 0);
    mzq.CopyCommSettings();
    ExpectLinkBar({6, 2, 1, 0, 247, false});
    Choose(12, 0, 1, 0, 0, 1);
    mzq.CopyCommSettings();
    ExpectLinkBar({1, 0, 0, 1, 12, true});
}

TEST_F(MzqTest, StartWithoutFileShowsTheDefaults) {
    Choose(99, 1, 0, 2, 1, 1);
    mzq.ReadSettingsFile();
    ExpectLinkBar({4, 1, 0, 0, 1, true});
    EXPECT_EQ(mzq.Selected(), CommSettings{});
    EXPECT_TRUE(dialog["ComBitLen"].enabled);
    EXPECT_TRUE(main.Text("ErrMessage").isEmpty());
    EXPECT_EQ(FileBytes(), QByteArray("<missing>"));  // reading creates nothing
}

TEST_F(MzqTest, StartReadsTheFileIntoDialogAndLinkBar) {
    PutFile("63339\r\n");
    mzq.ReadSettingsFile();
    EXPECT_EQ(mzq.Selected(), (CommSettings{247, 1, 6, 2, 1, 0}));
    ExpectLinkBar({6, 2, 1, 0, 247, false});
    EXPECT_FALSE(dialog["ComBitLen"].enabled);  // RTU read back is locked like a click

    // An RTU word claiming 7 data bits still ends at 8.
    PutFile(QByteArray::number(5 * 256 + 128 + 2 * 16 + 2 + 1) + "\r\n");
    mzq.ReadSettingsFile();
    EXPECT_EQ(dialog.SelectedIndex("ComBitLen"), 1);
}

TEST_F(MzqTest, GarbageFileGivesDefaultsAndSaysWhy) {
    PutFile("hello\r\n");
    Choose(99, 1, 0, 2, 1, 1);
    const QString why = mzq.ReadSettingsFile();
    EXPECT_EQ(mzq.Selected(), CommSettings{});
    ExpectLinkBar({4, 1, 0, 0, 1, true});
    EXPECT_EQ(why,
              "通讯设定档 SETHVX.$$$ 的第一行不是通讯设定值 (十进制整数); 通讯列改用预设设定 (位址 1, 38400 "
              "7E1 ASCII)");
    EXPECT_TRUE(main.Text("ErrMessage").contains("SETHVX.$$$"));
    EXPECT_TRUE(prompts.log.empty());

    // A folder in its place cannot be read at all; the system's reason is given.
    QFile::remove("SETHVX.$$$");
    ASSERT_TRUE(QDir().mkdir("SETHVX.$$$"));
    EXPECT_EQ(
        mzq.ReadSettingsFile(),
        "通讯设定档 SETHVX.$$$ 无法读取 (it is a folder), 通讯列改用预设设定 (位址 1, 38400 7E1 ASCII)");

    // A file that is used, or none, is not told.
    QDir().rmdir("SETHVX.$$$");
    EXPECT_EQ(mzq.ReadSettingsFile(), QString());
    PutFile("709\r\n");
    EXPECT_EQ(mzq.ReadSettingsFile(), QString());
    EXPECT_TRUE(notes.told.isEmpty());
}

TEST_F(MzqTest, FactoryRestoreResetsFileDialogAndLinkBar) {
    PutFile("63339\r\n");
    mzq.ReadSettingsFile();
    mzq.FactoryRestoreReset();
    EXPECT_EQ(FileBytes(), QByteArray("453\r\n"));
    EXPECT_EQ(mzq.Selected(), CommSettings{});
    EXPECT_TRUE(dialog["ComBitLen"].enabled);
    ExpectLinkBar({4, 1, 0, 0, 1, true});
}

TEST_F(MzqTest, FactoryRestoreWithUnwritableFileStillResetsAndTells) {
    ASSERT_TRUE(QDir().mkdir("SETHVX.$$$"));
    Choose(99, 1, 0, 2, 1, 1);
    const QString told = mzq.FactoryRestoreReset();
    EXPECT_EQ(mzq.Selected(), CommSettings{});
    EXPECT_TRUE(told.startsWith("通讯设定档未能更新 (Cannot create file")) << told.toStdString();
    EXPECT_TRUE(told.contains("SETHVX.$$$")) << told.toStdString();
    EXPECT_TRUE(main.Text("ErrMessage").contains("SETHVX.$$$"));
    EXPECT_TRUE(prompts.log.empty());  // inside reply handling: no box
    ASSERT_TRUE(QDir().rmdir("SETHVX.$$$"));
    EXPECT_EQ(mzq.FactoryRestoreReset(), QString());
}

// The file cannot take the word back (a folder in its place) after a refusal, or the acknowledged word
// after a later one was dropped: the status line says so, since the next start would show its word.
TEST_F(MzqTest, AFileThatCannotTakeTheControllersWordIsTold) {
    ASSERT_TRUE(QDir().mkdir("SETHVX.$$$"));
    mzq.CommSettingsRefused(453);
    ASSERT_EQ(notes.told.size(), 1);
    EXPECT_TRUE(
        notes.told[0].startsWith("新的通讯设定没有生效, 通讯设定档也未能改回原来的设定 (Cannot create file"))
        << notes.told[0].toStdString();
    mzq.LaterCommSettingsDropped(709);
    ASSERT_EQ(notes.told.size(), 2);
    EXPECT_TRUE(notes.told[1].startsWith("通讯设定档未能更新 (Cannot create file"))
        << notes.told[1].toStdString();
    EXPECT_EQ(dialog.SpinValue("ComAddr"), 2);
    EXPECT_TRUE(prompts.log.empty());
}

TEST_F(MzqTest, RefusedSettingsGiveTheFileItsOldWordBack) {
    PutFile("4384\r\n");
    Choose(247, 1, 6, 2, 1, 0);
    mzq.OKBt1Click();
    ASSERT_EQ(FileBytes(), QByteArray("63339\r\n"));
    mzq.CommSettingsRefused(test::CommSetPrevWord(state.writes));
    EXPECT_EQ(FileBytes(), QByteArray("4384\r\n"));

    // With no file before OK, a refusal leaves no file.
    QFile::remove("SETHVX.$$$");
    state.writes = WriteQueue{};
    mzq.OKBt1Click();
    ASSERT_EQ(FileBytes(), QByteArray("63339\r\n"));
    mzq.CommSettingsRefused(test::CommSetPrevWord(state.writes));
    EXPECT_FALSE(QFile::exists("SETHVX.$$$"));
}

}  // namespace
}  // namespace krv
