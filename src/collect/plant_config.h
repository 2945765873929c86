// The collector's plant file (plant.ini): the serial lines, the stations on each, the MQTT broker and
// the recording. Read line by line so that every mistake is told as "file:line: what is wrong".
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "link/serial_port.h"

namespace krv::collect {

struct StationConfig {
    int address = 1;  // 1..247
    int line = 0;     // line number in the file, for messages
};

struct LineConfig {
    QString name;  // topic segment: no '+', '#', '/', NUL
    QString port;  // device path, tcp://HOST:PORT or rfc2217://HOST:PORT
    LineSettings settings;
    bool ascii = true;
    int timeoutMs = 300;   // reply time-out of one request
    int retryMs = 10000;   // how often a silent station is tried again
    int offlineAfter = 3;  // visits without an answer before a station counts as offline
    std::vector<StationConfig> stations;
    int fileLine = 0;
};

struct MqttConfig {
    bool enabled = false;  // a [mqtt] section with Host=
    QString host;
    int port = 1883;
    QString clientId = QStringLiteral("krvset-collect");  // each station's client adds -<line>-<address>
    QString user;
    QString password;  // never logged or printed
    QString caFile;    // TLS when set
    bool allowWrites = false;
    int keepAliveSeconds = 30;
};

struct RecordConfig {
    bool enabled = false;  // a [record] section with Folder=
    QString folder;
    int intervalMs = 1000;
    int keepDays = 90;
};

struct PlantConfig {
    std::vector<LineConfig> lines;
    MqttConfig mqtt;
    RecordConfig record;
};

struct PlantConfigResult {
    std::optional<PlantConfig> config;
    QStringList errors;  // "plant.ini:12: ...", one line each
};

// Reads the plant file. The password may come from Password= (the plant file then readable by its
// owner only), PasswordFile= (readable by its owner only) or PasswordEnv= (the name of an environment
// variable).
PlantConfigResult ReadPlantConfig(const QString& path);
// The same on text already read; fileName is what the messages call it, othersMayRead whether anyone
// but its owner may open it.
PlantConfigResult ParsePlantConfig(const QString& text, const QString& fileName, bool othersMayRead = false);

// The controller's settings word, 0 to 65535, in decimal or as 0x hex (a leading zero is no octal).
// A word whose baud-rate or parity bits name none of the controller's choices is refused too; why says
// so (it is left empty for a text that is no word at all).
bool ParseSettingsWord(const QString& text, int* out, QString* why = nullptr);

// A line name that can stand as one MQTT topic segment; the reason when it cannot.
bool ValidTopicSegment(const QString& segment, QString* why);

}  // namespace krv::collect
