// The krvsim program's options and its code file.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <fstream>

#include "sim/code_file.h"
#include "sim/comm_settings.h"
#include "sim/command_line.h"
#include "tree_paths.h"

namespace {

// Takes the arguments without a program name. The result is empty when they are refused, and a
// test that needs no message leaves error null, which is passed on as it is.
std::optional<krvsim::CommandLine> Parse(std::vector<std::string> args, std::string* error = nullptr) {
    return krvsim::ParseCommandLine(args, error);
}

// Mixes the forms the parser has to take: "--name value" and "--name=value", decimal and
// hexadecimal numbers, and a switch such as --pace that has no value.
TEST(CommandLine, OptionsReachTheControllerOptions) {
    const auto cl = Parse({"--channels",
                           "4",
                           "--settings",
                           "0x0141",
                           "--rtu",
                           "--address=17",
                           "--speed",
                           "60",
                           "--drop",
                           "0.1",
                           "--late",
                           "250",
                           "--exception-reg",
                           "0x4700",
                           "--seed",
                           "42",
                           "--pace",
                           "--turnaround",
                           "3",
                           "--status",
                           "2=0x8002",
                           "--link",
                           "/tmp/x",
                           "--duration",
                           "5",
                           "--version-word",
                           "0x0201",
                           "--access-level",
                           "2"});
    ASSERT_TRUE(cl);
    const krvsim::Options& o = cl->options;
    EXPECT_EQ(o.channels, 4);
    // The options keep the line settings packed in one word, so what --settings, --rtu and
    // --address did together is checked by unpacking it.
    const krvsim::CommSettings settings(o.settingsWord);
    EXPECT_TRUE(settings.Rtu());
    EXPECT_EQ(settings.Address(), 17);
    EXPECT_EQ(settings.Baud(), 38400);
    EXPECT_DOUBLE_EQ(o.model.speed, 60.0);
    EXPECT_DOUBLE_EQ(o.faults.dropRate, 0.1);
    EXPECT_EQ(o.faults.lateMs, 250);
    EXPECT_DOUBLE_EQ(o.faults.lateRate, 1.0);  // --late alone delays every reply
    EXPECT_EQ(o.faults.exceptionRegister, 0x4700);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_TRUE(o.pace);
    EXPECT_EQ(o.turnaroundMs, 3);
    EXPECT_EQ(o.versionWord, 0x0201);
    EXPECT_EQ(o.startAccessLevel, 2);
    ASSERT_EQ(cl->statuses.size(), 1u);
    // The text "2=0x8002" is split at the equals sign into a number and a 16-bit word. The cast is
    // there because a bare 0x8002 would be an int.
    EXPECT_EQ(cl->statuses[0], std::make_pair(2, static_cast<uint16_t>(0x8002)));
    EXPECT_EQ(cl->linkPath, "/tmp/x");
    EXPECT_DOUBLE_EQ(cl->durationSeconds, 5.0);

    // Naming a register turns off the rule that --late alone sets lateRate to 1.0. With the rate
    // at 1.0, replies for other registers would be late too.
    const auto late = Parse({"--late", "90", "--late-reg", "0x1998", "--late-times", "1"});
    ASSERT_TRUE(late);
    EXPECT_EQ(late->options.faults.lateRegister, 0x1998);
    EXPECT_EQ(late->options.faults.lateTimes, 1);
    EXPECT_DOUBLE_EQ(late->options.faults.lateRate, 0.0) << "late by register, not by chance";
}

// --rtu alone: the default line (address 1, 38400, even parity, one stop bit) with the 8 data bits RTU
// carries; --ascii alone keeps the default word as it is.
TEST(CommandLine, RtuAloneTakesTheDefaultLineWithEightDataBits) {
    for (const bool rtu : {true, false}) {
        SCOPED_TRACE(rtu ? "--rtu" : "--ascii");
        std::string error;
        const auto cl = Parse({rtu ? "--rtu" : "--ascii"}, &error);
        ASSERT_TRUE(cl) << error;
        const krvsim::CommSettings s(cl->options.settingsWord);
        EXPECT_EQ(s.Rtu(), rtu);
        // RTU sends raw bytes and needs all 8 bits, while the hex digits of ASCII framing fit in
        // 7.
        EXPECT_EQ(s.DataBits(), rtu ? 8 : 7);
        EXPECT_EQ(s.Parity(), krvsim::Parity::Even);
        EXPECT_EQ(s.Baud(), 38400);
        EXPECT_EQ(s.StopBits(), 1);
        EXPECT_EQ(s.Address(), 1);
    }
}

TEST(CommandLine, BadInputIsNamed) {
    // One refused command line and a piece of text its error message must contain, so that the
    // user can tell which option was wrong.
    struct Case {
        std::vector<std::string> args;
        const char* mentions;
    };
    const Case cases[] = {
        {{"--channels", "5"}, "--channels"},
        {{"--drop", "1.5"}, "--drop"},
        {{"--ambient", "nan"}, "--ambient"},  // no range check would catch it
        {{"--speed", "NaN"}, "--speed"},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--seed"}, "needs a value"},
        {{"--settings", "0x01C7"}, "not a valid setting"},        // RTU with 7 data bits
        {{"--settings", "453", "--rtu"}, "not a valid setting"},  // a word given is kept: 7 data bits
        {{"--level-codes", "1,2,3"}, "--level-codes"},
        {{"--status", "9=0x8002"}, "--status"},
    };
    for (const auto& c : cases) {
        // A new string for each case, so a message left by an earlier one cannot satisfy the
        // search.
        std::string error;
        EXPECT_FALSE(Parse(c.args, &error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

// The simulator's library runs inside the Qt tests, which take the desktop's locale: there a German
// one made "--speed 2.5" a bad value, and a comma would have been taken instead.
TEST(CommandLine, RealValuesTakeAPointUnderADecimalCommaLocale) {
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // call.
    const std::string numeric = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    // Locale names differ between systems. setlocale returns null and changes nothing for a name
    // that is not installed; the first one that really uses a comma stays active for the parsing
    // below.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8", "de_DE", "fr_FR"})
        if (std::setlocale(LC_NUMERIC, name) && *std::localeconv()->decimal_point == ',') {
            comma = name;
            break;
        }
    if (!comma) {
        // A name tried above may have been installed without using a comma, and would still be
        // active here.
        std::setlocale(LC_NUMERIC, numeric.c_str());
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    std::string error;
    const auto point = Parse({"--speed", "2.5", "--drop", "0.25"}, &error);
    const auto commaGiven = Parse({"--speed", "2,5"}, &error);
    // The locale belongs to the whole process. It is put back before the checks because a failing
    // ASSERT_TRUE leaves the test at once, and later tests would then run with the comma.
    std::setlocale(LC_NUMERIC, numeric.c_str());
    ASSERT_TRUE(point) << comma << ": " << error;
    EXPECT_DOUBLE_EQ(point->options.model.speed, 2.5);
    EXPECT_DOUBLE_EQ(point->options.faults.dropRate, 0.25);
    EXPECT_FALSE(commaGiven);
}

TEST(CommandLine, CodesGivenOnTheCommandLineWinOverTheFile) {
    const auto cl = Parse({"--unlock-code", "0x1111", "--level-codes", "1,2,3,4,5,6,7,8"});
    ASSERT_TRUE(cl);
    // Filled as if a code file had been loaded, then overlaid. Only the codes named on the command
    // line change: unlock goes from 0x5A5A to 0x1111, while restore keeps 0x1234.
    krvsim::Codes codes;
    codes.unlock = 0x5A5A;
    codes.restore = 0x1234;
    cl->ApplyCodeOverrides(codes);
    EXPECT_EQ(codes.unlock, 0x1111);
    EXPECT_EQ(codes.restore, 0x1234);
    EXPECT_EQ(codes.levelCodes[7], 8);
}

TEST(CodeFile, SimulatorCodesMatchTheProgramsShippedDefaults) {
    const std::string source = simtest::SourceDir();
    if (source.empty()) GTEST_SKIP() << "the source tree is unknown: set KRV_SOURCE_DIR";
    krvsim::Codes sim;
    krvsim::Codes program;
    std::string error;
    ASSERT_TRUE(krvsim::LoadCodeFile(source + "/sim/krvsim-defaults.ini", sim, &error)) << error;
    ASSERT_TRUE(krvsim::LoadCodeFile(source + "/data/krvset-defaults.ini", program, &error)) << error;
    // Checked before the comparison, since two files that both gave 0 for a code would count as
    // matching.
    ASSERT_TRUE(sim.unlock && sim.restore && sim.clearAdjust && sim.passwordReset);
    EXPECT_EQ(sim.unlock, program.unlock);
    EXPECT_EQ(sim.restore, program.restore);
    EXPECT_EQ(sim.clearAdjust, program.clearAdjust);
    EXPECT_EQ(sim.passwordReset, program.passwordReset);
    // The two commands of 0x47F2 must differ, or one would hide the other.
    EXPECT_NE(sim.restore, sim.passwordReset);
    for (uint16_t code : sim.levelCodes)
        EXPECT_NE(code, 0);
}

TEST(CodeFile, ValuesOutOfRangeAreRefusedWithTheirLine) {
    const std::string path = testing::TempDir() + "/krvsim-codes.ini";
    {
        // The inner block closes the stream, so the text is on disk before the loader opens the
        // file.
        std::ofstream out(path);
        out << "; codes\n[controller]\nUnlockCode = 0x5A5A\n[passwords]\nLevel2=12345\n";
    }
    krvsim::Codes codes;
    std::string error;
    EXPECT_FALSE(krvsim::LoadCodeFile(path, codes, &error));
    // Level2 stands on the fifth line of the text, counting the comment and both section headings.
    // Its value 12345 would fit in 16 bits, so the loader's limit is tighter than the type.
    EXPECT_NE(error.find(":5:"), std::string::npos) << error;
    EXPECT_EQ(codes.unlock, 0x5A5A);
    EXPECT_FALSE(krvsim::LoadCodeFile(path + ".missing", codes, &error));
    // Emptied so that the text searched for below can only come from the attempt to load a folder.
    error.clear();
    EXPECT_FALSE(krvsim::LoadCodeFile(testing::TempDir(), codes, &error)) << "a folder holds no codes";
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

}  // namespace
