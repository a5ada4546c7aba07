/*
 * Checks how ANSI colour sequences are built, how a coloured line becomes output bytes with and
 * without a terminal, and how the print gates and the chosen network behave. The gates and the
 * network are global settings with a separate value in each thread, so a test that changes one on
 * the main thread puts it back for the tests that run after it there. The last test covers the
 * stored text from which the network is chosen.
 */
#include <gtest/gtest.h>

#include <thread>

#include "config/network_type.h"
#include "ruv_keystore_loader/src/utils/log_print.h"
#include "ruv_web3/bitcoin/log_print.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/ansi_color.h"
#include "utils/console.h"
#include "utils/log_print.h"

namespace {
const QString ESC = QString(QChar(27));
}

TEST(AnsiColor, EscapeSequences)
{
    EXPECT_EQ(AnsiColor::consoleRed("abc"), ESC + "[31mabc" + ESC + "[m");
    // The size counts the escapes too: 5 characters for ESC[31m, 3 for abc and 3 for ESC[m.
    EXPECT_EQ(AnsiColor::consoleRed("abc").size(), 11);
    EXPECT_EQ(AnsiColor::consoleYellow(""), ESC + "[33m" + ESC + "[m");
    EXPECT_EQ(AnsiColor::consoleGreen("x"), ESC + "[32mx" + ESC + "[m");
    EXPECT_EQ(AnsiColor::consoleWhite("x"), ESC + "[37mx" + ESC + "[m");
    EXPECT_EQ(AnsiColor::consoleMagenta("x"), ESC + "[35mx" + ESC + "[m");
    // The pieces are joined without a separator, inside one colour start and one reset.
    EXPECT_EQ(AnsiSpannableString(AnsiSpannedState::redState(), {"a", "b"}).toString(),
              ESC + "[31mab" + ESC + "[m");
    // No colour at all gives the full reset, while Default gives code 39, which resets the
    // foreground colour only.
    EXPECT_EQ(AnsiSpannedState(std::nullopt).toString(), ESC + "[m");
    EXPECT_EQ(AnsiSpannedState::resetState().toString(), ESC + "[m");
    EXPECT_EQ(AnsiSpannedState(AnsiSpanColor::Default).toString(), ESC + "[39m");
}

// Colours reach a terminal only; a file or a pipe gets the plain line.
TEST(ConsoleLine, ColoursOnlyOnATerminal)
{
    const QString line = AnsiColor::consoleRed("STEP_0") + " done " + AnsiColor::consoleGreen("ok");
    EXPECT_EQ(consoleBytes(line, true), line.toUtf8() + '\n');
    EXPECT_EQ(consoleBytes(line, false), QByteArray("STEP_0 done ok\n"));
    // An escape that is no colour, and a lone ESC, stay as they are.
    EXPECT_EQ(consoleBytes(ESC + "[2J" + ESC, false), (ESC + "[2J" + ESC + "\n").toUtf8());
    // A sequence with several parameters, such as 1;31, is stripped like a single one, and the
    // Korean text comes through as UTF-8.
    EXPECT_EQ(consoleBytes(QStringLiteral("한글 ") + ESC + "[1;31mx", false),
              QStringLiteral("한글 x\n").toUtf8());
}

TEST(LogGates, OffInEveryFreshEngine)
{
    // Everything is first moved off its default on this thread, so a value shared between threads
    // would show in the new one.
    setLogPrintEnabled(true);
    ruv_web3::setNeedPrint(true);
    ruv_web3::eth::setNeedPrint(true);
    ruv_keystore::setNeedPrint(true);
    btc::setNeedPrint(true);
    setNetwork(Network::TEST_NET);

    // Both start at the wrong answer, so the expectations cannot pass unless the thread really
    // wrote them.
    bool anyOn = true;
    Network other = Network::TEST_NET;
    std::thread engine([&] {
        anyOn = logPrintEnabled() || ruv_web3::needPrint() || ruv_web3::eth::needPrint() ||
                ruv_keystore::needPrint() || btc::needPrint();
        other = network();
    });
    engine.join();
    EXPECT_FALSE(anyOn);
    EXPECT_EQ(other, Network::MAIN_NET);

    setLogPrintEnabled(false);
    ruv_web3::setNeedPrint(false);
    ruv_web3::eth::setNeedPrint(false);
    ruv_keystore::setNeedPrint(false);
    btc::setNeedPrint(false);
    setNetwork(Network::MAIN_NET);
}

TEST(LogGates, GatesAreIndependent)
{
    ruv_web3::setNeedPrint(true);
    EXPECT_TRUE(ruv_web3::needPrint());
    EXPECT_FALSE(ruv_web3::eth::needPrint());
    EXPECT_FALSE(logPrintEnabled());
    ruv_web3::setNeedPrint(false);
}

TEST(NetworkSelection, FromPreference)
{
    struct Case {
        std::optional<QString> stored;
        Network expected;
    };
    // The match is exact: a missing prefix, another letter case or a trailing space falls back to
    // MAIN_NET, as does no stored value.
    const Case cases[] = {
        {std::nullopt, Network::MAIN_NET},
        {QStringLiteral("Network.TEST_NET"), Network::TEST_NET},
        {QStringLiteral("Network.DEV_NET"), Network::DEV_NET},
        {QStringLiteral("TEST_NET"), Network::MAIN_NET},
        {QStringLiteral("network.test_net"), Network::MAIN_NET},
        {QStringLiteral("Network.TEST_NET "), Network::MAIN_NET},
    };
    for (const Case& c : cases)
        EXPECT_EQ(networkFromPreference(c.stored), c.expected) << c.stored.value_or("<none>").toStdString();
    EXPECT_EQ(networkText(Network::MAIN_NET) + "_sdb.db", "Network.MAIN_NET_sdb.db");
}
