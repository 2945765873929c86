// The trend window on a prepared log: what it draws (a few points a column, lines broken where nothing
// was recorded, values on their axes), zoom, pan and the wheel, the cursor's reading, the planned curve
// of a running program, and the exports.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QValueAxis>
#include <QWheelEvent>

#include <sys/resource.h>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "record/csv_export.h"
#include "record/trend_window.h"
#include "record_fixture.h"
#include "support/record_prompts.h"

namespace krv {
namespace {

using test::Pass;

class TrendWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.filePath("log.sqlite");
        ASSERT_FALSE(store_.Open(path_));
        ASSERT_FALSE(store_.BeginConnection({}, 0, &conn_));
    }
    // Two hours at 1 s on channels 1 and 2: PV a slow ramp, then nothing for an hour, then ten minutes.
    void FillWithGap() {
        std::vector<LiveSample> batch;
        auto add = [&](int64_t i) {
            LiveSample s = Pass(t0_ + i * 1000, 0, 2);
            s.channels[0].pv = 200 + int(i % 600);
            s.channels[0].sv = 500;
            s.channels[0].out1 = 1000 - int(i % 1000);
            batch.push_back(s);
        };
        for (int64_t i = 0; i < 3600; ++i)
            add(i);
        for (int64_t i = 7200; i < 7800; ++i)
            add(i);
        ASSERT_FALSE(store_.Append(conn_, batch));
    }
    std::unique_ptr<TrendWindow> Window(TrendWindow::Sources sources = {}) {
        auto w = std::make_unique<TrendWindow>(path_, prompts_, std::move(sources));
        w->resize(1000, 600);
        w->show();
        QApplication::processEvents();
        return w;
    }

    QTemporaryDir dir_;
    QString path_;
    SampleStore store_;
    int64_t conn_ = 0;
    const int64_t t0_ = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000 - 3 * 3'600'000;
    test::RecordPrompts prompts_;
};

TEST_F(TrendWindowTest, DrawsAFewPointsPerColumnAndBreaksLinesWhereNothingWasRecorded) {
    FillWithGap();
    auto w = Window();
    w->SetRange(t0_, t0_ + 7800 * 1000);
    w->Refresh();
    EXPECT_FALSE(w->FollowLive());
    const std::vector<QPointF> pv = w->DrawnPoints(1, RecordedValue::Pv);
    ASSERT_FALSE(pv.empty());
    const double width = w->Chart()->plotArea().width();
    EXPECT_LE(double(pv.size()), 2 * std::max(200.0, width) + 4) << "at most a min/max pair per column";
    for (const QPointF& p : pv) {
        EXPECT_GE(p.y(), 20.0);
        EXPECT_LE(p.y(), 79.9);
    }
    EXPECT_EQ(w->Segments(1, RecordedValue::Pv), 2u) << "the hour without readings breaks the line";
    // Outputs sit on the output axis, values on the temperature axis.
    auto* tempAxis = qobject_cast<QValueAxis*>(w->Chart()->axes(Qt::Vertical).at(0));
    ASSERT_TRUE(tempAxis);
    EXPECT_LE(tempAxis->min(), 20.0);
    EXPECT_GE(tempAxis->max(), 79.9);

    // A channel switched off is not drawn; nor is a value switched off.
    w->ShowChannel(2, false);
    w->ShowValue(RecordedValue::Sv, false);
    w->Refresh();
    EXPECT_TRUE(w->DrawnPoints(2, RecordedValue::Pv).empty());
    EXPECT_TRUE(w->DrawnPoints(1, RecordedValue::Sv).empty());
    EXPECT_FALSE(w->DrawnPoints(1, RecordedValue::Out1).empty());
    EXPECT_EQ(w->ShownChannels(), 0xFDu);
}

// A pause of a few seconds within a connection (a slow pass) keeps the line whole; the same pause
// between two connections (the controller switched off and on, the cable plugged back) breaks it, as
// what went on meanwhile is not known.
TEST_F(TrendWindowTest, LinesBreakWhereANewConnectionStarts) {
    struct Case {
        const char* what;
        bool reconnected;
        size_t segments;
    };
    for (const Case& c : {Case{"one connection", false, 1}, Case{"a reconnect", true, 2}}) {
        SCOPED_TRACE(c.what);
        store_.Close();
        path_ = dir_.filePath(QStringLiteral("%1.sqlite").arg(c.reconnected));
        ASSERT_FALSE(store_.Open(path_));
        ASSERT_FALSE(store_.BeginConnection({}, t0_, &conn_));
        std::vector<LiveSample> before, after;
        for (int64_t i = 0; i < 30; ++i)
            before.push_back(Pass(t0_ + i * 1000, 800));
        for (int64_t i = 33; i < 60; ++i)  // three seconds without a pass
            after.push_back(Pass(t0_ + i * 1000, 200));
        ASSERT_FALSE(store_.Append(conn_, before));
        if (c.reconnected) {
            ASSERT_FALSE(store_.BeginConnection({}, t0_ + 31'500, &conn_));
        }
        ASSERT_FALSE(store_.Append(conn_, after));
        auto w = Window();
        for (const int64_t span : {int64_t(60'000), int64_t(3'600'000)}) {
            SCOPED_TRACE(span);
            w->SetRange(t0_ + 30'000 - span / 2, t0_ + 30'000 + span / 2);
            w->Refresh();
            for (const RecordedValue v : {RecordedValue::Pv, RecordedValue::Sv, RecordedValue::Out1})
                EXPECT_EQ(w->Segments(1, v), c.segments);
        }
    }
}

TEST_F(TrendWindowTest, ZoomPanAndWheelMoveTheShownRange) {
    FillWithGap();
    auto w = Window();
    EXPECT_TRUE(w->FollowLive());
    const int64_t from = t0_, to = t0_ + 3'600'000;
    w->SetRange(from, to);
    EXPECT_FALSE(w->FollowLive()) << "a chosen range leaves follow live";
    // Zoom in by half around the first quarter: that time stays where it is.
    w->ZoomAt(0.5, 0.25);
    EXPECT_EQ(w->ToMs() - w->FromMs(), 1'800'000);
    EXPECT_EQ(w->FromMs() + (w->ToMs() - w->FromMs()) / 4, from + 900'000);
    w->PanByFraction(0.5);
    EXPECT_EQ(w->FromMs(), from + 450'000 + 900'000);

    // The wheel over the plot's middle, one notch towards the operator: zooms in around the middle.
    w->Refresh();
    const int64_t before = w->ToMs() - w->FromMs();
    const int64_t middle = w->FromMs() + before / 2;
    const QRectF plot =
        w->View()->mapFromScene(w->Chart()->mapToScene(w->Chart()->plotArea())).boundingRect();
    QWheelEvent wheel(plot.center(), w->View()->mapToGlobal(plot.center()), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->View()->viewport(), &wheel);
    EXPECT_NEAR(double(w->ToMs() - w->FromMs()), before * 0.8, before * 0.01);
    EXPECT_NEAR(double(w->FromMs() + (w->ToMs() - w->FromMs()) / 2), double(middle), before * 0.01);

    // Follow live again: the range ends now.
    w->SetFollowLive(true);
    w->Refresh();
    EXPECT_NEAR(double(w->ToMs()), double(QDateTime::currentMSecsSinceEpoch()), 600'000);
}

// Following live, the range goes on with the clock while nothing is written (the controller silent, the
// cable pulled), so the last readings move away from now; a range the operator chose stays.
TEST_F(TrendWindowTest, FollowingWindowKeepsUpWithTheClockWhenNoPassComes) {
    FillWithGap();
    auto w = Window();
    w->Refresh();
    ASSERT_TRUE(w->FollowLive());
    const int64_t end = w->ToMs();
    EXPECT_TRUE(test::WaitFor([&] { return w->ToMs() >= end + 1500; }, 5000))
        << "the range ended " << (QDateTime::currentMSecsSinceEpoch() - w->ToMs()) << " ms from now";

    w->SetRange(t0_, t0_ + 600'000);
    w->Refresh();
    test::WaitFor([] { return false; }, 2500);
    EXPECT_EQ(w->FromMs(), t0_);
    EXPECT_EQ(w->ToMs(), t0_ + 600'000);
}

TEST_F(TrendWindowTest, CursorReadsEveryShownValueAtItsTime) {
    FillWithGap();
    auto w = Window();
    w->SetRange(t0_ + 100'000, t0_ + 160'000);  // a minute: every reading is its own point
    w->ShowValue(RecordedValue::Out2, false);
    w->Refresh();
    w->PlaceCursor(t0_ + 123'000);
    const QString text = w->CursorText();
    EXPECT_TRUE(text.contains(QDateTime::fromMSecsSinceEpoch(t0_ + 123'000).toString("HH:mm:ss")))
        << text.toStdString();
    // Channel 1 at second 123: PV 200 + 123, SV 500, OUT1 1000 - 123 (tenths).
    EXPECT_TRUE(text.contains("通道1: 量测值 32.3 设定值 50.0 输出一 87.7%")) << text.toStdString();
    EXPECT_TRUE(text.contains("通道2: 量测值 2.0 设定值 0.5 输出一 2.0%")) << text.toStdString();
    EXPECT_FALSE(text.contains("输出二"));
    // In the hour nothing was recorded the cursor says so.
    w->SetRange(t0_ + 4'000'000, t0_ + 4'060'000);
    w->Refresh();
    w->PlaceCursor(t0_ + 4'030'000);
    EXPECT_TRUE(w->CursorText().contains("通道1: 量测值 无读数")) << w->CursorText().toStdString();
}

// Twenty minutes at 1 s whose unit was switched after 700 s (25.0 °C is 77.0 °F): the measured and set
// values are two lines each, not one joined across the switch, the window tells when it happened, and
// the axis and the cursor name the unit; zoomed out to 10 min columns, the one that holds passes of
// both is not drawn, and the switch is told once, at that column.
TEST_F(TrendWindowTest, AUnitSwitchedInTheRangeBreaksTheLineAndIsTold) {
    // 100 s into a 10 min summary slot: the switch falls in the next slot, 200 s into it.
    const int64_t slot = t0_ / 600'000 * 600'000;
    const int64_t start = slot + 100'000;
    std::vector<LiveSample> batch;
    for (int i = 0; i < 1200; ++i) {
        LiveSample s = Pass(start + i * 1000, 0, 1);
        s.unit = i < 700 ? TempUnit::Celsius : TempUnit::Fahrenheit;
        s.channels[0].pv = i < 700 ? 250 : 770;
        s.channels[0].sv = i < 700 ? 300 : 860;
        batch.push_back(s);
    }
    ASSERT_FALSE(store_.Append(conn_, batch));
    auto w = Window();
    auto* tempAxis = qobject_cast<QValueAxis*>(w->Chart()->axes(Qt::Vertical).at(0));
    ASSERT_TRUE(tempAxis);
    auto told = [](int64_t at) {
        return QStringLiteral("温度单位于 %1 由 °C 改为 °F，前后读数不可直接比较")
            .arg(QDateTime::fromMSecsSinceEpoch(at).toString("yyyy-MM-dd HH:mm:ss"));
    };

    w->SetRange(start, start + 1'200'000);
    w->Refresh();
    EXPECT_EQ(w->Segments(1, RecordedValue::Pv), 2u);
    EXPECT_EQ(w->Segments(1, RecordedValue::Sv), 2u);
    EXPECT_EQ(w->Segments(1, RecordedValue::Out1), 1u) << "the outputs are percent in either unit";
    EXPECT_EQ(w->UnitNote(), told(start + 700'000));
    EXPECT_EQ(tempAxis->titleText(), "温度(°C/°F)");
    w->PlaceCursor(start + 100'000);
    EXPECT_TRUE(w->CursorText().contains("量测值 25.0°C 设定值 30.0°C 输出一 1.0%"))
        << w->CursorText().toStdString();
    w->PlaceCursor(start + 1'000'000);
    EXPECT_TRUE(w->CursorText().contains("量测值 77.0°F 设定值 86.0°F")) << w->CursorText().toStdString();

    // Only the part in Celsius shown: one unit, nothing to tell.
    w->SetRange(start, start + 200'000);
    w->Refresh();
    EXPECT_EQ(tempAxis->titleText(), "温度(°C)");
    EXPECT_EQ(w->UnitNote(), "");
    EXPECT_EQ(w->Segments(1, RecordedValue::Pv), 1u);

    // A week: 10 min columns, the one from slot + 600 s of both units.
    w->SetRange(t0_ - 3 * 86'400'000LL, t0_ + 4 * 86'400'000LL);
    w->Refresh();
    EXPECT_EQ(w->Segments(1, RecordedValue::Pv), 2u);
    for (const QPointF& p : w->DrawnPoints(1, RecordedValue::Pv)) {
        EXPECT_TRUE(p.y() == 25.0 || p.y() == 77.0) << p.y();
        EXPECT_NE(p.x(), double(slot + 600'000)) << "the column of both units is not drawn";
    }
    EXPECT_EQ(w->UnitNote(), told(slot + 600'000)) << "told once, at the column it is in";
    EXPECT_EQ(tempAxis->titleText(), "温度(°C/°F)");
}

// A unit switched back and forth every minute: the note gives the count and the latest switches, not
// a line for each of them.
TEST_F(TrendWindowTest, AUnitSwitchedOftenIsToldByItsCountAndLatestSwitches) {
    std::vector<LiveSample> batch;
    for (int i = 0; i < 540; ++i) {
        LiveSample s = Pass(t0_ + i * 1000, 0, 1);
        s.unit = (i / 60) % 2 ? TempUnit::Fahrenheit : TempUnit::Celsius;
        batch.push_back(s);
    }
    ASSERT_FALSE(store_.Append(conn_, batch));
    auto w = Window();
    w->SetRange(t0_, t0_ + 600'000);
    w->Refresh();
    const QString note = w->UnitNote();
    EXPECT_TRUE(note.startsWith("温度单位在显示范围内改变了 8 次")) << note.toStdString();
    EXPECT_EQ(note.count("由 °"), 3) << note.toStdString();
    EXPECT_TRUE(note.endsWith(
        QStringLiteral("温度单位于 %1 由 °F 改为 °C，前后读数不可直接比较")
            .arg(QDateTime::fromMSecsSinceEpoch(t0_ + 480'000).toString("yyyy-MM-dd HH:mm:ss"))))
        << note.toStdString();
    EXPECT_EQ(w->Segments(1, RecordedValue::Pv), 9u);
}

// A log recorded with [log] Interval= of several seconds: at every span its rows are one line, broken
// only where nothing was recorded for longer, and the cursor between two rows reads the earlier one.
TEST_F(TrendWindowTest, RowsOfALongerIntervalAreOneLineAndTheCursorReadsBetweenThem) {
    const int64_t end = QDateTime::currentMSecsSinceEpoch() / 60'000 * 60'000;
    const int64_t holeFrom = end - 6 * 3'600'000, holeTo = holeFrom + 1'800'000;  // half an hour lost
    for (const int64_t intervalS : {5, 10, 60}) {
        SCOPED_TRACE(testing::Message() << "Interval=" << intervalS);
        ASSERT_TRUE(QSqlQuery(store_.Database()).exec("DELETE FROM sample"));
        ASSERT_TRUE(QSqlQuery(store_.Database()).exec("DELETE FROM summary"));
        std::vector<LiveSample> batch;
        for (int64_t t = end - 86'400'000; t < end; t += intervalS * 1000)
            if (t < holeFrom || t >= holeTo) batch.push_back(Pass(t, 240, 1));
        ASSERT_FALSE(store_.Append(conn_, batch));
        TrendWindow::Sources sources;
        sources.recordIntervalMs = intervalS * 1000;
        auto w = Window(sources);
        struct Case {
            int64_t spanMs;
            size_t segments;
        };
        for (const Case c : {Case{600'000, 1}, Case{3'600'000, 1}, Case{8 * 3'600'000, 2}}) {
            SCOPED_TRACE(testing::Message() << "span " << c.spanMs / 60'000 << " min");
            w->SetRange(end - c.spanMs, end);
            w->Refresh();
            EXPECT_EQ(w->Segments(1, RecordedValue::Pv), c.segments);
            // Half an interval after a row.
            w->PlaceCursor(end - 3'600'000 / 12 + intervalS * 500);
            EXPECT_TRUE(w->CursorText().contains("通道1: 量测值 25.0 设定值 24.5 输出一 1.0% 输出二 99.9%"))
                << w->CursorText().toStdString();
        }
    }
}

TEST_F(TrendWindowTest, PlannedCurveOfARunningProgramIsDrawnOverItsPv) {
    // Pattern 0: hold 20.0 for 10 minutes, ramp to 80.0 in 20, end.
    PatternState tables{};
    tables.ProgLink.fill(8);
    tables.ProgMaxStep[0] = 1;
    tables.ProgTime[0] = {10, 20};
    tables.ProgSV[0] = {200, 800};
    bool known = false;
    TrendWindow::Sources sources;
    sources.patterns = [&]() -> const PatternState* { return known ? &tables : nullptr; };
    sources.startPattern = [](int) { return std::optional<int>(0); };
    sources.startStep = [](int) { return std::optional<int>(0); };
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    std::vector<LiveSample> batch;
    for (int i = 0; i < 300; ++i) {
        LiveSample s = Pass(now - 300'000 + i * 1000, 0, 1);
        s.channels[0].pv = 200 + i / 10;
        batch.push_back(s);
    }
    ASSERT_FALSE(store_.Append(conn_, batch));
    auto w = Window(sources);
    w->SetSpan(3'600'000);
    // The program is in step 1 with 15 minutes left: it started 15 minutes ago.
    LiveSample live = Pass(now, 0, 1);
    live.channels[0].method = 3;
    live.channels[0].runState = 1;
    live.channels[0].pattern = 0;
    live.channels[0].step = 1;
    live.channels[0].remainSeconds = 900;
    w->OnLivePass(live);
    w->Refresh();
    EXPECT_TRUE(w->PlannedPoints(1).empty()) << "no tables, no plan";
    EXPECT_EQ(w->PlanNote(), "计划曲线：请先在程序规划设定中读取程序");

    known = true;
    w->OnLivePass(live);
    w->Refresh();
    const std::vector<QPointF> plan = w->PlannedPoints(1);
    ASSERT_GE(plan.size(), 3u);
    const int64_t start = now - 15 * 60'000;
    EXPECT_EQ(plan[0], QPointF(double(start), 20.0));
    EXPECT_EQ(plan[1], QPointF(double(start + 10 * 60'000), 20.0));
    EXPECT_EQ(plan[2], QPointF(double(start + 30 * 60'000), 80.0));
    EXPECT_EQ(plan.back().y(), 80.0) << "after the end the last set value holds";
    EXPECT_EQ(w->PlanNote(), "计划曲线：通道1 程序 0 步骤 1");

    // The program stops: no plan.
    live.channels[0].runState = 5;
    w->OnLivePass(live);
    w->Refresh();
    EXPECT_TRUE(w->PlannedPoints(1).empty());
}

TEST_F(TrendWindowTest, ExportButtonsWriteTheShownRangeAndSaySo) {
    FillWithGap();
    auto w = Window();
    w->SetRange(t0_, t0_ + 60'000);
    w->ShowChannel(2, false);
    w->Refresh();
    const QString csv = dir_.filePath("out.csv");
    prompts_.fileAnswers.push_back(csv);
    w->findChild<QPushButton*>("ExportCsvBt")->click();
    ASSERT_TRUE(w->ExportRunning());
    ASSERT_TRUE(test::WaitFor([&] { return !w->ExportRunning(); }, 20000));
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_EQ(prompts_.Messages()[0], QStringLiteral("已导出 60 笔记录到 %1").arg(csv));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readLine().trimmed(), "time,CH1 PV,CH1 SV,CH1 OUT1 %,CH1 OUT2 %,unit");

    const QString png = dir_.filePath("out.png");
    prompts_.fileAnswers.push_back(png);
    w->findChild<QPushButton*>("ExportPngBt")->click();
    const QImage image(png);
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 500);
    ASSERT_EQ(prompts_.Messages().size(), 2);
    EXPECT_EQ(prompts_.Messages()[1], QStringLiteral("图片已保存到 %1").arg(png));
}

// The whole log ("全部记录") is shown and exported up to its newest pass: a short log, read row by row,
// and a long one, read from its summaries.
TEST_F(TrendWindowTest, WholeLogIsShownAndExportedToItsNewestPass) {
    for (const int64_t passes : {120, 20000}) {
        SCOPED_TRACE(passes);
        store_.Close();
        path_ = dir_.filePath(QStringLiteral("whole-%1.sqlite").arg(passes));
        ASSERT_FALSE(store_.Open(path_));
        ASSERT_FALSE(store_.BeginConnection({}, 0, &conn_));
        std::vector<LiveSample> batch;
        for (int64_t i = 0; i < passes; ++i)
            batch.push_back(Pass(t0_ + i * 1000, int(i % 500), 2));
        const int64_t newest = t0_ + passes * 1000;
        batch.push_back(Pass(newest, 0, 2));
        batch.back().channels[0].pv = 9000;  // a reading no other pass has
        ASSERT_FALSE(store_.Append(conn_, batch));
        auto w = Window();
        w->SetSpan(0);
        w->Refresh();
        EXPECT_FALSE(w->FollowLive());
        EXPECT_EQ(w->FromMs(), t0_);
        const std::vector<QPointF> pv = w->DrawnPoints(1, RecordedValue::Pv);
        EXPECT_TRUE(std::any_of(pv.begin(), pv.end(), [](const QPointF& p) { return p.y() == 900.0; }))
            << "the newest pass is drawn";

        const QString csv = dir_.filePath("all.csv");
        w->ExportCsvTo(csv);
        ASSERT_TRUE(test::WaitFor([&] { return !w->ExportRunning(); }, 20000));
        ASSERT_FALSE(prompts_.Messages().isEmpty());
        EXPECT_EQ(prompts_.Messages().back().toStdString(),
                  QStringLiteral("已导出 %1 笔记录到 %2").arg(passes + 1).arg(csv).toStdString());
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
        EXPECT_EQ(lines.back().trimmed().toStdString(),
                  (CsvTime(newest) + ",900.0,0.5,1.0,99.9,2.0,0.5,2.0,99.8,").toStdString());
    }
}

// A picture that cannot be written (no such folder, the disk full) is told in the file system's words,
// and leaves no cut picture; a picture that was there stays as it was.
TEST_F(TrendWindowTest, PictureThatCannotBeWrittenIsToldAndLeavesNoPartOfIt) {
    FillWithGap();
    auto w = Window();
    w->SetRange(t0_, t0_ + 7800 * 1000);
    w->Refresh();
    const QString missing = dir_.filePath("no-folder/trend.png");
    EXPECT_FALSE(w->ExportPngTo(missing));
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_EQ(prompts_.Messages()[0].toStdString(),
              QStringLiteral("无法写入 %1：%2")
                  .arg(missing, QString::fromLocal8Bit(std::strerror(ENOENT)))
                  .toStdString());

    const QString png = dir_.filePath("trend.png");
    {
        QFile earlier(png);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const QStringList before = QDir(dir_.path()).entryList(QDir::Files);
    // The file size limit stands in for the full disk, as the kernel treats both alike.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 5 * 1024;  // the picture is some 20 kB
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = w->ExportPngTo(png);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    ASSERT_EQ(prompts_.Messages().size(), 2);
    EXPECT_EQ(prompts_.Messages()[1].toStdString(),
              QStringLiteral("无法写入 %1：%2")
                  .arg(png, QString::fromLocal8Bit(std::strerror(EFBIG)))
                  .toStdString());
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), before) << "no temporary is left";
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "earlier");
}

// An export that takes a while: its progress shows (also at a second click, which starts no second
// export) and runs to the end; the dialog's cancel calls it off without a word and without a file; and a
// window closed with the program calls off an export still running instead of waiting for it.
TEST_F(TrendWindowTest, ExportShowsItsProgressAndIsCalledOffByCancelOrByClosingTheWindow) {
    std::vector<LiveSample> batch;
    for (int64_t i = 0; i < 20'000; ++i)  // some 3 MB of CSV
        batch.push_back(Pass(t0_ + i * 1000, int(i % 500)));
    ASSERT_FALSE(store_.Append(conn_, batch));
    const QStringList logFiles = QDir(dir_.path()).entryList(QDir::Files);
    auto w = Window();
    w->SetRange(t0_, t0_ + 20'000'000);
    const QString csv = dir_.filePath("out.csv"), second = dir_.filePath("second.csv");

    // Called off from its dialog, right at the start.
    w->ExportCsvTo(csv);
    ASSERT_TRUE(w->ExportRunning());
    auto* progress = w->findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
    ASSERT_TRUE(progress);
    EXPECT_FALSE(progress->isVisible()) << "shown only once the export takes a moment";
    prompts_.fileAnswers.push_back(second);
    w->findChild<QPushButton*>("ExportCsvBt")->click();  // the button again
    EXPECT_TRUE(progress->isVisible()) << "a second click brings the running export up";
    EXPECT_EQ(prompts_.fileAnswers.size(), 1u) << "and asks for no second file";
    QPushButton* cancel = progress->findChild<QPushButton*>();
    ASSERT_TRUE(cancel);
    cancel->click();
    ASSERT_TRUE(test::WaitFor([&] { return !w->ExportRunning(); }, 20000));
    EXPECT_TRUE(prompts_.Messages().isEmpty()) << prompts_.Messages().join(" | ").toStdString();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), logFiles) << "no file, no temporary";

    // To the end: the progress goes up to the whole.
    w->ExportCsvTo(csv);
    progress = w->findChild<QProgressDialog*>(QStringLiteral("ExportProgress"));
    ASSERT_TRUE(progress);
    std::vector<int> shares;
    QObject::connect(progress->findChild<QProgressBar*>(), &QProgressBar::valueChanged,
                     [&](int v) { shares.push_back(v); });
    ASSERT_TRUE(test::WaitFor([&] { return !w->ExportRunning(); }, 20000));
    ASSERT_EQ(prompts_.Messages(), QStringList{QStringLiteral("已导出 20000 笔记录到 %1").arg(csv)});
    EXPECT_FALSE(QFile::exists(second));
    ASSERT_GE(shares.size(), 3u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1000);
    ASSERT_TRUE(QFile::remove(csv));

    // The window goes (the program closes) while an export runs.
    w->ExportCsvTo(csv);
    ASSERT_TRUE(w->ExportRunning());
    w.reset();
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), logFiles) << "no file, no temporary";
    EXPECT_EQ(prompts_.Messages().size(), 1);
}

// A file that is no log (a copy cut short, another program's file) is told as one that cannot be opened,
// in the window and by the export, never as a log with nothing recorded yet.
TEST_F(TrendWindowTest, UnreadableLogIsToldNotShownAsAnEmptyOne) {
    FillWithGap();
    store_.Close();
    test::Damage(path_, 0, 4096);
    auto w = Window();
    w->SetRange(t0_, t0_ + 7800 * 1000);
    w->Refresh();
    const QString note = w->findChild<QLabel*>(QStringLiteral("EmptyNote"))->text();
    EXPECT_TRUE(note.startsWith(QStringLiteral("无法打开记录：file is not a database")))
        << note.toStdString();

    const QString csv = dir_.filePath("out.csv");
    w->ExportCsvTo(csv);
    ASSERT_TRUE(test::WaitFor([&] { return !w->ExportRunning(); }, 20000));
    ASSERT_EQ(prompts_.Messages().size(), 1);
    EXPECT_TRUE(prompts_.Messages()[0].startsWith(QStringLiteral("无法打开记录：file is not a database")))
        << prompts_.Messages()[0].toStdString();
    EXPECT_FALSE(QFile::exists(csv));
}

// Another program holds the log locked (a repair or vacuum tool, sqlite3 in exclusive locking mode): the
// window says so at once instead of waiting for the lock channel by channel, and draws the log again
// once it is let go.
TEST_F(TrendWindowTest, LogLockedByAnotherProgramIsToldWithoutFreezingTheWindow) {
    FillWithGap();
    store_.Close();
    auto w = Window();
    w->SetRange(t0_, t0_ + 7800 * 1000);
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(path_);
        ASSERT_TRUE(holder.open());
        QSqlQuery lock(holder);
        ASSERT_TRUE(lock.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")))
            << lock.lastError().text().toStdString();
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << lock.lastError().text().toStdString();

        QElapsedTimer clock;
        clock.start();
        w->Refresh();
        EXPECT_LT(clock.elapsed(), 1000) << "the window waited for the lock";
        const QString note = w->findChild<QLabel*>(QStringLiteral("EmptyNote"))->text();
        EXPECT_TRUE(note.startsWith(QStringLiteral("无法打开记录：")) &&
                    note.contains(QStringLiteral("locked")))
            << note.toStdString();
        EXPECT_TRUE(w->DrawnPoints(1, RecordedValue::Pv).empty());

        lock.finish();
        holder.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    w->Refresh();
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("EmptyNote"))->text(), QString());
    EXPECT_FALSE(w->DrawnPoints(1, RecordedValue::Pv).empty());
}

// The log removed while the window shows it (its folder cleared), and then a new one begun at the path
// by the recorder: the window shows no log, then the new one, not the removed file it had open.
TEST_F(TrendWindowTest, ALogRemovedWhileShownGivesWayToTheNewOne) {
    FillWithGap();
    store_.Close();
    auto w = Window();
    w->SetRange(t0_, t0_ + 7800 * 1000);
    w->Refresh();
    ASSERT_FALSE(w->DrawnPoints(1, RecordedValue::Pv).empty());

    for (const char* end : {"", "-wal", "-shm"})
        QFile::remove(path_ + end);
    ASSERT_FALSE(QFile::exists(path_));
    w->Refresh();
    EXPECT_TRUE(w->DrawnPoints(1, RecordedValue::Pv).empty()) << "the removed log is still drawn";
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("EmptyNote"))->text(), QStringLiteral("尚无记录"));

    // The new log: ten minutes on channel 2 only.
    SampleStore fresh;
    ASSERT_FALSE(fresh.Open(path_));
    ASSERT_FALSE(fresh.BeginConnection({}, 0, &conn_));
    std::vector<LiveSample> batch;
    for (int64_t i = 0; i < 600; ++i) {
        batch.push_back(Pass(t0_ + (1000 + i) * 1000, 0, 2));
        batch.back().channels[0] = {};
    }
    ASSERT_FALSE(fresh.Append(conn_, batch));
    w->Refresh();
    EXPECT_TRUE(w->DrawnPoints(1, RecordedValue::Pv).empty());
    const std::vector<QPointF> points = w->DrawnPoints(2, RecordedValue::Pv);
    ASSERT_FALSE(points.empty());
    EXPECT_GE(points.front().x(), double(t0_ + 1000 * 1000));
    EXPECT_LT(points.back().x(), double(t0_ + 1600 * 1000));
}

}  // namespace
}  // namespace krv
