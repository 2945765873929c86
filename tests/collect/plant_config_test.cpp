// The plant file: what a good one gives, and one clear "file:line: ..." for each kind of mistake.
#include "collect/plant_config.h"

#include "collect/mqtt_station.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "plant_fixture.h"

namespace krv::collect {
namespace {

// A file meant to pass whole, with the optional spellings in it: a comment row, blank rows, spaces
// around '=' and a station range. The two lines are set up in the two ways that exclude each
// other, hall-1 key by key and hall-2 by the one settings word. A new key with a unit or a list is
// worth adding here as well as to the table of mistakes.
const char* kGood =
    "# two lines\n"
    "[mqtt]\n"
    "Host = broker.plant\n"
    "Port=8883\n"
    "User=collector\n"
    "Password=s3cret\n"
    "AllowWrites=true\n"
    "\n"
    "[record]\n"
    "Folder=/var/lib/krv\n"
    "Interval=5\n"
    "KeepDays=30\n"
    "\n"
    "[line hall-1]\n"
    "Port=/dev/ttyUSB0\n"
    "Baud=115200\n"
    "DataBits=8\n"
    "Parity=none\n"
    "StopBits=2\n"
    "Framing=RTU\n"
    "Timeout=80\n"
    "Retry=20\n"
    "Stations=1, 2, 10-12\n"
    "\n"
    "[line hall-2]\n"
    "Port=tcp://10.0.0.5:4001\n"
    "Settings=453\n"
    "Stations=5\n";

// Follows each key of kGood to the field it fills. The values differ from line to line, so a field
// filled from the wrong section or left at a common default shows up.
TEST(PlantConfig, AGoodFileGivesEveryLineStationAndSetting) {
    const PlantConfigResult r = ParsePlantConfig(QString::fromUtf8(kGood), "plant.ini");
    // The config is an optional that is empty when the file is refused, so this must stop the test
    // before the dereference below; the joined errors then say why.
    ASSERT_TRUE(r.config) << r.errors.join('\n');
    const PlantConfig& c = *r.config;
    // Stops the test too, because both elements are indexed below.
    ASSERT_EQ(c.lines.size(), 2u);
    const LineConfig& a = c.lines[0];
    EXPECT_EQ(a.name, "hall-1");
    EXPECT_EQ(a.port, "/dev/ttyUSB0");
    EXPECT_EQ(a.settings.baud, 115200);
    EXPECT_EQ(a.settings.dataBits, 8);
    EXPECT_EQ(a.settings.parity, Parity::None);
    EXPECT_EQ(a.settings.stopBits, 2);
    EXPECT_FALSE(a.ascii);
    // Timeout= is given and kept in milliseconds, while Retry= is given in seconds and kept in
    // milliseconds: 80 stays 80, but 20 becomes 20000.
    EXPECT_EQ(a.timeoutMs, 80);
    EXPECT_EQ(a.retryMs, 20000);
    std::vector<int> addresses;
    for (const StationConfig& s : a.stations)
        addresses.push_back(s.address);
    // The range includes both its ends, and the addresses keep the order they were written in: "1,
    // 2, 10-12" gives five stations.
    EXPECT_EQ(addresses, (std::vector<int>{1, 2, 10, 11, 12}));
    // The settings word stands for the whole line: 453 is 38400 7E1 ASCII.
    const LineConfig& b = c.lines[1];
    // Worked from the word: (453 >> 4) & 7 is 4, the fifth speed counting from 2400, which is
    // 38400; (453 >> 2) & 3 is 1, even parity.
    EXPECT_EQ(b.settings.baud, 38400);
    EXPECT_EQ(b.settings.dataBits, 7);
    EXPECT_EQ(b.settings.parity, Parity::Even);
    EXPECT_TRUE(b.ascii);
    // The file has no Enabled= key, so the section's presence is what switches MQTT on; the same
    // goes for [record] below.
    EXPECT_TRUE(c.mqtt.enabled);
    // Written as "Host = broker.plant": the spaces around '=' belong neither to the key nor to the
    // value.
    EXPECT_EQ(c.mqtt.host, "broker.plant");
    EXPECT_EQ(c.mqtt.port, 8883);
    EXPECT_EQ(c.mqtt.password, "s3cret");
    EXPECT_TRUE(c.mqtt.allowWrites);
    EXPECT_TRUE(c.record.enabled);
    // Interval=5 is in seconds in the file and in milliseconds in the config.
    EXPECT_EQ(c.record.intervalMs, 5000);
    EXPECT_EQ(c.record.keepDays, 30);
}

// Keeps the documentation honest: an example that people copy has to pass the same parser as their
// own file, so a renamed or removed key fails here until both texts follow.
TEST(PlantConfig, TheShippedExampleAndTheReadmesAreGoodFiles) {
    const PlantConfigResult shipped = ReadPlantConfig(test::SourceDir() + "/data/plant.ini");
    // Only an expectation, so a broken shipped file does not hide what is wrong with the README's
    // example.
    EXPECT_TRUE(shipped.config) << shipped.errors.join('\n');
    // The README's example, between its ```ini fence and the next fence.
    QFile readme(test::SourceDir() + "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    // The search includes the newline, so the fence is 7 characters long and the example's text
    // begins at from + 7.
    const qsizetype from = text.indexOf("```ini\n");
    ASSERT_GE(from, 0);
    // Searching from behind the opening fence keeps its own three backquotes from being found as
    // the closing one.
    const qsizetype to = text.indexOf("```", from + 7);
    // The name passed here only labels the messages: their line numbers count from the start of
    // the example, not from the top of the README.
    const PlantConfigResult example = ParsePlantConfig(text.mid(from + 7, to - from - 7), "README.md");
    EXPECT_TRUE(example.config) << example.errors.join('\n');
}

// Port= and Stations= are all a line has to have; everything else falls back to a default. The one
// that matters most is allowWrites, which has to stay false unless the file says otherwise.
TEST(PlantConfig, WithoutMqttOrRecordTheyAreOffAndWritesAreNeverAllowedByDefault) {
    const PlantConfigResult r = ParsePlantConfig("[line a]\nPort=/dev/ttyS0\nStations=1\n", "p.ini");
    ASSERT_TRUE(r.config) << r.errors.join('\n');
    EXPECT_FALSE(r.config->mqtt.enabled);
    EXPECT_FALSE(r.config->mqtt.allowWrites);
    EXPECT_FALSE(r.config->record.enabled);
}

// PasswordFile= or PasswordEnv= left empty was taken as an empty password, and in a file others may
// read it was told as a Password= written there.
TEST(PlantConfig, AnEmptyPasswordFileOrVariableIsToldAsSuch) {
    // The third argument of ParsePlantConfig says whether others may read the file the text came
    // from. An empty value has to give the same message either way, and no complaint about the
    // file's mode.
    for (const bool othersMayRead : {false, true}) {
        for (const auto& [key, wants] :
             {std::pair{"PasswordFile", "the path of the password file"},
              std::pair{"PasswordEnv", "the name of the environment variable that holds the password"}}) {
            SCOPED_TRACE(key);
            // The key under test fills the fourth row, hence the 4 in the expected message.
            const PlantConfigResult r = ParsePlantConfig(
                QStringLiteral("[mqtt]\nHost=h\nUser=u\n%1=\n[line a]\nPort=/dev/ttyS0\nStations=1\n")
                    .arg(QLatin1String(key)),
                "plant.ini", othersMayRead);
            EXPECT_FALSE(r.config);
            // Compares the whole list, so a second message about the same row would fail too. For
            // PasswordFile it reads "plant.ini:4: PasswordFile= wants the path of the password
            // file, not ''".
            EXPECT_EQ(r.errors, QStringList{QStringLiteral("plant.ini:4: %1= wants %2, not ''")
                                                .arg(QLatin1String(key), QLatin1String(wants))});
        }
    }
}

// Numbers are decimal: a leading zero is no octal prefix (station 010 is station 10, not 8). Only the
// settings word, which the controller's manual writes in hex too, takes 0x.
TEST(PlantConfig, NumbersWithALeadingZeroAreDecimalAndOnlyTheSettingsWordTakesHex) {
    // Most values here would come out differently in octal: 060 would be 48, 0300 would be 192,
    // and 010 would be 8. The 8 in 01883 and the 9 in 09 are not octal digits, so those would be
    // refused or cut short.
    const PlantConfigResult r = ParsePlantConfig(
        "[mqtt]\nHost=h\nPort=01883\nKeepAlive=060\n[record]\nFolder=/tmp\nInterval=010\nKeepDays=030\n"
        "[line a]\nPort=/dev/ttyS0\nTimeout=0300\nRetry=010\nOfflineAfter=09\nStations=010, 011-012\n"
        "[line b]\nPort=/dev/ttyS1\nSettings=0453\nStations=1\n"
        "[line c]\nPort=/dev/ttyS2\nSettings=0x1C5\nStations=1\n",
        "plant.ini");
    ASSERT_TRUE(r.config) << r.errors.join('\n');
    const PlantConfig& c = *r.config;
    EXPECT_EQ(c.mqtt.port, 1883);
    EXPECT_EQ(c.mqtt.keepAliveSeconds, 60);
    // Ten seconds in milliseconds; read as octal, Interval=010 would give 8000.
    EXPECT_EQ(c.record.intervalMs, 10000);
    EXPECT_EQ(c.record.keepDays, 30);
    const LineConfig& a = c.lines[0];
    std::vector<int> addresses;
    for (const StationConfig& s : a.stations)
        addresses.push_back(s.address);
    // A single address and both ends of a range go through the same decimal reading: octal would
    // give 8, 9 and 10.
    EXPECT_EQ(addresses, (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(a.timeoutMs, 300);
    EXPECT_EQ(a.retryMs, 10000);
    // Offline-after is kept as the plain number written, without a change of unit.
    EXPECT_EQ(a.offlineAfter, 9);
    // 453 either way: 38400 7E1 ASCII (octal 0453 would be 299, 9600 baud).
    for (const LineConfig* l : {&c.lines[1], &c.lines[2]}) {
        // The line's name goes with each check, since the loop runs the same checks for the
        // decimal and the hex spelling.
        EXPECT_EQ(l->settings.baud, 38400) << l->name;
        EXPECT_EQ(l->settings.dataBits, 7) << l->name;
        EXPECT_EQ(l->settings.parity, Parity::Even) << l->name;
        EXPECT_TRUE(l->ascii) << l->name;
    }
}

// '%' may stand in a line name; "%1" in it stays as it is, one topic level, and is not filled in with
// the address or the next part of a message.
TEST(PlantConfig, ALineNameWithAPercentDigitStaysWhatItIs) {
    // Filled in by the check with the reason for a refusal, and printed only if the name is
    // refused.
    QString why;
    EXPECT_TRUE(ValidTopicSegment("hall%1", &why)) << why;
    // With chained QString::arg calls the address would land in the name: once "hall%1" is filled
    // in, its %1 is the lowest marker left and the 5 would go there, giving "krv/hall5/...".
    EXPECT_EQ(StationTopic("hall%1", 5, "live"), "krv/hall%1/5/live");
    // Two markers in the wrong order, so that neither the address nor the last part can slip into
    // the name unnoticed.
    EXPECT_EQ(StationTopic("h%2%1", 17, "set"), "krv/h%2%1/17/set");
    const PlantConfigResult r = ParsePlantConfig(
        "[line hall%1]\nPort=/dev/ttyS0\nStations=1\n[line hall%1]\nPort=/dev/ttyS1\nStations=1\n", "p.ini");
    // The name has to come through unchanged in a message as well, where it stands beside a line
    // number that is filled in too. The 4 is the second header's row and the 1 is the first one's.
    EXPECT_EQ(r.errors, QStringList{"p.ini:4: line 'hall%1' is already named on line 1"});
}

// One row of the table: a plant file's text and a message it must draw. Both are bare pointers,
// which is fine for string literals, as they live as long as the program; text built at run time
// would need an owner.
struct BadCase {
    const char* text;
    const char* error;  // the whole message, file and line included
};

// Carries no state of its own: it exists to hand each BadCase to the test below, which googletest
// runs once per row of the table.
class PlantConfigMistakes : public ::testing::TestWithParam<BadCase> {};

// Asks for two things of each row: no config at all, even if the rest of the file is good, and the
// exact message among the errors. Other messages may stand beside it, so a row does not prove that
// its mistake is told only once.
TEST_P(PlantConfigMistakes, AreToldWithFileAndLine) {
    const PlantConfigResult r = ParsePlantConfig(QString::fromUtf8(GetParam().text), "plant.ini");
    EXPECT_FALSE(r.config);
    EXPECT_TRUE(r.errors.contains(QString::fromUtf8(GetParam().error))) << r.errors.join('\n');
}

constexpr const char* kLine = "[line a]\nPort=/dev/ttyS0\nStations=1\n";

// The row number in a message is part of what is tested. A bad value is told on its own row and a
// repeat on the second occurrence, while a missing key or a clash of Settings= with Baud= is told
// on the section's header. Out-of-range values sit close to the limit where that matters: 248
// after 247, 5 below 10. For the settings word, (501 >> 4) & 7 is 7, past the last speed, 6;
// (0x1CD >> 2) & 3 is 3, past the last parity, 2. One row relies on an environment variable being
// unset.
INSTANTIATE_TEST_SUITE_P(
    Table, PlantConfigMistakes,
    ::testing::Values(
        BadCase{"", "plant.ini:1: no [line NAME] section: the collector has nothing to poll"},
        BadCase{"[line a/b]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:1: line name 'a/b' cannot be a topic level: no '+', '#', '/' or NUL"},
        BadCase{"[line a+]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:1: line name 'a+' cannot be a topic level: no '+', '#', '/' or NUL"},
        BadCase{"[line #]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:1: line name '#' cannot be a topic level: no '+', '#', '/' or NUL"},
        BadCase{"[line]\nPort=/dev/ttyS0\nStations=1\n", "plant.ini:1: a line needs a name: [line NAME]"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\n[line a]\nPort=/dev/ttyS1\nStations=1\n",
                "plant.ini:4: line 'a' is already named on line 1"},
        // A block appended at the end of a file that has one already.
        BadCase{"[mqtt]\nHost=a\nAllowWrites=false\n[line a]\nPort=/dev/ttyS0\nStations=1\n[MQTT]\n"
                "AllowWrites=true\n",
                "plant.ini:7: [mqtt] is already given on line 1"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\n[record]\nFolder=~/plant\n",
                "plant.ini:5: Folder= wants a full path (~ is not the home folder here), not '~/plant'"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\n[record]\nFolder=/tmp\n[record]\nEnabled=false\n",
                "plant.ini:6: [record] is already given on line 4"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1, 248\n",
                "plant.ini:3: station address '248' is not an address 1 to 247 or a range of them"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=0\n",
                "plant.ini:3: station address '0' is not an address 1 to 247 or a range of them"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1 2 1\n",
                "plant.ini:3: station 1 is listed twice on line 'a'"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=0x10\n",
                "plant.ini:3: station address '0x10' is not an address 1 to 247 or a range of them"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\nSettings=0x1G5\n",
                "plant.ini:4: Settings= wants the controller's settings word 0 to 65535 (453: 38400 7E1 "
                "ASCII), not '0x1G5'"},
        // Bits beyond the controller's choices would be taken as 115200 baud or odd parity.
        BadCase{
            "[line a]\nPort=/dev/ttyS0\nStations=1\nSettings=501\n",
            "plant.ini:4: Settings=501 is no setting of the controller: its baud-rate bits (6..4) hold 7: 0 "
            "to 6 (2400 to 115200 baud)"},
        BadCase{
            "[line a]\nPort=/dev/ttyS0\nStations=1\nSettings=0x1CD\n",
            "plant.ini:4: Settings=0x1CD is no setting of the controller: its parity bits (3..2) hold 3: 0 "
            "to 2 (none, even, odd)"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=9-3\n",
                "plant.ini:3: station address '9-3' is not an address 1 to 247 or a range of them"},
        BadCase{"[line a]\nStations=1\n", "plant.ini:1: line 'a' has no Port="},
        BadCase{"[line a]\nPort=/dev/ttyS0\n", "plant.ini:1: line 'a' has no Stations="},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\nBaud=1234\n",
                "plant.ini:4: Baud= wants one of 2400, 4800, 9600, 19200, 38400, 57600, 115200, not '1234'"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\nParity=mark\n",
                "plant.ini:4: Parity= wants none, even or odd, not 'mark'"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\nFraming=RTU\nDataBits=7\n",
                "plant.ini:5: line 'a': RTU needs 8 data bits"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\nSettings=453\nBaud=9600\n",
                "plant.ini:1: line 'a': give Settings= or Baud/DataBits/Parity/StopBits/Framing, not both"},
        BadCase{"[line a]\nPort=tcp://host\nStations=1\n",
                "plant.ini:2: Port= wants a device path, tcp://HOST:PORT or rfc2217://HOST:PORT "
                "(tcp://host: the port must be 1 to 65535)"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\n[line b]\nPort=/dev/ttyS0\nStations=2\n",
                "plant.ini:4: port /dev/ttyS0 is named by two lines: one port is one line"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nPort=/dev/ttyS1\nStations=1\n",
                "plant.ini:3: Port= is given twice in this section"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\nSpeed=9600\n",
                "plant.ini:4: unknown key Speed= in a line (keys: Port, Baud, DataBits, Parity, StopBits, "
                "Framing, "
                "Settings, Timeout, Retry, OfflineAfter, Stations)"},
        BadCase{"Port=/dev/ttyS0\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:1: Port= stands before any section"},
        BadCase{"[lines]\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:1: unknown section [lines] (sections: [line NAME], [mqtt], [record])"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\njunk\n",
                "plant.ini:4: expected KEY=VALUE or [section]; the row starting with 'junk' has no '='"},
        // A password typed without its '=' is not echoed: only the row's first word is named.
        BadCase{"[mqtt]\nHost=h\nUser=u\nPassword s3cret-Word\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:4: expected KEY=VALUE or [section]; the row starting with 'Password' has no '='"},
        BadCase{"[mqtt]\nHost=h\nUser=u\nPassword:s3cret-Word\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:4: expected KEY=VALUE or [section]; the row starting with 'Password' has no '='"},
        BadCase{"[mqtt]\nHost=h\n: s3cret-Word\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:3: expected KEY=VALUE or [section]; this row has no '='"},
        BadCase{"[line a]\nPort=/dev/ttyS0\nStations=1\nTimeout=5\n",
                "plant.ini:4: Timeout= wants the reply time-out in milliseconds, 10 to 10000, not '5'"},
        BadCase{"[mqtt]\nHost=h\nPort=70000\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:3: Port= wants a TCP port 1 to 65535, not '70000'"},
        BadCase{"[mqtt]\nHost=h\nAllowWrites=maybe\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:3: AllowWrites= wants true or false, not 'maybe'"},
        BadCase{"[mqtt]\nHost=h\nPassword=a\nPasswordEnv=B\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:4: give one of Password=, PasswordFile= and PasswordEnv="},
        BadCase{
            "[mqtt]\nHost=h\nPasswordEnv=KRV_TEST_NOT_SET_ANYWHERE\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
            "plant.ini:3: PasswordEnv names KRV_TEST_NOT_SET_ANYWHERE, which is not set"},
        BadCase{"[mqtt]\nHost=h\nCaFile=/nonexistent/ca.pem\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:3: CaFile /nonexistent/ca.pem does not exist"},
        BadCase{"[record]\nFolder=/tmp\nInterval=-1\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
                "plant.ini:3: Interval= wants seconds between recorded passes, 0 (every pass) to 3600, not "
                "'-1'"}));

// Parsing goes on after a bad value, so that a user can mend the file in one go.
TEST(PlantConfig, EveryMistakeIsToldNotJustTheFirst) {
    const PlantConfigResult r =
        ParsePlantConfig("[line a]\nPort=/dev/ttyS0\nBaud=7\nParity=x\nStations=1\n", "plant.ini");
    // Exactly two, one for Baud=7 and one for Parity=x: neither may draw a follow-on message, and
    // the good rows around them draw none.
    EXPECT_EQ(r.errors.size(), 2) << r.errors.join('\n');
}

// A plant file saved in another encoding than UTF-8 (GBK by a Chinese Windows editor, Latin-1) is told
// line by line; read on, its names would be look-alikes of replacement characters: a line's topics
// and database, a folder no one named. UTF-8 with a byte order mark and Windows line ends is read.
TEST(PlantConfig, AFileThatIsNotUtf8IsToldByLine) {
    // Removes the directory and the file in it when the test ends, also when an assertion leaves
    // early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plant.ini");
    // The messages name the file as it was given to ReadPlantConfig, so the expected ones are
    // built from the temporary path. The second case has two bad rows with a good one before them,
    // which shows that each bad row is told and the count still holds.
    const struct {
        QByteArray bytes;
        QStringList errors;  // empty: read, its one line named 车间
    } cases[] = {
        {"[line \xb3\xb5\xbc\xe4]\nPort=/dev/ttyS0\nStations=1\n",
         {path + ":1: not UTF-8 text: save the file as UTF-8"}},
        {"[record]\nFolder=/srv/d\xe9p\xf4t\n[line \xb3\xb5\xbc\xe4]\nPort=/dev/ttyS0\nStations=1\n",
         {path + ":2: not UTF-8 text: save the file as UTF-8",
          path + ":3: not UTF-8 text: save the file as UTF-8"}},
        {"\xef\xbb\xbf[line \xe8\xbd\xa6\xe9\x97\xb4]\r\nPort=/dev/ttyS0\r\nStations=1\r\n", {}},
    };
    // All the cases are written to the same path, one after another, because the expected messages
    // already contain it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        QFile f(path);
        // Truncating matters as the cases differ in length: the last one is shorter than the one
        // before it and would otherwise keep that one's tail.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // QFile buffers what is written, so the file must be closed before it is read back by its
        // path.
        f.close();
        const PlantConfigResult r = ReadPlantConfig(path);
        // For a bad file the list must hold the encoding messages alone, with nothing about names
        // or folders made from the undecodable bytes.
        EXPECT_EQ(r.errors, c.errors);
        if (c.errors.isEmpty()) {
            ASSERT_TRUE(r.config);
            ASSERT_EQ(r.config->lines.size(), 1u);
            // An exact match also shows that neither the byte order mark nor the carriage return
            // has ended up in the name.
            EXPECT_EQ(r.config->lines[0].name, QStringLiteral("车间"));
        } else {
            EXPECT_FALSE(r.config);
        }
    }
}

// A password counts only from a file no one but its owner may read: PasswordFile=, or the plant file
// itself where it holds Password=. It never appears in a message.
TEST(PlantConfig, APasswordCountsOnlyFromAFileOthersCannotReadAndIsNeverInAMessage) {
    // Holds the password file and both plant files of this test, so that their modes can be
    // changed freely.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("pw");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("t0p-secret\n");
    f.close();
    // Used three times below: parsed as text with the password file at 0644, then at 0600, and at
    // last written out as a plant file of its own.
    const QString text =
        QStringLiteral("[mqtt]\nHost=h\nUser=u\nPasswordFile=%1\n[line a]\nPort=/dev/ttyS0\nStations=1\n")
            .arg(path);

    // Sets 0644 outright, since the mode of a newly made file depends on the umask of whoever runs
    // the test.
    ASSERT_TRUE(QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    PlantConfigResult r = ParsePlantConfig(text, "plant.ini");
    ASSERT_FALSE(r.config);
    // value(0) gives an empty string for an empty list, where indexing would be out of range.
    EXPECT_EQ(r.errors.value(0),
              QStringLiteral("plant.ini:4: PasswordFile %1 may be read by others: make it 0600 (chmod 600)")
                  .arg(path));
    // Looks through all the messages, not just the first.
    EXPECT_FALSE(r.errors.join('\n').contains("t0p-secret"));

    // The text and the password file's content stay the same; only the mode changes, so the mode
    // alone decides between refusal and acceptance.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    r = ParsePlantConfig(text, "plant.ini");
    ASSERT_TRUE(r.config) << r.errors.join('\n');
    // The file ends in a newline, which is not part of the password.
    EXPECT_EQ(r.config->mqtt.password, "t0p-secret");

    // Changes the environment of the whole test process, so the variable is set just for this one
    // parse.
    qputenv("KRV_TEST_MQTT_PASSWORD", "from-env");
    r = ParsePlantConfig(
        "[mqtt]\nHost=h\nPasswordEnv=KRV_TEST_MQTT_PASSWORD\n[line a]\nPort=/dev/ttyS0\nStations=1\n",
        "plant.ini");
    // Comes before the assertion on purpose: a failing ASSERT returns at once and would leave the
    // variable set for the tests after it. The config still has the password afterwards, as it was
    // read during the parse.
    qunsetenv("KRV_TEST_MQTT_PASSWORD");
    ASSERT_TRUE(r.config) << r.errors.join('\n');
    EXPECT_EQ(r.config->mqtt.password, "from-env");

    // The plant file as copied from the shipped example (0644), with the password written into it, and
    // one that only points at the password file.
    const QString plant = dir.filePath("plant.ini");
    const QString pointing = dir.filePath("pointing.ini");
    // The last `text` in the list is still the outer one, with PasswordFile= in it; only inside
    // the loop does the name mean the text of the file being written.
    for (const auto& [file, text] :
         {std::pair{plant,
                    QStringLiteral("[mqtt]\nHost=h\nUser=u\nPassword=hunter2\n[line a]\nPort=/dev/ttyS0\n"
                                   "Stations=1\n")},
          std::pair{pointing, text}}) {
        QFile p(file);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(text.toUtf8());
        p.close();
        // Both files get 0644, so what tells them apart is whether the password itself stands in
        // them.
        ASSERT_TRUE(QFile::setPermissions(
            file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // ReadPlantConfig is used from here on because it looks at the file's own mode;
    // ParsePlantConfig is only given text.
    r = ReadPlantConfig(plant);
    ASSERT_FALSE(r.config);
    // The path is put in front by '+', not by arg, and the message names the row of the key but
    // not its value.
    EXPECT_EQ(r.errors, QStringList{plant + ":4: Password= stands in a file others may read: make it 0600 "
                                            "(chmod 600), or give PasswordFile= or PasswordEnv= instead"});
    EXPECT_FALSE(r.errors.join('\n').contains("hunter2"));
    // Accepted though others may read it: it gives away just a path, and the password file it
    // points at has been 0600 since the step above.
    r = ReadPlantConfig(pointing);
    ASSERT_TRUE(r.config) << r.errors.join('\n');
    EXPECT_EQ(r.config->mqtt.password, "t0p-secret");

    // The counterpart to the refusal: the same bytes in the same file pass once the mode is 0600.
    ASSERT_TRUE(QFile::setPermissions(plant, QFile::ReadOwner | QFile::WriteOwner));
    r = ReadPlantConfig(plant);
    ASSERT_TRUE(r.config) << r.errors.join('\n');
    EXPECT_EQ(r.config->mqtt.password, "hunter2");
}

// Runs the built program rather than the parser, as the exit code and the layout of standard error
// are what a script or a service manager sees. It therefore needs krvset to have been built in the
// build directory.
TEST(PlantConfig, TheCommandExitsTwoOnABadFileAndPrintsEachMistakeOnItsOwnLine) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plant.ini");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first line is good and the second has two mistakes, in rows 4 and 6, so the output must
    // hold two rows, in file order.
    f.write("[line a]\nPort=/dev/ttyS0\nStations=1\n[line a/b]\nPort=/dev/ttyS1\nStations=300\n");
    f.close();
    QProcess p;
    // The arguments are passed as a list with no shell between, so a temporary path needs no
    // quoting.
    p.start(test::BuildDir() + "/src/krvset", {"collect", "--config", path});
    // Ten seconds is a limit, not a wait: a bad file has to end the command before it starts to
    // poll.
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 2);
    // Trimming drops the last newline, which would otherwise leave an empty element at the end of
    // the list.
    const QStringList lines = QString::fromLocal8Bit(p.readAllStandardError()).trimmed().split('\n');
    EXPECT_EQ(lines, (QStringList{
                         path + ":4: line name 'a/b' cannot be a topic level: no '+', '#', '/' or NUL",
                         path + ":6: station address '300' is not an address 1 to 247 or a range of them"}));

    QProcess missing;
    missing.start(test::BuildDir() + "/src/krvset", {"collect", "--config", dir.filePath("none.ini")});
    ASSERT_TRUE(missing.waitForFinished(10000));
    EXPECT_EQ(missing.exitCode(), 2);
    // Only the start is compared; the words that follow it are left open.
    EXPECT_TRUE(QString::fromLocal8Bit(missing.readAllStandardError())
                    .startsWith(dir.filePath("none.ini") + ": cannot be read"));

    // A wrong path to a FIFO or a device is not opened (a FIFO held up even --check, waiting for a
    // writer); one to a huge file is refused after its first mebibyte, not read whole.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.ini")).constData(), 0600), 0);
    // Two ways for a reader never to finish: opening the FIFO would block, and /dev/zero has no
    // end.
    for (const auto& [path, why] :
         {std::pair{dir.filePath("fifo.ini"), QStringLiteral("it is a FIFO, not a regular file")},
          std::pair{QStringLiteral("/dev/zero"), QStringLiteral("it is a device, not a regular file")}}) {
        QProcess endless;
        endless.start(test::BuildDir() + "/src/krvset", {"collect", "--config", path, "--check"});
        const bool ended = endless.waitForFinished(10000);
        // Stops a command that hangs before the assertion below leaves the test, so that no
        // process is left waiting on the FIFO.
        if (!ended) endless.kill();
        ASSERT_TRUE(ended) << path;
        EXPECT_EQ(endless.exitCode(), 2) << path;
        // The whole of standard error is compared, so the reason must be the only thing printed.
        EXPECT_EQ(QString::fromLocal8Bit(endless.readAllStandardError()),
                  path + ": cannot be read: " + why + "\n");
    }
    QFile big(dir.filePath("big.ini"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // Each row is 53 bytes with its newline, so 21000 of them make 1,113,000 bytes, a little over
    // the 1,048,576 of a mebibyte.
    const QByteArray comments =
        QByteArray("# a comment line of a plant file that goes on and on\n").repeated(21000);
    // The file begins with a complete, valid line and goes on with comments alone, so its size is
    // the one reason to refuse it.
    big.write("[line a]\nPort=/dev/ttyS0\nStations=1\n" + comments);
    big.close();
    // Guards the test itself: should the comment row or the count be shortened, this fails instead
    // of the check below misleading.
    ASSERT_GT(big.size(), 1024 * 1024);
    QProcess huge;
    huge.start(test::BuildDir() + "/src/krvset", {"collect", "--config", big.fileName(), "--check"});
    ASSERT_TRUE(huge.waitForFinished(10000));
    EXPECT_EQ(huge.exitCode(), 2);
    // The message gives the file without a row, as the fault lies with the file as a whole.
    EXPECT_EQ(QString::fromLocal8Bit(huge.readAllStandardError()),
              big.fileName() + ": holds more than 1 MiB: not a plant file\n");
}

}  // namespace
}  // namespace krv::collect
