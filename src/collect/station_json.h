// What the collector says on MQTT, as JSON: a station's live values (from its controller model), the
// set requests it takes and the answers it gives. Pure: no broker, no port.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "model/controller_model.h"
#include "record/live_sample.h"

namespace krv::collect {

class Station;

// {"line","address","time","utcMs","online","stale","firmware","channelCount","accessLevel","unit" ("C" or
//  "F"),"channels":[{"channel","pv" (null while a status code stands in its place),"pvStatus","sv","out1",
//  "out2" (percent),"lamps":{...},"runState","method","program":{...},"fresh":{...}}]}
// A value never read is left out; "fresh" says which values the last pass brought, "stale" whether
// some live value the poll asks for is not confirmed lately (Station::Stale).
QByteArray LiveJson(const Station& station, int64_t utcMs);
// The same for a pass as the recorder is handed it (ModelFeed): the values of the blocks every pass
// reads count as fresh only when that pass read them.
QByteArray LiveJson(const Station& station, const LiveSample& sample);

// A set request from .../set: {"channel": 1..8, "sv": "123.4" or 123.4, "id": anything}. The set value
// goes through the window's entry check (one decimal place, a 16-bit register word).
struct ParsedSet {
    bool ok = false;
    QString error;  // why not, in the operator's words
    int channel = 0;
    uint16_t word = 0;
    QString text;  // the set value as asked
    QString id;
};
ParsedSet ParseSetRequest(const QByteArray& payload, int channelCount);

// {"id","channel","sv","ok","error"|"value"}
QByteArray ResultJson(const QString& id, int channel, const QString& asked, bool ok, const QString& error,
                      std::optional<uint16_t> readBack);

}  // namespace krv::collect
