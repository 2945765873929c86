// A model listener that writes one line per live pass: the pass's wall time and the measured value of
// each channel the controller has ("-" where a status code stands in its place). An example of what a
// listener takes: this file, and one line to subscribe it to the model.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

#include "model/controller_model.h"
#include "model/register_map.h"

namespace krv {

class PvLogListener : public ModelListener {
public:
    explicit PvLogListener(std::function<void(const QString&)> write) : write_(std::move(write)) {}

    void OnLivePass(const ControllerModel& model) override {
        const Stamp at = model.Channel(1).pv.at;
        QStringList line{QDateTime::fromMSecsSinceEpoch(at.utcMs, Qt::UTC).toString(Qt::ISODateWithMs)};
        for (int c = 1; c <= model.channelCount; ++c) {
            const Reading& pv = model.Channel(c).pv.value;
            line << QStringLiteral("PV%1=%2").arg(c).arg(
                pv.IsStatus() ? QStringLiteral("-") : FormatRegValue(pv.word, pv.decimals));
        }
        write_(line.join(QLatin1Char(' ')));
    }

private:
    std::function<void(const QString&)> write_;
};

}  // namespace krv
