// The headless collector: every line of the plant file polled on its own, each station's live values
// published to MQTT and recorded in a database of its own, set requests from MQTT written and read
// back. Stop() ends it cleanly: the databases are flushed and every station is said offline.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "collect/line_poller.h"
#include "collect/plant_config.h"

namespace krv {
class Recorder;
class ModelFeed;
}  // namespace krv

namespace krv::collect {

class MqttStation;

class Collector : public QObject {
    Q_OBJECT

public:
    explicit Collector(PlantConfig config, QObject* parent = nullptr);
    ~Collector() override;

    // Opens the databases and the broker connections and starts every line; false with the reason
    // when the collector cannot run at all.
    bool Start(QString* why);
    // Ends every line, flushes the databases and says every station offline, within about a second.
    void Stop();

    // One log line for the journal (never a password).
    std::function<void(const QString&)> onLog;

    const std::vector<std::unique_ptr<LinePoller>>& Lines() const { return lines_; }

private:
    struct Rig;
    void Log(const QString& message);
    void OnSet(Rig& rig, const QByteArray& payload);

    PlantConfig config_;
    std::vector<std::unique_ptr<LinePoller>> lines_;
    std::vector<std::unique_ptr<Rig>> rigs_;
    bool stopped_ = false;
};

// Runs fn on the event loop at SIGTERM or SIGINT (the handler only writes to a pipe).
void OnStopSignal(QObject* context, std::function<void()> fn);

}  // namespace krv::collect
