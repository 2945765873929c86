#include "collect/station_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "collect/line_poller.h"
#include "model/numeric_entry.h"
#include "model/register_map.h"
#include "record/model_feed.h"

namespace krv::collect {

namespace {

constexpr int kSetDecimals = 1;

double Tenths(int v) {
    return v / 10.0;
}

}  // namespace

QByteArray LiveJson(const Station& station, int64_t utcMs) {
    return LiveJson(station, ModelFeed::Sample(station.Model(), utcMs));
}

QByteArray LiveJson(const Station& station, const LiveSample& sample) {
    const ControllerModel& model = station.Model();
    const QString& line = station.Line();
    const int address = station.Address();
    const int64_t utcMs = sample.utcMs;
    QJsonObject o;
    o[QStringLiteral("line")] = line;
    o[QStringLiteral("address")] = address;
    o[QStringLiteral("time")] = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::UTC).toString(Qt::ISODateWithMs);
    o[QStringLiteral("utcMs")] = static_cast<qint64>(utcMs);
    o[QStringLiteral("online")] = model.Connected();
    o[QStringLiteral("stale")] = station.Stale();
    if (model.firmwareVersion.at.Known())
        o[QStringLiteral("firmware")] = VersionText(model.firmwareVersion.value);
    o[QStringLiteral("channelCount")] = model.channelCount;
    if (model.accessLevel.at.Known()) o[QStringLiteral("accessLevel")] = model.accessLevel.value;
    // The unit the temperatures are in, as this connection read it (the controller gives it only at
    // access level 0): the last connection's may be that of another controller put in its place.
    if (sample.unit == TempUnit::Celsius || sample.unit == TempUnit::Fahrenheit)
        o[QStringLiteral("unit")] = sample.unit == TempUnit::Celsius ? "C" : "F";
    QJsonArray channels;
    for (int c = 1; c <= model.channelCount && c <= kRecordChannels; ++c) {
        const ChannelSample& ch = sample.channels[static_cast<size_t>(c - 1)];
        QJsonObject j;
        j[QStringLiteral("channel")] = c;
        if (ch.pvStatus) {
            j[QStringLiteral("pv")] = QJsonValue::Null;
            j[QStringLiteral("pvStatus")] =
                QStringLiteral("0x") + QString::number(*ch.pvStatus, 16).toUpper().rightJustified(4, u'0');
        } else if (ch.pv) {
            j[QStringLiteral("pv")] = Tenths(*ch.pv);
        }
        if (ch.sv) j[QStringLiteral("sv")] = Tenths(*ch.sv);
        if (ch.out1) j[QStringLiteral("out1")] = Tenths(*ch.out1);
        if (ch.out2) j[QStringLiteral("out2")] = Tenths(*ch.out2);
        if (ch.lamps) {
            const int l = *ch.lamps;
            QJsonObject lamps;
            lamps[QStringLiteral("out1")] = (l & kLampOut1) != 0;
            lamps[QStringLiteral("out2")] = (l & kLampOut2) != 0;
            lamps[QStringLiteral("alarm1")] = (l & kLampAlarm1) != 0;
            if (model.noGroupB) lamps[QStringLiteral("alarm2")] = (l & kLampAlarm2) != 0;
            lamps[QStringLiteral("autoTuning")] = (l & kLampAt) != 0;
            j[QStringLiteral("lamps")] = lamps;
        }
        if (ch.runState) j[QStringLiteral("runState")] = *ch.runState;
        if (ch.method) j[QStringLiteral("method")] = *ch.method;
        if (ch.pattern) {
            QJsonObject p;
            p[QStringLiteral("pattern")] = *ch.pattern;
            p[QStringLiteral("step")] = ch.step.value_or(0);
            p[QStringLiteral("remainSeconds")] = ch.remainSeconds.value_or(0);
            j[QStringLiteral("program")] = p;
        }
        QJsonObject fresh;
        fresh[QStringLiteral("pv")] = (ch.fresh & kFreshPv) != 0;
        fresh[QStringLiteral("sv")] = (ch.fresh & kFreshSv) != 0;
        fresh[QStringLiteral("out1")] = (ch.fresh & kFreshOut1) != 0;
        fresh[QStringLiteral("out2")] = (ch.fresh & kFreshOut2) != 0;
        fresh[QStringLiteral("lamps")] = (ch.fresh & kFreshLamps) != 0;
        fresh[QStringLiteral("runState")] = (ch.fresh & kFreshRunState) != 0;
        fresh[QStringLiteral("method")] = (ch.fresh & kFreshMethod) != 0;
        j[QStringLiteral("fresh")] = fresh;
        channels.append(j);
    }
    o[QStringLiteral("channels")] = channels;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

ParsedSet ParseSetRequest(const QByteArray& payload, int channelCount) {
    ParsedSet r;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        r.error = QStringLiteral("a set request is a JSON object {\"channel\": 1, \"sv\": \"100.0\"}");
        return r;
    }
    const QJsonObject o = doc.object();
    const QJsonValue id = o.value(QStringLiteral("id"));
    if (id.isString())
        r.id = id.toString();
    else if (id.isDouble())
        r.id = QString::number(id.toDouble(), 'g', 15);
    const QJsonValue channel = o.value(QStringLiteral("channel"));
    const double c = channel.toDouble(-1);
    if (!channel.isDouble() || c != std::floor(c) || c < 1 || c > channelCount) {
        r.error =
            QStringLiteral("channel must be a number 1 to %1 (the controller's channels)").arg(channelCount);
        return r;
    }
    r.channel = static_cast<int>(c);
    const QJsonValue sv = o.value(QStringLiteral("sv"));
    if (sv.isString())
        r.text = sv.toString();
    else if (sv.isDouble())
        r.text = QString::number(sv.toDouble(), 'g', 15);
    else {
        r.error = QStringLiteral("sv must be the set value, as a number or a text such as \"100.0\"");
        return r;
    }
    const int word = ParseNumericEntry(r.text.trimmed(), kSetDecimals, false);
    if (word == kRejectEntry) {
        // Digits that read as a number outside a register word: say the range, as the window does.
        const bool outOfRange = ParseNumericEntry(r.text.trimmed(), kSetDecimals, true) != kRejectEntry;
        r.error = outOfRange ? QStringLiteral("set value %1 is outside %2 to %3")
                                   .arg(r.text.trimmed(), FormatRegValue(0x8000, kSetDecimals),
                                        FormatRegValue(0x7FFF, kSetDecimals))
                             : QStringLiteral("set value '%1' is not a number").arg(r.text);
        return r;
    }
    r.word = static_cast<uint16_t>(word);
    r.ok = true;
    return r;
}

QByteArray ResultJson(const QString& id, int channel, const QString& asked, bool ok, const QString& error,
                      std::optional<uint16_t> readBack) {
    QJsonObject o;
    if (!id.isEmpty()) o[QStringLiteral("id")] = id;
    if (channel > 0) o[QStringLiteral("channel")] = channel;
    if (!asked.isEmpty()) o[QStringLiteral("sv")] = asked;
    o[QStringLiteral("ok")] = ok;
    if (!ok) o[QStringLiteral("error")] = error;
    if (readBack) o[QStringLiteral("value")] = static_cast<int16_t>(*readBack) / 10.0;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace krv::collect
