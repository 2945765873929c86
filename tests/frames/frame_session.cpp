// A scripted operator session against krvsim for a fixed time, recording the simulator's frame log: the
// requests it received and its replies, in order. The operator acts when the program sends its Nth
// request, so two runs of the same program make the same requests in the same order. Used by
// scripts/frame-session.sh to compare the frames of two builds.
//
//   krv_frame_session OUT.log [seconds]
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <map>

#include "app_fixture.h"
#include "link/link_listener.h"
#include "link/serial_link.h"

namespace {

using krv::test::AppFixture;
using krv::test::Operator;

// Runs each step when the program sends the request with its number (counted from the connect).
class ScriptedOperator : public krv::LinkListener {
public:
    explicit ScriptedOperator(std::map<long, std::function<void()>> steps) : steps_(std::move(steps)) {}
    void FrameSent(const krv::SentFrame& /*frame*/) override {
        ++sent_;
        const auto step = steps_.find(sent_);
        if (step != steps_.end()) pending_.push_back(step->second);
    }
    // Steps run from the event loop right after the request went out, never inside the link's call.
    void RunDue() {
        auto due = std::move(pending_);
        pending_.clear();
        for (auto& step : due)
            step();
    }
    long Sent() const { return sent_; }

private:
    std::map<long, std::function<void()>> steps_;
    std::vector<std::function<void()>> pending_;
    long sent_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dataHome;
    if (dataHome.isValid()) qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: krv_frame_session OUT.log [seconds]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;

    AppFixture f;
    // 38400 8N1 ASCII, address 1, at the pace of the line
    if (!f.Start({"--settings", "321", "--pace", "--log"})) {
        std::fprintf(stderr, "krvsim or the program did not start\n");
        return 1;
    }
    f.SetLinkBar(4, 1, 0, 0, true, 1);
    Operator op = f.MainWindow();
    ScriptedOperator script({
        {300, [&] { op.Enter("InputSV1", "123.4"); }},
        {420, [&] { op.Enter("PB1", "12.3"); }},
        {540, [&] { op.Enter("TI2", "99"); }},
        {660, [&] { op.Click("ONF2"); }},
        {800,
         [&] {
             op.Click("SecretSetupBt");
             op.Enter("LockPassword", "11111");  // level 1, its code
         }},
        {1000,
         [&] {
             op.Click("ProgramBt");
             Operator(f.app->ProgDialog()).Click("ReadSBt");
         }},
        {1600, [&] { op.Enter("InputSV2", "45.6"); }},
    });
    f.app->Link().AddListener(&script);
    if (!f.Connect()) {
        std::fprintf(stderr, "no connection to krvsim\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000LL) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        script.RunDue();
    }
    f.app->Link().RemoveListener(&script);
    f.app->Link().StartBtClick();  // disconnect

    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    QTextStream text(&file);
    for (const QString& line : f.sim.LogLines())
        text << line << '\n';
    std::fprintf(stderr, "%ld requests sent in %d s\n", script.Sent(), seconds);
    return 0;
}
