/*
 * Checks which texts from outside are taken as wallet links, and how much of them reaches the log.
 * findScheme looks at the command-line arguments and returns the accepted link unchanged, or
 * nothing. SingleInstanceGuard::linksFromIpcText does the same for the lines of an IPC text,
 * dropping an id prefix and the lines that carry the caller's own id. The last test captures
 * standard output while large or private payloads pass through the link and RLP code.
 */
#include <gtest/gtest.h>

#include "app/app_settings.h"
#include "app/entry_points.h"
#include "app/single_instance_guard.h"
#include "ruv_web3/rlp/rlp.h"
#include "ruv_web3/utils/log_print.h"
#include "utils/log_print.h"

namespace {

struct SchemeCase {
    QStringList args;
    bool accepted;
};

TEST(FindScheme, AcceptsOnlyTheWalletsLinks)
{
    const QString wallet = AppSettings::walletHost();
    const QString deepLink = AppSettings::deepLinkHost();
    // Replaces the first dot of the host with a letter. A pattern in which the dot stood for any
    // character would accept this name, an exact comparison does not. The configured host must
    // contain a dot for the index to be valid.
    QString dotAsAnyChar = wallet;
    dotAsAnyChar[dotAsAnyChar.indexOf('.')] = 'x';

    // After the host name a link may end or go on with a path or a port such as ":8443". With
    // "@evil.example" behind it, the wallet's name becomes the user part of the URL and the real
    // host is another one, so that link is refused.
    const SchemeCase cases[] = {
        {{}, false},
        {{""}, false},
        {{"", "ruvelant://transaction"}, false},
        {{"type=cc;{\"a\":1}"}, true},
        {{"ruvelant://transaction?to=0x12&v=1"}, true},
        {{"ruvelant://extinterface?type=ma;{\"s\":\"x y\"}"}, true},
        {{"Ruvelant://transaction"}, false},
        {{"ruvelantx://transaction"}, false},
        {{"ruvelant-evil://transaction"}, false},
        {{"https://" + wallet + "/share?wid=1&t=2&v=3"}, true},
        {{"http://" + wallet + "/share"}, true},
        {{"https://" + wallet}, true},
        {{"https://" + wallet + ":8443/share"}, true},
        {{"https://" + deepLink + "/?scheme=ruvelant%3A%2F%2Ftransaction"}, true},
        // Look-alikes of the configured hosts.
        {{"https://" + wallet + ".evil.example/share"}, false},
        {{"https://" + deepLink + ".evil.example/"}, false},
        {{"https://" + wallet + "@evil.example/share"}, false},
        {{"https://evil.example/" + wallet}, false},
        {{"https://" + dotAsAnyChar + "/share"}, false},
        {{"https://x" + wallet + "/"}, false},
        {{"HTTPS://" + wallet + "/"}, false},
        {{"ftp://" + wallet + "/"}, false},
        {{"hello", "ruvelant://transaction"}, false},
    };
    for (const auto& c : cases) {
        const auto found = pexlo::findScheme(c.args);
        EXPECT_EQ(found.has_value(), c.accepted) << c.args.join(" | ").toStdString();
        // Both conditions are needed: an empty optional must not be dereferenced, and a wrongly
        // accepted link has already been reported above.
        if (found && c.accepted)
            EXPECT_EQ(*found, c.args.first()); // unchanged
    }
}

TEST(IpcFile, EveryLineCarriesALink)
{
    // The cases below use 1700000000000 as the reading instance's id. Links come out in line
    // order, "\r\n" ends a line as "\n" does, and a refused line does not stop the ones after it.
    // In "1700000000001:1700000000002:type=cc" one prefix is removed, and the
    // "1700000000002:type=cc" that remains is not a link.
    const QString link = "ruvelant://transaction?a=1";
    const struct {
        QString text;
        QStringList expected;
    } cases[] = {
        {"", {}},
        {"\n", {}},
        {"1700000000001:" + link, {link}},
        {"1700000000001:" + link + "\n", {link}},
        {"1:ruvelant://old\r\n1700000000001:" + link, {"ruvelant://old", link}},
        {link, {link}},                              // no id prefix: taken as it stands
        {"1700000000000:" + link, {}},               // this instance's own line
        {"1700000000001:1700000000002:type=cc", {}}, // only one prefix goes
        {"1700000000001:https://evil.example/\n2:" + link, {link}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SingleInstanceGuard::linksFromIpcText(c.text, "1700000000000"), c.expected)
            << c.text.toStdString();
}

// Outside payloads reach the log as an excerpt or a digest, never whole: a link
// of a few hundred KiB, a decoded (decrypted) order.
TEST(LogLines, OutsidePayloadsAreNotLoggedWhole)
{
    const QByteArray order = "order of a service: pay 0xbad 1000 RUV, secret note";
    const struct {
        const char* name;
        std::function<void()> work;
        // Text that must not appear in the output. For the long link it is a run of 1000
        // characters out of 300000, so a shorter excerpt still passes; for the order it is the
        // full payload in hex.
        QByteArray absent;
    } cases[] = {
        {"a long link",
         [] { pexlo::findScheme({"ruvelant://transaction?memo=" + QString(300000, 'x') + "END"}); },
         QByteArray(1000, 'x')},
        {"a decoded order",
         [&order] {
             ruv_web3::decodeRlp(ruv_web3::encodeRlp(ruv_web3::RLPList{order, order}));
         },
         order.toHex()},
    };
    for (const auto& c : cases) {
        // Both gates must be open before the work runs, and they are closed again before the
        // checks so that later tests stay quiet.
        setLogPrintEnabled(true);
        ruv_web3::setNeedPrint(true);
        testing::internal::CaptureStdout();
        c.work();
        const std::string out = testing::internal::GetCapturedStdout();
        setLogPrintEnabled(false);
        ruv_web3::setNeedPrint(false);
        // Without this check the two searches below would pass just as well if nothing had been
        // logged at all.
        EXPECT_FALSE(out.empty()) << c.name;
        EXPECT_EQ(out.find(c.absent.toStdString()), std::string::npos) << c.name;
        // "END" closes the long link, so finding it would mean that the log had reached the tail
        // of the payload.
        EXPECT_EQ(out.find("END"), std::string::npos) << c.name;
    }
}

} // namespace
