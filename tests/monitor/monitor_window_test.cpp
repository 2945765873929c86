// The monitor window as the operator uses it: frames kept only while it is shown, pause, the outcome
// filter, clear, and the saved text file with what the filter shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

#include "link/modbus_frame.h"
#include "monitor/monitor_window.h"
#include "support/file_size_limit.h"
#include "support/record_prompts.h"

namespace krv {
namespace {

class MonitorWindowTest : public ::testing::Test {
protected:
    // One transaction: the request and what came back.
    void Transaction(int reg, FrameOutcome outcome, int code = 0) {
        FrameRecord sent;
        sent.direction = FrameDirection::Sent;
        sent.bytes = modbus::BuildRead(1, reg, 1, true);
        sent.step = 0;
        sent.elapsedMs = monitor.NowMs();
        monitor.Add(sent);
        FrameRecord got;
        got.direction = FrameDirection::Received;
        got.request = sent.bytes;
        got.outcome = outcome;
        got.exceptionCode = code;
        got.responseMs = 4;
        monitor.Add(got);
    }
    int Rows() { return window.Filter().rowCount(); }
    QString Cell(int row, int column) { return window.Filter().index(row, column).data().toString(); }

    TrafficMonitor monitor;
    test::RecordPrompts prompts;
    MonitorWindow window{monitor, prompts};
};

TEST_F(MonitorWindowTest, KeepsFramesOnlyWhileShownAndNotPaused) {
    Transaction(0x4700, FrameOutcome::Accepted);
    window.show();
    Transaction(0x4708, FrameOutcome::Accepted);
    window.Refresh();
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(0, TrafficModel::MeaningColumn), QStringLiteral("读 0x4708 共 1 个"));

    window.SetPaused(true);
    Transaction(0x4710, FrameOutcome::Accepted);
    window.Refresh();
    EXPECT_EQ(Rows(), 2);
    window.SetPaused(false);
    Transaction(0x4718, FrameOutcome::Accepted);
    window.Refresh();
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Cell(2, TrafficModel::MeaningColumn), QStringLiteral("读 0x4718 共 1 个"));

    window.hide();
    Transaction(0x4720, FrameOutcome::Accepted);
    EXPECT_EQ(monitor.Ring().Size(), 4u);
    // The statistics count all the same.
    EXPECT_EQ(monitor.Statistics().Transactions(), 5);
}

// Minimised to wait for an intermittent fault, the window still keeps every frame, the fault's too;
// closed from there, it keeps none.
TEST_F(MonitorWindowTest, KeepsFramesWhileMinimised) {
    window.show();
    QApplication::processEvents();
    Transaction(0x4700, FrameOutcome::Accepted);
    window.showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(window.isMinimized());
    for (int i = 0; i < 50; ++i)
        Transaction(0x4700, i == 25 ? FrameOutcome::Timeout : FrameOutcome::Accepted);
    window.showNormal();
    QApplication::processEvents();
    window.Refresh();
    EXPECT_EQ(monitor.Ring().Size(), 102u);
    EXPECT_EQ(Rows(), 102);
    window.ChooseFilter(3);  // time-outs
    EXPECT_EQ(Rows(), 2);
    window.ChooseFilter(0);

    window.showMinimized();
    QApplication::processEvents();
    window.close();
    QApplication::processEvents();
    Transaction(0x4700, FrameOutcome::Accepted);
    EXPECT_EQ(monitor.Ring().Size(), 102u);
}

TEST_F(MonitorWindowTest, FilterClearAndSave) {
    window.show();
    Transaction(0x4700, FrameOutcome::Accepted);
    Transaction(0x4826, FrameOutcome::Exception, 2);
    Transaction(0x4630, FrameOutcome::Timeout);
    FrameRecord late;  // the timed-out request's reply, after all
    late.direction = FrameDirection::Received;
    late.outcome = FrameOutcome::Unrequested;
    late.request = modbus::BuildRead(1, 0x4630, 1, true);
    late.bytes = ":0103020009F1\r\n";
    monitor.Add(late);
    Transaction(0x4708, FrameOutcome::Checksum);
    window.Refresh();
    EXPECT_EQ(Rows(), 9);

    window.ChooseFilter(1);  // every failure: request and reply of each, and the late reply
    ASSERT_EQ(Rows(), 7);
    EXPECT_EQ(Cell(0, TrafficModel::OutcomeColumn), QStringLiteral("异常 02 非法数据地址"));
    EXPECT_EQ(Cell(1, TrafficModel::MeaningColumn), QStringLiteral("无回复"));
    EXPECT_EQ(Cell(4, TrafficModel::MeaningColumn), QStringLiteral("回复数值 9"));
    EXPECT_EQ(Cell(4, TrafficModel::OutcomeColumn), QStringLiteral("迟到或未请求"));
    window.ChooseFilter(8);  // late or unrequested bytes alone
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, TrafficModel::BytesColumn), QStringLiteral(":0103020009F1"));
    window.ChooseFilter(3);  // time-outs
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Cell(0, TrafficModel::MeaningColumn), QStringLiteral("读 0x4630 共 1 个"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.txt"));
    prompts.fileAnswers.push_back(path);
    ASSERT_TRUE(window.SaveToFile());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("时间\t方向\t字节\t含义\t结果"));
    EXPECT_TRUE(lines[1].contains(QStringLiteral("\t发送\t:01034630")) &&
                lines[1].endsWith(QStringLiteral("\t超时")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QStringLiteral("\t接收\t\t无回复\t超时"))) << lines[2].toStdString();
    EXPECT_EQ(lines[3], QString());  // the filter left the rest out; the statistics follow
    EXPECT_TRUE(lines[4].startsWith(QStringLiteral("交易: 4")));

    // A file that cannot be written is said so, and nothing is claimed saved.
    prompts.fileAnswers.push_back(dir.filePath(QStringLiteral("no/such/dir/line.txt")));
    EXPECT_FALSE(window.SaveToFile());
    ASSERT_FALSE(prompts.Messages().isEmpty());
    EXPECT_TRUE(prompts.Messages().last().startsWith(QStringLiteral("无法写入文件")));

    window.ChooseFilter(0);
    window.ClearFrames();
    EXPECT_EQ(Rows(), 0);
    Transaction(0x4700, FrameOutcome::Accepted);
    window.Refresh();
    EXPECT_EQ(Rows(), 2);
}

// The disk fills up as the traffic is saved over an older file: the save fails and says so, and the
// older file stays as it was, with no temporary left beside it.
TEST_F(MonitorWindowTest, ASaveTheDiskRefusesKeepsTheOlderFile) {
    window.show();
    Transaction(0x4700, FrameOutcome::Accepted);
    window.Refresh();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("line.txt"));
    {
        QFile older(path);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older\n");
    }
    prompts.fileAnswers.push_back(path);
    bool saved = true;
    {
        const test::FileSizeLimit full(0);
        saved = window.SaveToFile();
    }
    EXPECT_FALSE(saved);
    ASSERT_FALSE(prompts.Messages().isEmpty());
    EXPECT_TRUE(prompts.Messages().last().startsWith(QStringLiteral("无法写入文件")))
        << prompts.Messages().last().toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("older\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("line.txt")});
}

}  // namespace
}  // namespace krv
