/*
 * Turns the text of a plant file, sections of KEY=VALUE rows, into settings for the polled lines,
 * the MQTT broker and the recording, or into a list of errors. ReadPlantConfig fetches the bytes,
 * refuses a file that is too large or not UTF-8, and hands the text to ParsePlantConfig along with
 * whether group or others hold permissions on the file. ParsePlantConfig walks the rows once,
 * checking values where they stand, then looks at what depends on several keys together. Errors
 * gather in a Parser instead of ending the walk, so one run can report many; a config comes out
 * only when there are none.
 */
#include "collect/plant_config.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <cerrno>
#include <cstring>
#include <functional>

#include "link/bounded_file.h"
#include "link/comm_settings.h"
#include "link/port_list.h"

namespace krv::collect {

namespace {

// ReadPlantConfig's message spells this limit out as 1 MiB, so the two must change together.
constexpr qint64 kMaxPlantFileBytes = 1024 * 1024;

// Serves two purposes: the list of rates Baud= accepts, and the table that the baud index of a
// Settings= word picks from. The order is therefore part of the meaning: index 4 must stay 38400.
constexpr int kBauds[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Collects errors while the rows are read. lineNo follows the row being parsed, counted from 1, so
// that a message can be raised without passing its place along.
struct Parser {
    QString file;
    QStringList errors;
    int lineNo = 0;

    // A negative `at` means the current row. The checks after the row loop pass a line number of
    // their own, since the row at fault has long gone by.
    void Error(const QString& message, int at = -1) {
        errors << QStringLiteral("%1:%2: %3").arg(file).arg(at < 0 ? lineNo : at).arg(message);
    }
};

// Decimal only: a leading zero is no octal prefix, so "010" is station 10, as it reads.
bool ParseInt(const QString& text, int low, int high, int* out) {
    bool ok = false;
    // toInt also clears ok for empty text, trailing letters and numbers too large for an int, so
    // those fail here like a value out of range. *out keeps its old value on failure, which lets
    // callers leave a default standing.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < low || v > high) return false;
    *out = v;
    return true;
}

// Returns false for a word it does not know and leaves *out as it was; the caller reports the
// error.
bool ParseBool(const QString& text, bool* out) {
    const QString t = text.trimmed().toLower();
    if (t == u"true" || t == u"yes" || t == u"on" || t == u"1") {
        *out = true;
        return true;
    }
    if (t == u"false" || t == u"no" || t == u"off" || t == u"0") {
        *out = false;
        return true;
    }
    return false;
}

// "1, 2, 5-7": addresses in the order given.
bool ParseStations(const QString& text, std::vector<int>* out, QString* why) {
    // Commas become spaces and empty parts are dropped, so "1,2", "1 2" and "1, 2" read alike. A
    // range must be written without spaces: "5 - 7" falls into three items, and the lone "-" is
    // refused.
    QString list = text;
    list.replace(u',', u' ');
    const QStringList items = list.split(u' ', Qt::SkipEmptyParts);
    if (items.isEmpty()) {
        *why = QStringLiteral("Stations= lists no address");
        return false;
    }
    for (const QString& item : items) {
        // A single address gives one part, which is then both first and last: "5" runs from 5 to
        // 5, "5-7" adds 5, 6 and 7. "-5" splits into an empty part and "5" and fails in ParseInt,
        // as does "7-5" through last < first.
        const QStringList ends = item.split(u'-');
        int first = 0;
        int last = 0;
        if (ends.size() > 2 || !ParseInt(ends.first(), 1, kMaxSlaveAddress, &first) ||
            !ParseInt(ends.last(), 1, kMaxSlaveAddress, &last) || last < first) {
            *why = QStringLiteral("station address '%1' is not an address 1 to 247 or a range of them")
                       .arg(item);
            return false;
        }
        // Addresses of earlier items are already in *out when a later item fails, so a caller must
        // not use the list after a false return. Duplicates are kept here; ParsePlantConfig looks
        // for them.
        for (int a = first; a <= last; ++a)
            out->push_back(a);
    }
    return true;
}

// A file that holds a secret may be opened by no one but its owner.
bool OthersMayOpen(const QFileInfo& info) {
    // One bit out of these six is enough, so 0640 and 0601 count as open to others while 0600 and
    // 0400 do not.
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    return info.permissions() & others;
}

// Reads a password file: its first line, and only when no one but its owner may read it.
bool ReadPasswordFile(const QString& path, QString* password, QString* why) {
    QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        *why = QStringLiteral("PasswordFile %1 does not exist").arg(path);
        return false;
    }
    if (OthersMayOpen(info)) {
        *why = QStringLiteral("PasswordFile %1 may be read by others: make it 0600 (chmod 600)").arg(path);
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("PasswordFile %1 cannot be read: %2").arg(path, f.errorString());
        return false;
    }
    // Only line ends are cut, so spaces around the password count as part of it. A Password= value
    // in the plant file is trimmed on both sides instead.
    QString first = QString::fromUtf8(f.readLine());
    while (first.endsWith(u'\n') || first.endsWith(u'\r'))
        first.chop(1);
    *password = first;
    return true;
}

// A line as it is being read, with notes on which keys appeared. The checks after the last row
// need these notes because the keys may come in any order.
struct LineDraft {
    LineConfig line;
    // Set as soon as Stations= appears, even if its list is refused, so that a bad list is not
    // also reported as a missing one.
    bool haveStations = false;
    bool haveSettingsWord = false;
    bool haveLineKeys = false;
    // Row of the last DataBits= or Settings= key, for the RTU check's message; 0 when neither was
    // given, in which case the message points at the section header.
    int dataBitsLine = 0;
};

}  // namespace

// Fails in two ways that the caller tells apart by *why: left empty, the text is no number from 0
// to 65535; filled, the number is in range but its baud or parity bits name no choice. `why` may
// be null.
bool ParseSettingsWord(const QString& text, int* out, QString* why) {
    if (why) why->clear();
    const QString t = text.trimmed();
    bool ok = false;
    // Decimal and 0x forms mean the same word: "0x1C5" and "453" both give 453. Its bits 6..4 hold
    // 4 (38400 baud) and its bits 3..2 hold 1 (even parity).
    const int v =
        t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toInt(&ok, 16) : t.toInt(&ok, 10);
    if (!ok || v < 0 || v > 0xFFFF) return false;
    // Unpacked, such bits would quietly become the last choice: 115200 baud, odd parity.
    const int baud = (v >> 4) & 7;
    const int parity = (v >> 2) & 3;
    if (baud >= kBaudChoices || parity >= kParityChoices) {
        if (why)
            *why =
                baud >= kBaudChoices
                    ? QStringLiteral("its baud-rate bits (6..4) hold %1: 0 to 6 (2400 to 115200 baud)")
                          .arg(baud)
                    : QStringLiteral("its parity bits (3..2) hold %1: 0 to 2 (none, even, odd)").arg(parity);
        return false;
    }
    *out = v;
    return true;
}

// The line name becomes one level of the station topics krv/<line>/<address>/..., hence these
// limits. Unlike in ParseSettingsWord, `why` must not be null.
bool ValidTopicSegment(const QString& segment, QString* why) {
    if (segment.isEmpty()) {
        *why = QStringLiteral("a line needs a name: [line NAME]");
        return false;
    }
    for (const QChar ch : segment) {
        // In MQTT '/' separates topic levels, '+' and '#' are subscription wildcards, and a NUL
        // may not occur in a topic at all. The message shows a NUL as the two characters \0 so
        // that it stays readable.
        if (ch == u'+' || ch == u'#' || ch == u'/' || ch.unicode() == 0) {
            *why = QStringLiteral("line name '%1' cannot be a topic level: no '+', '#', '/' or NUL")
                       .arg(QString(segment).replace(QChar(0), QStringLiteral("\\0")));
            return false;
        }
        if (ch.isSpace() || ch.category() == QChar::Other_Control) {
            *why = QStringLiteral("line name '%1' holds a space or control character").arg(segment);
            return false;
        }
    }
    return true;
}

// Takes the text apart without opening the plant file itself, but it does look at CaFile=, read
// PasswordFile= and query the environment. othersMayRead matters only for a password written
// inline.
PlantConfigResult ParsePlantConfig(const QString& text, const QString& fileName, bool othersMayRead) {
    Parser p;
    p.file = fileName;
    PlantConfig config;
    std::vector<LineDraft> lines;
    // None is the state before the first header, where a key is an error. Unknown follows a
    // refused header, and its keys are skipped so that one mistake does not yield a message per
    // row.
    enum class Section { None, Line, Mqtt, Record, Unknown } section = Section::None;
    int passwordSources = 0;
    int passwordLine = 0;
    int mqttLine = 0;
    int recordLine = 0;
    bool passwordInline = false;
    QString passwordFile;
    QString passwordEnv;
    bool haveHost = false;
    bool haveFolder = false;
    bool recordEnabled = true;
    // Lower-cased keys of the current section, emptied at each header: two lines may each have a
    // Port=, but one line may not have two.
    QSet<QString> seenKeys;

    const QStringList rows = text.split(u'\n');
    for (int i = 0; i < rows.size(); ++i) {
        p.lineNo = i + 1;
        QString row = rows[i];
        if (row.endsWith(u'\r')) row.chop(1);
        const QString trimmed = row.trimmed();
        // A comment must have a row to itself. A '#' or ';' after a value stays part of that
        // value, as it may belong to a password or path.
        if (trimmed.isEmpty() || trimmed.startsWith(u'#') || trimmed.startsWith(u';')) continue;
        if (trimmed.startsWith(u'[')) {
            seenKeys.clear();
            if (!trimmed.endsWith(u']')) {
                p.Error(QStringLiteral("a section header ends with ']'"));
                section = Section::Unknown;
                continue;
            }
            // "[line kiln1]" gives the head "line kiln1", the word "line" and the name "kiln1".
            // The word is matched without regard to case, while the name keeps its case. "[line]"
            // leaves an empty name, which ValidTopicSegment refuses.
            const QString head = trimmed.mid(1, trimmed.size() - 2).trimmed();
            const QString word = head.section(u' ', 0, 0).toLower();
            if (word == u"line") {
                const QString name = head.mid(4).trimmed();
                QString why;
                section = Section::Line;
                LineDraft draft;
                draft.line.name = name;
                draft.line.fileLine = p.lineNo;
                if (!ValidTopicSegment(name, &why)) p.Error(why);
                // Runs before the new draft is added, or the line would find itself. Names
                // differing in case are different lines, as MQTT topics are case-sensitive too.
                for (const LineDraft& other : lines)
                    if (other.line.name == name && !name.isEmpty())
                        p.Error(QStringLiteral("line '%1' is already named on line %2")
                                    .arg(name, QString::number(other.line.fileLine)));
                // Added even when its name was refused, so that the keys below it have a draft to
                // go into and are still checked.
                lines.push_back(draft);
            } else if (head.compare(u"mqtt", Qt::CaseInsensitive) == 0 ||
                       head.compare(u"record", Qt::CaseInsensitive) == 0) {
                // A second one would quietly override the first one's keys: a block appended to the
                // shipped example, say.
                const bool mqtt = head.compare(u"mqtt", Qt::CaseInsensitive) == 0;
                // Refers to whichever section's line number applies; 0 means not seen yet, which
                // works because rows count from 1.
                int& first = mqtt ? mqttLine : recordLine;
                if (first) {
                    p.Error(QStringLiteral("[%1] is already given on line %2")
                                .arg(mqtt ? QStringLiteral("mqtt") : QStringLiteral("record"))
                                .arg(first));
                    section = Section::Unknown;
                } else {
                    first = p.lineNo;
                    section = mqtt ? Section::Mqtt : Section::Record;
                }
            } else {
                p.Error(QStringLiteral("unknown section [%1] (sections: [line NAME], [mqtt], [record])")
                            .arg(head));
                section = Section::Unknown;
            }
            continue;
        }
        // Splits at the first '=' only, so a value may contain more of them: "Password=a=b" gives
        // the password "a=b".
        const qsizetype eq = row.indexOf(u'=');
        if (eq < 0) {
            // Only the row's first word: the rest may be a password typed without its '='.
            qsizetype end = 0;
            // Stops at the first character that is no letter, digit or underscore: for "Password
            // secret" the message quotes just "Password".
            while (end < trimmed.size() && (trimmed[end].isLetterOrNumber() || trimmed[end] == u'_'))
                ++end;
            p.Error(end == 0
                        ? QStringLiteral("expected KEY=VALUE or [section]; this row has no '='")
                        : QStringLiteral("expected KEY=VALUE or [section]; the row starting with '%1' has "
                                         "no '='")
                              .arg(trimmed.left(end)));
            continue;
        }
        const QString key = row.left(eq).trimmed();
        const QString value = row.mid(eq + 1).trimmed();
        const QString k = key.toLower();
        if (section == Section::Unknown) continue;  // told once at its header
        if (section == Section::None) {
            p.Error(QStringLiteral("%1= stands before any section").arg(key));
            continue;
        }
        if (seenKeys.contains(k)) {
            p.Error(QStringLiteral("%1= is given twice in this section").arg(key));
            continue;
        }
        seenKeys.insert(k);
        // Quotes the value in the message, so it must not be used for the Password= key. The two
        // password calls below pass it an empty value.
        const auto bad = [&](const QString& wants) {
            // A password never appears in a message.
            p.Error(QStringLiteral("%1= wants %2, not '%3'").arg(key, wants, value));
        };

        if (section == Section::Line) {
            // There is a last element here: section becomes Line only in the header branch, which
            // also adds a draft.
            LineDraft& d = lines.back();
            LineConfig& l = d.line;
            int v = 0;
            if (k == u"port") {
                PortTarget target;
                QString why;
                // Only the verdict is used. The parsed target is dropped and the line keeps the
                // text as written.
                if (!ParsePortTarget(value, &target, &why))
                    p.Error(QStringLiteral(
                                "Port= wants a device path, tcp://HOST:PORT or rfc2217://HOST:PORT (%1)")
                                .arg(why));
                // Stored even when refused, so that a mistyped port is not reported a second time
                // as a missing Port=.
                l.port = value;
            } else if (k == u"baud") {
                d.haveLineKeys = true;
                // The range merely filters out nonsense; the search in kBauds decides. 14400
                // passes the first test and fails the second.
                if (!ParseInt(value, 1, 1000000, &v) ||
                    std::find(std::begin(kBauds), std::end(kBauds), v) == std::end(kBauds))
                    bad(QStringLiteral("one of 2400, 4800, 9600, 19200, 38400, 57600, 115200"));
                else
                    l.settings.baud = v;
            } else if (k == u"databits") {
                d.haveLineKeys = true;
                d.dataBitsLine = p.lineNo;
                if (!ParseInt(value, 7, 8, &v))
                    bad(QStringLiteral("7 or 8"));
                else
                    l.settings.dataBits = v;
            } else if (k == u"parity") {
                d.haveLineKeys = true;
                const QString t = value.toLower();
                if (t == u"none" || t == u"n")
                    l.settings.parity = Parity::None;
                else if (t == u"even" || t == u"e")
                    l.settings.parity = Parity::Even;
                else if (t == u"odd" || t == u"o")
                    l.settings.parity = Parity::Odd;
                else
                    bad(QStringLiteral("none, even or odd"));
            } else if (k == u"stopbits") {
                d.haveLineKeys = true;
                if (!ParseInt(value, 1, 2, &v))
                    bad(QStringLiteral("1 or 2"));
                else
                    l.settings.stopBits = v;
            } else if (k == u"framing") {
                d.haveLineKeys = true;
                if (value.compare(u"ascii", Qt::CaseInsensitive) == 0)
                    l.ascii = true;
                else if (value.compare(u"rtu", Qt::CaseInsensitive) == 0)
                    l.ascii = false;
                else
                    bad(QStringLiteral("ASCII or RTU"));
            } else if (k == u"settings") {
                // Noted apart from haveLineKeys because Settings= fills the same five fields as
                // Baud, DataBits, Parity, StopBits and Framing; giving both is refused after the
                // last row.
                d.haveSettingsWord = true;
                d.dataBitsLine = p.lineNo;
                QString why;
                if (!ParseSettingsWord(value, &v, &why)) {
                    if (why.isEmpty())
                        bad(QStringLiteral(
                            "the controller's settings word 0 to 65535 (453: 38400 7E1 ASCII)"));
                    else
                        p.Error(QStringLiteral("Settings=%1 is no setting of the controller: %2")
                                    .arg(value, why));
                } else {
                    // ParseSettingsWord has already turned down baud and parity bits without a
                    // choice, so the indices stand for what the word really says. 453 ends up as
                    // 38400 baud, 7 data bits, even parity, 1 stop bit, ASCII.
                    const CommSettings s = UnpackCommSettingsWord(v);
                    l.settings.baud = kBauds[s.baudIndex];
                    l.settings.dataBits = s.dataBitsIndex == 0 ? 7 : 8;
                    l.settings.parity =
                        s.parityIndex == 0 ? Parity::None : (s.parityIndex == 1 ? Parity::Even : Parity::Odd);
                    l.settings.stopBits = s.stopBitsIndex == 0 ? 1 : 2;
                    l.ascii = s.protocolIndex == 0;
                }
            } else if (k == u"timeout") {
                if (!ParseInt(value, 10, 10000, &v))
                    bad(QStringLiteral("the reply time-out in milliseconds, 10 to 10000"));
                else
                    l.timeoutMs = v;
            } else if (k == u"retry") {
                // Written in seconds, kept in milliseconds; the upper limit of 3600 becomes
                // 3600000, well within an int.
                if (!ParseInt(value, 1, 3600, &v))
                    bad(QStringLiteral("seconds between tries of a silent station, 1 to 3600"));
                else
                    l.retryMs = v * 1000;
            } else if (k == u"offlineafter") {
                if (!ParseInt(value, 1, 100, &v))
                    bad(QStringLiteral("visits without an answer, 1 to 100"));
                else
                    l.offlineAfter = v;
            } else if (k == u"stations") {
                std::vector<int> addresses;
                QString why;
                d.haveStations = true;
                if (!ParseStations(value, &addresses, &why)) {
                    p.Error(why);
                } else {
                    // Compares with the stations taken so far, including those from this same
                    // list: "3, 1-5" adds 3, 1 and 2, reports the second 3, then adds 4 and 5.
                    // Only this line is searched, so two lines may use the same address.
                    for (int a : addresses) {
                        bool dup = false;
                        for (const StationConfig& s : l.stations)
                            dup = dup || s.address == a;
                        if (dup)
                            p.Error(
                                QStringLiteral("station %1 is listed twice on line '%2'").arg(a).arg(l.name));
                        else
                            l.stations.push_back({a, p.lineNo});
                    }
                }
            } else {
                p.Error(
                    QStringLiteral("unknown key %1= in a line (keys: Port, Baud, DataBits, Parity, StopBits, "
                                   "Framing, Settings, Timeout, Retry, OfflineAfter, Stations)")
                        .arg(key));
            }
        } else if (section == Section::Mqtt) {
            MqttConfig& m = config.mqtt;
            int v = 0;
            if (k == u"host") {
                // A host is what switches MQTT on at the end; without one the other [mqtt] keys
                // are checked but the broker stays disabled.
                haveHost = !value.isEmpty();
                if (!haveHost) bad(QStringLiteral("the broker's host name or address"));
                m.host = value;
            } else if (k == u"port") {
                if (!ParseInt(value, 1, 65535, &v))
                    bad(QStringLiteral("a TCP port 1 to 65535"));
                else
                    m.port = v;
            } else if (k == u"clientid") {
                if (value.isEmpty() || value.size() > 64)
                    bad(QStringLiteral("a client name of 1 to 64 characters"));
                else
                    m.clientId = value;
            } else if (k == u"user") {
                m.user = value;
            } else if (k == u"password" || k == u"passwordfile" || k == u"passwordenv") {
                // Counts which of the three password keys were given. seenKeys lets each through
                // once, so a count above 1 means different sources compete. The file and the
                // variable are read only after the last row, when the count is final.
                ++passwordSources;
                passwordLine = p.lineNo;
                if (k == u"password") {
                    m.password = value;
                    passwordInline = true;
                }
                if (k == u"passwordfile") passwordFile = value;
                if (k == u"passwordenv") passwordEnv = value;
                // Empty, either was taken for an empty password.
                if (k == u"passwordfile" && value.isEmpty())
                    bad(QStringLiteral("the path of the password file"));
                if (k == u"passwordenv" && value.isEmpty())
                    bad(QStringLiteral("the name of the environment variable that holds the password"));
            } else if (k == u"cafile") {
                if (!QFileInfo(value).isFile())
                    p.Error(QStringLiteral("CaFile %1 does not exist").arg(value));
                m.caFile = value;
            } else if (k == u"allowwrites") {
                // An unknown word is an error and leaves allowWrites at its default.
                if (!ParseBool(value, &m.allowWrites)) bad(QStringLiteral("true or false"));
            } else if (k == u"keepalive") {
                if (!ParseInt(value, 5, 3600, &v))
                    bad(QStringLiteral("seconds 5 to 3600"));
                else
                    m.keepAliveSeconds = v;
            } else {
                p.Error(
                    QStringLiteral("unknown key %1= in [mqtt] (keys: Host, Port, ClientId, User, Password, "
                                   "PasswordFile, PasswordEnv, CaFile, AllowWrites, KeepAlive)")
                        .arg(key));
            }
        } else if (section == Section::Record) {
            RecordConfig& r = config.record;
            int v = 0;
            if (k == u"folder") {
                // Like Host= for MQTT, a folder is what makes recording possible; Enabled=false
                // can still turn it off without removing the folder.
                haveFolder = !value.isEmpty();
                if (!haveFolder) bad(QStringLiteral("the folder of the stations' databases"));
                // No shell reads this file: "~/plant" would be a folder named "~" in the working folder,
                // while the log said "recording in ~/plant".
                if (value.startsWith(u'~'))
                    bad(QStringLiteral("a full path (~ is not the home folder here)"));
                r.folder = value;
            } else if (k == u"interval") {
                if (!ParseInt(value, 0, 3600, &v))
                    bad(QStringLiteral("seconds between recorded passes, 0 (every pass) to 3600"));
                else
                    r.intervalMs = v * 1000;
            } else if (k == u"keepdays") {
                if (!ParseInt(value, 0, 100000, &v))
                    bad(QStringLiteral("days of data kept, 0 (all) or more"));
                else
                    r.keepDays = v;
            } else if (k == u"enabled") {
                if (!ParseBool(value, &recordEnabled)) bad(QStringLiteral("true or false"));
            } else {
                p.Error(
                    QStringLiteral("unknown key %1= in [record] (keys: Folder, Interval, KeepDays, Enabled)")
                        .arg(key));
            }
        }
    }

    // What only the whole file can tell.
    p.lineNo = rows.size();
    if (lines.empty())
        p.Error(QStringLiteral("no [line NAME] section: the collector has nothing to poll"), 1);
    QSet<QString> ports;
    // These checks wait until here because they compare keys that may stand in either order, or
    // look for keys that never came.
    for (LineDraft& d : lines) {
        LineConfig& l = d.line;
        if (l.port.isEmpty()) p.Error(QStringLiteral("line '%1' has no Port=").arg(l.name), l.fileLine);
        if (!d.haveStations) p.Error(QStringLiteral("line '%1' has no Stations=").arg(l.name), l.fileLine);
        // Both forms write the same fields, so whichever came later in the file would win.
        if (d.haveSettingsWord && d.haveLineKeys)
            p.Error(
                QStringLiteral("line '%1': give Settings= or Baud/DataBits/Parity/StopBits/Framing, not both")
                    .arg(l.name),
                l.fileLine);
        // RTU sends raw bytes that use all 8 bits, while ASCII framing sends hex digits that fit
        // in 7. Framing= may follow DataBits=, so this cannot be judged at either key.
        if (!l.ascii && l.settings.dataBits == 7)
            p.Error(QStringLiteral("line '%1': RTU needs 8 data bits").arg(l.name),
                    d.dataBitsLine ? d.dataBitsLine : l.fileLine);
        if (!l.port.isEmpty()) {
            if (ports.contains(l.port))
                p.Error(QStringLiteral("port %1 is named by two lines: one port is one line").arg(l.port),
                        l.fileLine);
            ports.insert(l.port);
        }
        config.lines.push_back(l);
    }
    if (passwordSources > 1)
        p.Error(QStringLiteral("give one of Password=, PasswordFile= and PasswordEnv="), passwordLine);
    // The permission check concerns only a password in the plant file itself; one in a
    // PasswordFile= is checked by ReadPasswordFile on that file.
    if (passwordSources == 1 && passwordInline && othersMayRead)
        p.Error(QStringLiteral("Password= stands in a file others may read: make it 0600 (chmod 600), or "
                               "give PasswordFile= or PasswordEnv= instead"),
                passwordLine);
    // Read only when it is the sole source, so a file is not opened for a setting that has already
    // been refused.
    if (passwordSources == 1 && !passwordFile.isEmpty()) {
        QString why;
        if (!ReadPasswordFile(passwordFile, &config.mqtt.password, &why)) p.Error(why, passwordLine);
    }
    if (passwordSources == 1 && !passwordEnv.isEmpty()) {
        // Set but empty counts as set and gives an empty password; only a variable that does not
        // exist is an error.
        if (!qEnvironmentVariableIsSet(passwordEnv.toLocal8Bit().constData()))
            p.Error(QStringLiteral("PasswordEnv names %1, which is not set").arg(passwordEnv), passwordLine);
        else
            config.mqtt.password = qEnvironmentVariable(passwordEnv.toLocal8Bit().constData());
    }
    config.mqtt.enabled = haveHost;
    config.record.enabled = haveFolder && recordEnabled;

    PlantConfigResult result;
    result.errors = p.errors;
    // One error is enough to withhold the whole config, so the fields left at defaults after a
    // refused value never reach the caller.
    if (p.errors.isEmpty()) result.config = std::move(config);
    return result;
}

PlantConfigResult ReadPlantConfig(const QString& path) {
    // A plant file is a few kilobytes; a wrong path (a log file) must not fill the memory, nor may a
    // FIFO or a device be opened, which could wait for ever or never end.
    const BoundedRead file = ReadFileStart(path, kMaxPlantFileBytes);
    if (file.status != BoundedRead::Status::Ok) {
        PlantConfigResult r;
        r.errors << QStringLiteral("%1: cannot be read: %2")
                        .arg(path, file.status == BoundedRead::Status::Missing
                                       ? QString::fromLocal8Bit(std::strerror(ENOENT))
                                       : file.reason);
        return r;
    }
    // ReadFileStart stops at the limit and says whether there was more. Parsing just the start
    // could silently drop lines, so the file is refused whole.
    if (file.more) {
        PlantConfigResult r;
        r.errors << QStringLiteral("%1: holds more than 1 MiB: not a plant file").arg(path);
        return r;
    }
    // A file saved as GBK or Latin-1 would decode into look-alike names: a line's topics and database
    // under a name of replacement characters, and a folder or password file never meant. A byte order
    // mark in front (an editor's "UTF-8 with BOM") is UTF-8 all the same.
    PlantConfigResult notText;
    // The mark is removed here because fromUtf8 drops it when decoding, and the first row would
    // then differ from its own bytes. Splitting raw bytes at '\n' cannot cut a character, since
    // that byte never occurs inside a longer UTF-8 sequence.
    const QList<QByteArray> rows =
        (file.bytes.startsWith("\xEF\xBB\xBF") ? file.bytes.mid(3) : file.bytes).split('\n');
    // Decodes and encodes each row again: a Latin-1 byte E9 decodes to the replacement character,
    // which comes back as EF BF BD and so differs. Going row by row gives the message its line
    // number.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (QString::fromUtf8(rows[i]).toUtf8() != rows[i])
            notText.errors
                << QStringLiteral("%1:%2: not UTF-8 text: save the file as UTF-8").arg(path).arg(i + 1);
    if (!notText.errors.isEmpty()) return notText;
    return ParsePlantConfig(QString::fromUtf8(file.bytes), path, OthersMayOpen(QFileInfo(path)));
}

}  // namespace krv::collect
