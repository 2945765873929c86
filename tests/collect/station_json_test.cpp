// What the collector says on MQTT: set requests through the window's entry check, and live values that
// are true or visibly not.
#include "collect/station_json.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "collect/line_poller.h"
#include "model/app_state.h"
#include "model/status_decoder.h"
#include "plant_fixture.h"
#include "record/model_feed.h"

namespace krv::collect {
namespace {

struct SetCase {
    const char* payload;
    int channels;
    bool ok;
    int channel;
    uint16_t word;
    const char* error;  // part of the message when not ok
};

class SetRequests : public ::testing::TestWithParam<SetCase> {};

TEST_P(SetRequests, GoThroughTheEntryCheck) {
    const SetCase& c = GetParam();
    const ParsedSet p = ParseSetRequest(c.payload, c.channels);
    EXPECT_EQ(p.ok, c.ok) << p.error;
    if (c.ok) {
        EXPECT_EQ(p.channel, c.channel);
        EXPECT_EQ(p.word, c.word);
    } else {
        EXPECT_TRUE(p.error.contains(QLatin1String(c.error))) << p.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SetRequests,
    ::testing::Values(SetCase{R"({"channel":1,"sv":"123.4"})", 8, true, 1, 1234, ""},
                      SetCase{R"({"channel":8,"sv":123.4})", 8, true, 8, 1234, ""},
                      // One decimal place: more are cut, not rounded, as in the window's fields.
                      SetCase{R"({"channel":2,"sv":"12.39"})", 8, true, 2, 123, ""},
                      SetCase{R"({"channel":2,"sv":-0.5})", 8, true, 2, 0xFFFB, ""},
                      SetCase{R"({"channel":2,"sv":"3276.7"})", 8, true, 2, 0x7FFF, ""},
                      SetCase{R"({"channel":2,"sv":"3276.8"})", 8, false, 0, 0, "outside -3276.8 to 3276.7"},
                      SetCase{R"({"channel":2,"sv":"-3276.9"})", 8, false, 0, 0, "outside -3276.8 to 3276.7"},
                      SetCase{R"({"channel":2,"sv":"1e3"})", 8, false, 0, 0, "not a number"},
                      SetCase{R"({"channel":2,"sv":""})", 8, false, 0, 0, "not a number"},
                      SetCase{R"({"channel":2,"sv":true})", 8, false, 0, 0, "sv must be"},
                      // Only the channels the controller has.
                      SetCase{R"({"channel":5,"sv":"10"})", 4, false, 0, 0,
                              "channel must be a number 1 to 4"},
                      SetCase{R"({"channel":0,"sv":"10"})", 8, false, 0, 0, "channel must be"},
                      SetCase{R"({"channel":1.5,"sv":"10"})", 8, false, 0, 0, "channel must be"},
                      SetCase{R"({"channel":"1","sv":"10"})", 8, false, 0, 0, "channel must be"},
                      SetCase{R"([1, 2])", 8, false, 0, 0, "JSON object"},
                      SetCase{"", 8, false, 0, 0, "JSON object"}));

TEST(SetRequests, KeepTheAskersIdForTheAnswer) {
    EXPECT_EQ(ParseSetRequest(R"({"channel":1,"sv":"1","id":"abc"})", 8).id, "abc");
    EXPECT_EQ(ParseSetRequest(R"({"channel":1,"sv":"1","id":42})", 8).id, "42");
    const ParsedSet bad = ParseSetRequest(R"({"channel":1,"sv":"x","id":"q"})", 8);
    EXPECT_EQ(bad.id, "q");
    const QJsonObject r =
        QJsonDocument::fromJson(ResultJson(bad.id, 1, bad.text, false, bad.error, std::nullopt)).object();
    EXPECT_EQ(r.value("id").toString(), "q");
    EXPECT_FALSE(r.value("ok").toBool());
    EXPECT_FALSE(r.contains("value"));
}

// A model fed as the poll feeds it: one live pass of the given measured values and output-1 levels, at
// that access level; the temperature unit, where the pass reads it, unitWord (not 0: Celsius).
void LivePass(AppState& s, const std::array<uint16_t, 8>& pv, const std::array<uint16_t, 8>& out1 = {},
              uint16_t unitWord = 1, uint16_t level = 0) {
    for (int step = 0; step <= 6; ++step) {
        const PollBlock& block = PollBlockAt(step, {s.poll.bAltPass, s.poll.iAltIndex, s.poll.iAccessLevel});
        s.model.BlockRequested(block);
        s.model.ReplyAccepted();
        s.poll.RegValues.fill(0);
        if (step == 0) std::copy(pv.begin(), pv.end(), s.poll.RegValues.begin());
        if (step == 1) s.poll.RegValues.fill(1000);
        if (step == 2) std::copy(out1.begin(), out1.end(), s.poll.RegValues.begin());
        if (block.id == BlockId::TemperatureUnit) s.poll.RegValues[0] = unitWord;
        if (block.id == BlockId::AccessLevel) s.poll.RegValues[0] = level;
        DecodeLiveBlock(block, s);
        s.model.BlockDecoded(block, s.poll.RegValues.data(), RequestCount(block, s.poll.iChannelCount));
    }
}

TEST(LiveJson, AStatusCodeIsNoNumberAndADisconnectedStationIsFreshNowhere) {
    Station st("A", 3);
    AppState& s = st.State();
    s.model.ConnectionOpened();
    LivePass(s, {253, 0x8005, 0xFFFB, 0, 0, 0, 0, 0});
    QJsonObject o = QJsonDocument::fromJson(LiveJson(st, 1798000000000)).object();
    EXPECT_EQ(o.value("time").toString(), "2026-12-23T04:26:40.000Z");
    EXPECT_TRUE(o.value("online").toBool());
    QJsonArray ch = o.value("channels").toArray();
    ASSERT_EQ(ch.size(), 8);
    EXPECT_DOUBLE_EQ(ch[0].toObject().value("pv").toDouble(), 25.3);
    EXPECT_TRUE(ch[0].toObject().value("fresh").toObject().value("pv").toBool());
    EXPECT_DOUBLE_EQ(ch[0].toObject().value("sv").toDouble(), 100.0);
    // The sensor error stands in place of the value: null, with its code.
    EXPECT_TRUE(ch[1].toObject().value("pv").isNull());
    EXPECT_EQ(ch[1].toObject().value("pvStatus").toString(), "0x8005");
    EXPECT_DOUBLE_EQ(ch[2].toObject().value("pv").toDouble(), -0.5);
    // Output levels are signed tenths too, as the window's manual-output field shows them.
    LivePass(s, {253, 0x8005, 0xFFFB, 0, 0, 0, 0, 0}, {0xFFFF, 1000, 0x8000, 0, 0, 0, 0, 0});
    ch = QJsonDocument::fromJson(LiveJson(st, 1798000000500)).object().value("channels").toArray();
    ASSERT_EQ(ch.size(), 8);
    EXPECT_DOUBLE_EQ(ch[0].toObject().value("out1").toDouble(), -0.1);
    EXPECT_DOUBLE_EQ(ch[1].toObject().value("out1").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(ch[2].toObject().value("out1").toDouble(), -3276.8);

    s.model.ConnectionClosed();
    o = QJsonDocument::fromJson(LiveJson(st, 1798000001000)).object();
    EXPECT_FALSE(o.value("online").toBool());
    EXPECT_TRUE(o.value("stale").toBool());
    ch = o.value("channels").toArray();
    for (const QJsonValue& c : ch)
        for (const QJsonValue& f : c.toObject().value("fresh").toObject())
            EXPECT_FALSE(f.toBool());
    // The last values are still there, for what they are worth.
    EXPECT_DOUBLE_EQ(ch[0].toObject().value("pv").toDouble(), 25.3);
}

// A pass whose measured-value reply was lost: the block is not stale yet (three misses make it so), so
// the model still holds the last pass's values; the live message must not call them fresh.
TEST(LiveJson, AValueWhoseReplyThisPassLostIsNotFresh) {
    Station st("A", 3);
    AppState& s = st.State();
    std::vector<LiveSample> passes;
    ModelFeed::Sinks sinks;
    sinks.pass = [&](const LiveSample& p) { passes.push_back(p); };
    ModelFeed feed(sinks);
    s.model.AddListener(&feed);
    s.model.ConnectionOpened();
    LivePass(s, {253, 254, 255, 256, 257, 258, 259, 260});
    for (int step = 0; step <= 6; ++step) {  // the next pass, its measured values unanswered
        const PollBlock& block = PollBlockAt(step, {s.poll.bAltPass, s.poll.iAltIndex, s.poll.iAccessLevel});
        s.model.BlockRequested(block);
        if (step == 0) continue;
        s.model.ReplyAccepted();
        s.poll.RegValues.fill(step == 1 ? 1000 : 0);
        DecodeLiveBlock(block, s);
        s.model.BlockDecoded(block, s.poll.RegValues.data(), RequestCount(block, s.poll.iChannelCount));
    }
    ASSERT_EQ(passes.size(), 2u);
    for (std::size_t i = 0; i < passes.size(); ++i) {
        SCOPED_TRACE(i);
        const QJsonObject ch0 = QJsonDocument::fromJson(LiveJson(st, passes[i]))
                                    .object()
                                    .value("channels")
                                    .toArray()[0]
                                    .toObject();
        EXPECT_DOUBLE_EQ(ch0.value("pv").toDouble(), 25.3);
        EXPECT_EQ(ch0.value("fresh").toObject().value("pv").toBool(), i == 0);
        EXPECT_TRUE(ch0.value("fresh").toObject().value("sv").toBool());
    }
    s.model.RemoveListener(&feed);
}

// The degrees mean nothing without their unit: it is published once read, and changes with the
// controller's. Above access level 0 the controller never gives it, and it is left out.
TEST(LiveJson, TheTemperatureUnitIsPublishedOnceRead) {
    struct Case {
        const char* what;
        uint16_t level;
        uint16_t unitWord;
        const char* unit;  // nullptr: left out
    };
    const Case cases[] = {
        {"Celsius", 0, 1, "C"},
        {"Fahrenheit", 0, 0, "F"},
        {"level 1: never read", 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Station st("A", 3);
        AppState& s = st.State();
        s.model.ConnectionOpened();
        QJsonObject o = QJsonDocument::fromJson(LiveJson(st, 1798000000000)).object();
        EXPECT_FALSE(o.contains("unit"));  // nothing read yet
        // Six passes bring every alternate variant round.
        for (int pass = 0; pass < 6; ++pass)
            LivePass(s, {250, 250, 250, 250, 250, 250, 250, 250}, {}, c.unitWord, c.level);
        o = QJsonDocument::fromJson(LiveJson(st, 1798000001000)).object();
        if (c.unit)
            EXPECT_EQ(o.value("unit").toString(), c.unit);
        else
            EXPECT_FALSE(o.contains("unit")) << o.value("unit").toString().toStdString();
    }
}

// After a reconnect the controller may be another one, put in at the same address: the unit the last
// connection read is not published for it until this connection has read its own.
TEST(LiveJson, AReconnectLeavesTheUnitOutUntilItIsReadAgain) {
    Station st("A", 3);
    AppState& s = st.State();
    s.model.ConnectionOpened();
    for (int pass = 0; pass < 6; ++pass)
        LivePass(s, {250, 250, 250, 250, 250, 250, 250, 250}, {}, 1, 0);
    ASSERT_EQ(QJsonDocument::fromJson(LiveJson(st, 1798000000000)).object().value("unit").toString(), "C");

    s.model.ConnectionClosed();
    s.model.ConnectionOpened();
    LivePass(s, {770, 770, 770, 770, 770, 770, 770, 770}, {}, 0, 1);  // level 1: the unit is not read
    QJsonObject o = QJsonDocument::fromJson(LiveJson(st, 1798000001000)).object();
    EXPECT_FALSE(o.contains("unit")) << o.value("unit").toString().toStdString();

    for (int pass = 0; pass < 6; ++pass)
        LivePass(s, {770, 770, 770, 770, 770, 770, 770, 770}, {}, 0, 0);
    o = QJsonDocument::fromJson(LiveJson(st, 1798000002000)).object();
    EXPECT_EQ(o.value("unit").toString(), "F");
}

TEST(LiveJson, AFourChannelControllerListsFourChannelsWithTheirSecondAlarm) {
    Station st("A", 3);
    AppState& s = st.State();
    s.model.ConnectionOpened();
    LivePass(s, {200, 210, 220, 230, 0x8003, 0x8003, 0x8003, 0x8003});
    LivePass(s, {200, 210, 220, 230, 0x8003, 0x8003, 0x8003, 0x8003});
    const QJsonObject o = QJsonDocument::fromJson(LiveJson(st, 1798000000000)).object();
    EXPECT_EQ(o.value("channelCount").toInt(), 4);
    const QJsonArray ch = o.value("channels").toArray();
    ASSERT_EQ(ch.size(), 4);
    EXPECT_TRUE(ch[3].toObject().value("lamps").toObject().contains("alarm2"));
}

}  // namespace
}  // namespace krv::collect
