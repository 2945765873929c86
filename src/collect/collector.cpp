/*
 * Turns a plant configuration into running pollers, one per line, and ties each station to its
 * outputs. Readings travel from a poller into the station's model, whose listeners pass them on to
 * MQTT and the recorder. Set requests go the other way, through OnSet into the poller's queue, and
 * their results return through onSetResult. Start wires all of this before the first poll. Stop
 * takes it apart in a fixed order, because the pollers' last answers still need the MQTT side.
 */
#include "collect/collector.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <csignal>

#include "collect/mqtt_station.h"
#include "collect/station_json.h"
#include "model/register_map.h"
#include "record/model_feed.h"
#include "record/recorder.h"

namespace krv::collect {

namespace {

// Time the broker has to confirm every station's "offline" at a stop.
constexpr int kStopWaitMs = 500;

// Each pass as the recorder sees it: a value whose reply this pass lost is not called fresh.
class LivePublisher : public ModelListener {
public:
    // The sink in feed_ keeps this object's address, so a publisher has to stay where it was
    // built; Rig holds it by pointer. mqtt is null when MQTT is off, and each use checks for that.
    LivePublisher(const Station& station, MqttStation* mqtt)
        : station_(station), mqtt_(mqtt), feed_(PassSink(this)) {}
    void OnBlockDecoded(const PollBlock& block, const ControllerModel& model) override {
        feed_.OnBlockDecoded(block, model);
    }
    void OnLivePass(const ControllerModel& model) override { feed_.OnLivePass(model); }
    // A station gone silent says so on its live topic too: its last values, none of them fresh.
    void OnConnectionChanged(const ControllerModel& model) override {
        feed_.OnConnectionChanged(model);
        // Only a lost connection is published here; after a connect, the next live pass brings the
        // values.
        if (mqtt_ && !model.Connected())
            mqtt_->PublishLive(LiveJson(station_, QDateTime::currentMSecsSinceEpoch()));
    }

private:
    static ModelFeed::Sinks PassSink(LivePublisher* self) {
        ModelFeed::Sinks sinks;
        sinks.pass = [self](const LiveSample& s) {
            if (self->mqtt_) self->mqtt_->PublishLive(LiveJson(self->station_, s));
        };
        return sinks;
    }

    const Station& station_;
    MqttStation* mqtt_;
    ModelFeed feed_;
};

QString ParityLetter(Parity p) {
    return p == Parity::None ? QStringLiteral("N")
                             : (p == Parity::Even ? QStringLiteral("E") : QStringLiteral("O"));
}

// A read end of -1 means the pipe has not been made and no handlers are installed yet.
int stopPipe[2] = {-1, -1};

// The byte's value carries no meaning, its arrival wakes the event loop. A write that fails on a
// full pipe loses nothing, since unread bytes already announce a stop.
void StopHandler(int) {
    const char byte = 1;
    // Nothing else is safe in a signal handler.
    [[maybe_unused]] const ssize_t n = ::write(stopPipe[1], &byte, 1);
}

}  // namespace

// What one station needs at run time. poller and station are borrowed from lines_, the rest is
// owned. feed holds a raw pointer to recorder and live one to mqtt, so both must be off the model
// before those two go.
struct Collector::Rig {
    LinePoller* poller = nullptr;
    Station* station = nullptr;
    std::unique_ptr<MqttStation> mqtt;
    std::unique_ptr<Recorder> recorder;
    std::unique_ptr<ModelFeed> feed;
    std::unique_ptr<LivePublisher> live;
};

Collector::Collector(PlantConfig config, QObject* parent) : QObject(parent), config_(std::move(config)) {}

Collector::~Collector() {
    Stop();
}

void Collector::Log(const QString& message) {
    if (onLog) onLog(message);
}

bool Collector::Start(QString* why) {
    if (config_.record.enabled && !QDir().mkpath(config_.record.folder)) {
        *why = QStringLiteral("the record folder %1 cannot be made").arg(config_.record.folder);
        return false;
    }
    // Nothing is polled in this loop; a broker connection that fails to start ends Start before
    // any line runs.
    for (const LineConfig& lc : config_.lines) {
        auto poller = std::make_unique<LinePoller>(lc);
        for (auto& sp : poller->Stations()) {
            auto rig = std::make_unique<Rig>();
            rig->poller = poller.get();
            rig->station = sp.get();
            Station& st = *sp;
            if (config_.mqtt.enabled) {
                rig->mqtt = std::make_unique<MqttStation>(config_.mqtt, lc.name, st.Address());
                rig->mqtt->onLog = [this](const QString& m) { Log(m); };
                // The rig sits on the heap, so this pointer stays good when the unique_ptr moves
                // into rigs_.
                Rig* r = rig.get();
                rig->mqtt->onSet = [this, r](const QByteArray& payload) { OnSet(*r, payload); };
                if (!rig->mqtt->Start(why)) return false;
            }
            rig->live = std::make_unique<LivePublisher>(st, rig->mqtt.get());
            st.Model().AddListener(rig->live.get());
            if (config_.record.enabled) {
                RecorderSettings rs;
                // Line "A" with station 3 gives "A-3.sqlite", so equal addresses on two lines keep
                // separate files. Both texts go into a single arg call, so a "%2" inside a line
                // name is not replaced in turn.
                rs.databasePath =
                    QDir(config_.record.folder)
                        .filePath(QStringLiteral("%1-%2.sqlite").arg(lc.name, QString::number(st.Address())));
                rs.intervalMs = config_.record.intervalMs;
                rs.keepDays = config_.record.keepDays;
                rig->recorder = std::make_unique<Recorder>(rs);
                Recorder* rec = rig->recorder.get();
                const QString where = QStringLiteral("station %1 on line %2").arg(st.Address()).arg(lc.name);
                rec->SetProblemSink(
                    [this, where](const QString& m) { Log(where + QStringLiteral(": ") + m); });
                ModelFeed::Sinks sinks;
                // Copied, because the sink below is called long after this pass of the loop has
                // ended.
                const LineConfig line = lc;
                const int address = st.Address();
                sinks.line = [line, address] {
                    ConnectionInfo info;
                    info.port = line.port;
                    info.address = address;
                    info.baud = line.settings.baud;
                    info.dataBits = line.settings.dataBits;
                    info.parity = ParityLetter(line.settings.parity);
                    info.stopBits = line.settings.stopBits;
                    info.framing = line.ascii ? QStringLiteral("ASCII") : QStringLiteral("RTU");
                    return info;
                };
                sinks.opened = [rec](const ConnectionInfo& info) {
                    rec->ConnectionStarted(info, QDateTime::currentMSecsSinceEpoch());
                };
                sinks.firmware = [rec](int word) { rec->FirmwareKnown(word); };
                sinks.closed = [rec] { rec->ConnectionEnded(); };
                sinks.pass = [rec](const LiveSample& s) { rec->OnLivePass(s); };
                rig->feed = std::make_unique<ModelFeed>(std::move(sinks));
                st.Model().AddListener(rig->feed.get());
            }
            rigs_.push_back(std::move(rig));
        }
        LinePoller* p = poller.get();
        p->onOnline = [this, p](Station& s, bool online) {
            Log(QStringLiteral("station %1 on line %2 %3")
                    .arg(s.Address())
                    .arg(p->Config().name,
                         online ? QStringLiteral("answers") : QStringLiteral("is offline")));
            // Matched by station pointer rather than address, as two lines may each have a station
            // 3.
            for (auto& r : rigs_)
                if (r->station == &s && r->mqtt) r->mqtt->PublishOnline(online);
        };
        p->onSetResult = [this](Station& s, const SetResult& res) {
            for (auto& r : rigs_)
                if (r->station == &s && r->mqtt) {
                    const QString asked = FormatRegValue(res.request.word, 1);
                    r->mqtt->PublishResult(ResultJson(res.request.id, res.request.channel, asked, res.ok,
                                                      res.error, res.readBack));
                    Log(QStringLiteral("station %1 on line %2: set value %3 of channel %4 %5")
                            .arg(QString::number(s.Address()), s.Line(), asked,
                                 QString::number(res.request.channel),
                                 res.ok ? QStringLiteral("written and read back")
                                        : QStringLiteral("not confirmed: ") + res.error));
                }
        };
        p->onProblem = [this](const QString& m) { Log(m); };
        p->onNoAnswer = [this](const QString& m) { Log(m); };
        lines_.push_back(std::move(poller));
    }
    // Started only after every callback is set: a poller tries its port within Start and may
    // report a problem at once.
    for (auto& l : lines_)
        l->Start();
    Log(QStringLiteral("collecting from %1 line(s)%2%3")
            .arg(lines_.size())
            .arg(config_.mqtt.enabled
                     ? QStringLiteral(", MQTT %1:%2").arg(config_.mqtt.host).arg(config_.mqtt.port)
                     : QString(),
                 config_.record.enabled ? QStringLiteral(", recording in %1").arg(config_.record.folder)
                                        : QString()));
    return true;
}

// A request that does not parse is answered here, without a read-back value. A valid one is
// answered through onSetResult: at once if the station is offline or locked, otherwise after the
// poller has tried it.
void Collector::OnSet(Rig& rig, const QByteArray& payload) {
    if (stopped_) return;
    const ParsedSet set = ParseSetRequest(payload, rig.station->Model().channelCount);
    if (!set.ok) {
        rig.mqtt->PublishResult(ResultJson(set.id, set.channel, set.text, false, set.error, std::nullopt));
        return;
    }
    SetRequest request;
    request.channel = set.channel;
    request.word = set.word;
    request.id = set.id;
    rig.poller->QueueSet(*rig.station, request);
}

// Runs once; the destructor's call after an explicit stop returns at the flag. The flag is set
// first so that OnSet ignores requests arriving during the shutdown.
void Collector::Stop() {
    if (stopped_) return;
    stopped_ = true;
    // Stopping a poller answers its pending writes through onSetResult, which publishes them, so
    // this has to precede BeginStop.
    for (auto& l : lines_)
        l->Stop();
    for (auto& r : rigs_)
        if (r->mqtt) r->mqtt->BeginStop();
    for (auto& r : rigs_) {
        if (!r->recorder) continue;
        // The feed is detached first, so it cannot hand the recorder another pass or a second end
        // of connection.
        r->station->Model().RemoveListener(r->feed.get());
        r->recorder->ConnectionEnded();
    }
    // Every database is written on its own thread; they finish together.
    for (auto& r : rigs_)
        if (r->recorder) r->recorder->WaitWritten(kStopWaitMs);
    // One end point, taken once and shared: ten stations get 500 ms together, not 500 ms each.
    const qint64 deadline = QDeadlineTimer(kStopWaitMs).deadline();
    for (auto& r : rigs_)
        if (r->mqtt) r->mqtt->FinishStop(deadline);
    for (auto& r : rigs_) {
        // live keeps a raw pointer to mqtt, so it leaves the model before mqtt is destroyed.
        r->station->Model().RemoveListener(r->live.get());
        r->recorder.reset();
        r->mqtt.reset();
    }
    Log(QStringLiteral("stopped"));
}

// The first call makes the pipe and installs the handlers, later ones only add a notifier. If the
// pipe cannot be made, the signals keep their previous effect and fn is never called.
void OnStopSignal(QObject* context, std::function<void()> fn) {
    if (stopPipe[0] < 0) {
        // The pipe must exist before the handlers that write to it. Non-blocking ends keep the
        // handler from hanging and let the draining loop below finish once the pipe is empty.
        if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        struct sigaction sa {};
        sa.sa_handler = StopHandler;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    auto* notifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, fn = std::move(fn)] {
        char buf[16];
        // Empties the pipe, so three quick interrupts that left three bytes still lead to one call
        // of fn.
        while (::read(stopPipe[0], buf, sizeof buf) > 0) {
        }
        // Switched off before fn runs: a further signal only leaves a byte in the pipe and does
        // not call fn through this notifier again.
        notifier->setEnabled(false);
        fn();
    });
}

}  // namespace krv::collect
