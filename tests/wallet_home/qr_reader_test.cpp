/*
 * Checks the ways a QR code reaches the wallet: from picture files, through the QR button and from
 * camera frames. The file tests write pictures to a temporary directory and compare what
 * QrFileReader returns. The button tests run WalletListViewState on the fixture's stub services,
 * then look at the stored links and the overlay. The frame tests pass video frames through
 * QrScanFrames to a QrScanView and count its signals.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include "app/window_objects.h"
#include "common/event_wait.h"
#include "common/task_helpers.h"
#include "scanner/qr_scan_frames.h"
#include "screen/wallet/wallet_list_view_state.h"
#include "wallet_home/qr_images.h"
#include "wallet_home/wallet_home_fixture.h"
#include "widget/overlay/overlay_service.h"
#include "widget/qr/qr_file_reader.h"
#include "widget/qr/qr_scan_view.h"

namespace {

using namespace wallet_home;

// Starts with "ruvelant", which the fixture's findScheme stub requires before it accepts a text as
// a link.
const QString kLink =
    QStringLiteral("ruvelant://transaction?wid=000000000001&t=0x00000000000012ab0001&v=0x0de0b6b3a7640000");

// Gives each test its own directory, deleted with the fixture. One helper writes raw bytes, the
// other encodes an image.
class QrFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. The file is closed, and so flushed, when the function returns.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QString save(const QString& name, const QImage& image, const char* format)
    {
        const QString path = dir.filePath(name);
        // The format is passed explicitly and wins over the suffix, which lets a test store a JPEG
        // under a .png name.
        EXPECT_TRUE(image.save(path, format)) << name.toStdString();
        return path;
    }
};

TEST_F(QrFiles, EachPictureFormatYieldsTheCodesTextExactly)
{
    // Percent escapes must come back undecoded and the ü must survive as UTF-8, so any rewriting
    // of the text on the way would show.
    const QString text =
        QStringLiteral("ruvelant://extinterface?payload=type%3Dlogin%3Bid%3D%EC%A7%80%EA%B0%91 ü");
    const QImage code = qr_images::qrCode(text, 6);
    const QString paths[] = {
        save(QStringLiteral("code.png"), code, "PNG"),
        save(QStringLiteral("code.jpg"), code, "JPEG"),
        write(QStringLiteral("code.gif"), qr_images::gifOf({code})),
        // The format comes from the content, not the name.
        save(QStringLiteral("really-a-jpeg.png"), code, "JPEG"),
    };
    for (const QString& path : paths)
        EXPECT_EQ(runTask(QrFileReader::readFile(path)), std::optional<QString>(text)) << path.toStdString();
}

TEST_F(QrFiles, OnlyTheFirstFrameOfAnAnimationIsRead)
{
    // Both codes are padded to 300 pixels because gifOf writes every frame at the size of the
    // first.
    const QString path = write(QStringLiteral("animated.gif"),
                               qr_images::gifOf({qr_images::qrCode(QStringLiteral("first"), 6, 300),
                                                 qr_images::qrCode(QStringLiteral("second"), 6, 300)}));
    EXPECT_EQ(runTask(QrFileReader::readFile(path)), std::optional<QString>(QStringLiteral("first")));
}

TEST_F(QrFiles, WhatHoldsNoCodeYieldsNothing)
{
    QImage blank(400, 300, QImage::Format_RGB32);
    blank.fill(QColor(120, 160, 200));
    // A null error means that the wording is not fixed; the test then asks only for some non-empty
    // error.
    const struct {
        QString path;
        const char* error; // the worker's outcome
    } cases[] = {
        {save(QStringLiteral("photo.png"), blank, "PNG"), "NotFound"},
        {write(QStringLiteral("notes.png"), "just some text, not a picture\n"), "Failed to open file."},
        {write(QStringLiteral("broken.png"), QByteArray::fromHex("89504e470d0a1a0a0000000d49484452")),
         nullptr},
        {dir.filePath(QStringLiteral("deleted.png")), nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runTask(QrFileReader::readFile(c.path)), std::nullopt) << c.path.toStdString();
        // readFile tells only that there is no text. decodeFile on the same path also gives the
        // reason, so both are checked.
        const QrFileReader::Outcome outcome = QrFileReader::decodeFile(c.path);
        EXPECT_FALSE(outcome.text);
        EXPECT_FALSE(outcome.error.isEmpty());
        if (c.error)
            EXPECT_EQ(outcome.error, QString::fromUtf8(c.error)) << c.path.toStdString();
    }
}

TEST_F(QrFiles, TransparentPicturesReadAsOnWhite)
{
    QImage code = qr_images::qrCode(QStringLiteral("on glass"), 6).convertToFormat(QImage::Format_ARGB32);
    // White pixels become transparent black. A reader that merely dropped the alpha channel would
    // see an entirely black picture and find no code.
    for (int y = 0; y < code.height(); ++y)
        for (int x = 0; x < code.width(); ++x)
            if (code.pixelColor(x, y) == Qt::white)
                code.setPixelColor(x, y, QColor(0, 0, 0, 0));
    EXPECT_EQ(runTask(QrFileReader::readFile(save(QStringLiteral("glass.png"), code, "PNG"))),
              std::optional<QString>(QStringLiteral("on glass")));
}

// The QR button's road on this desktop: file drop dialog, reading, pending link.
class QrButtonTest : public WalletHomeFixture {
protected:
    QTemporaryDir pictures;
    QString picture(const QString& name, const QImage& image)
    {
        const QString path = pictures.filePath(name);
        // No format is given here, so Qt picks it from the file name's suffix.
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

TEST_F(QrButtonTest, AReadLinkBecomesThePendingDeepLink)
{
    WalletListViewState list(services());
    // The picker stub reads pickedFile when it is called, so the file can be chosen after the list
    // has been built.
    pickedFile = picture(QStringLiteral("pay.png"), qr_images::qrCode(kLink));
    runTask(list.readQrImage());
    EXPECT_EQ(calls->storedLinks, QStringList{kLink});
    // The loading overlay must be gone once the task ends, on success as well as in the failing
    // cases below.
    EXPECT_FALSE(window_objects::overlay().isLoadingShowing());
}

TEST_F(QrButtonTest, OtherOutcomesStoreNothing)
{
    QImage blank(200, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Closing the dialog or picking a refused extension stays silent. A picture without a code and
    // a code with a foreign link end in the same message. The picker stub does not filter by
    // extension, so the refusal of notes.txt comes from the code under test.
    const struct {
        std::optional<QString> file;
        const char* toast; // "" for none
    } cases[] = {
        {std::nullopt, ""},                                   // dialog closed
        {pictures.filePath(QStringLiteral("notes.txt")), ""}, // refused extension
        {picture(QStringLiteral("blank.png"), blank), "No wallet information was found in this picture."},
        {picture(QStringLiteral("web.png"), qr_images::qrCode(QStringLiteral("https://elsewhere.example/"))),
         "No wallet information was found in this picture."},
    };
    WalletListViewState list(services());
    for (const auto& c : cases) {
        // The overlay is shared by all cases; a toast left from the previous one would spoil the
        // visibility check.
        runTask(window_objects::overlay().dismiss());
        pickedFile = c.file;
        runTask(list.readQrImage());
        EXPECT_TRUE(calls->storedLinks.isEmpty());
        EXPECT_FALSE(window_objects::overlay().isLoadingShowing());
        // Tests the first character, which is the terminator when no toast is expected.
        if (*c.toast) {
            EXPECT_EQ(window_objects::overlay().kind(), OverlayService::Info);
            EXPECT_EQ(window_objects::overlay().text(), QString::fromUtf8(c.toast));
        } else {
            EXPECT_FALSE(window_objects::overlay().visible());
        }
    }
}

TEST_F(QrButtonTest, AFailingStoreEndsInAnErrorToast)
{
    // Makes the storePendingLink stub throw "disk full". The exception's text is expected to reach
    // the user as the toast.
    storeFails = true;
    WalletListViewState list(services());
    pickedFile = picture(QStringLiteral("pay.png"), qr_images::qrCode(kLink));
    runTask(list.readQrImage());
    EXPECT_FALSE(window_objects::overlay().isLoadingShowing());
    EXPECT_EQ(window_objects::overlay().kind(), OverlayService::Error);
    EXPECT_EQ(window_objects::overlay().text(), QStringLiteral("disk full"));
}

TEST_F(QrButtonTest, ACameraTextTakesThePendingLinkRoad)
{
    WalletListViewState list(services());
    runTask(list.deliverScannedText(kLink));
    EXPECT_EQ(calls->storedLinks, QStringList{kLink});
    // An empty scan brings up an error and leaves the stored links as they were, still one.
    runTask(list.deliverScannedText(QString()));
    EXPECT_EQ(calls->storedLinks.size(), 1);
    EXPECT_EQ(window_objects::overlay().kind(), OverlayService::Error);
}

TEST(QrScanText, TextsWithASchemeStayLinksOthersAreWrapped)
{
    // Text that already has a scheme passes through as a URL: the scheme is lowercased and a space
    // becomes %20. Other text becomes the payload of an extinterface link, where a space turns
    // into + and a real + into %2B. "1:not a scheme" is wrapped because a scheme must start with a
    // letter.
    const struct {
        const char* scanned;
        const char* result;
    } cases[] = {
        {"type=login;id=7", "ruvelant://extinterface?payload=type%3Dlogin%3Bid%3D7"},
        {"pay me now", "ruvelant://extinterface?payload=pay+me+now"},
        {"1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH",
         "ruvelant://extinterface?payload=1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH"},
        {"0x7e5f4552091a69125d5dfcb7b8c2659029395bdf",
         "ruvelant://extinterface?payload=0x7e5f4552091a69125d5dfcb7b8c2659029395bdf"},
        {"a-b.c_d~e+f/g", "ruvelant://extinterface?payload=a-b.c_d~e%2Bf%2Fg"},
        {"지갑", "ruvelant://extinterface?payload=%EC%A7%80%EA%B0%91"},
        {"", "ruvelant://extinterface?payload="},
        {"RUVELANT://transaction?wid=000000000001", "ruvelant://transaction?wid=000000000001"},
        {"https://wallet.ruvelant.io/share?wid=000000000001&t=abc&v=1",
         "https://wallet.ruvelant.io/share?wid=000000000001&t=abc&v=1"},
        {"bitcoin:1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH?amount=0.1",
         "bitcoin:1BgGZ9tcN4rm9KBzDn7KprQz87SZ26SAMH?amount=0.1"},
        {"https://x.example/a b", "https://x.example/a%20b"},
        {"1:not a scheme", "ruvelant://extinterface?payload=1%3Anot+a+scheme"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QrScanView::resultText(QString::fromUtf8(c.scanned)), QString::fromUtf8(c.result))
            << c.scanned;
}

TEST(QrScanText, CutOutSideFollowsTheScreen)
{
    // The shorter side decides: 400 gives 300 and 390 gives 240. In the last case the height of
    // 399 counts, although the width is 800.
    EXPECT_EQ(QrScanView::cutOutSide(390, 800), 240);
    EXPECT_EQ(QrScanView::cutOutSide(400, 800), 300);
    EXPECT_EQ(QrScanView::cutOutSide(800, 399), 240);
}

// Camera frames made from pictures: the pipeline from frame to result.
QVideoFrame frameOf(const QImage& picture)
{
    // On a little-endian machine ARGB32 lies in memory as blue, green, red, alpha, which is the
    // byte order of the frame's BGRA8888, so rows can be copied unchanged.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(image.size(), QVideoFrameFormat::Format_BGRA8888));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // Copied row by row because the frame's lines may be padded and longer than width * 4 bytes.
    for (int y = 0; y < image.height(); ++y)
        memcpy(frame.bits(0) + y * frame.bytesPerLine(0), image.constScanLine(y), size_t(image.width()) * 4);
    // The mapping for writing has to end before others can map the frame to read it.
    frame.unmap();
    return frame;
}

TEST(QrScanFrames, TheFirstQrCodeClosesTheScannerOnce)
{
    // The camera's frames reach the scanner through the sink, as from the view.
    QrScanView scanner;
    QVideoSink sink;
    QrScanFrames frames;
    frames.setScanner(&scanner);
    frames.setVideoSink(&sink);
    QSignalSpy finished(&scanner, &QrScanView::finished);
    QSignalSpy read(&scanner, &QrScanView::barcodeRead);
    // A frame that arrives during a search is dropped, so the test waits for the scanner to be
    // idle before it sends the next one.
    const auto waitUntilIdle = [](const QrScanView& view) { return waitUntil([&] { return !view.busy(); }); };
    QImage empty(320, 240, QImage::Format_RGB32);
    empty.fill(Qt::darkGray);

    // A frame without a code, then a product barcode: scanning goes on.
    sink.setVideoFrame(frameOf(empty));
    ASSERT_TRUE(waitUntilIdle(scanner));
    sink.setVideoFrame(frameOf(qr_images::productBarcode()));
    ASSERT_TRUE(waitUntilIdle(scanner));
    EXPECT_EQ(finished.size(), 0);
    EXPECT_FALSE(scanner.paused());
    // A product barcode is reported through barcodeRead but does not finish the scan; only a QR
    // code does that.
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read.first().at(0).toString(), QStringLiteral("EAN-13"));

    sink.setVideoFrame(frameOf(qr_images::qrCode(QStringLiteral("type=login;id=7"), 5, 480)));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.first().at(0).toString(),
              QStringLiteral("ruvelant://extinterface?payload=type%3Dlogin%3Bid%3D7"));
    EXPECT_TRUE(scanner.closed());

    // Later frames, codes and a cancel are dropped.
    sink.setVideoFrame(frameOf(qr_images::qrCode(QStringLiteral("again"), 5, 480)));
    // A closed scanner does not even start a search. The next call hands it a finished result
    // directly, to show that this way is shut too.
    EXPECT_FALSE(scanner.busy());
    scanner.handleScan({QStringLiteral("QRCode"), QStringLiteral("again")});
    scanner.cancel();
    EXPECT_EQ(finished.size(), 1);
    // The two reads are the product barcode and the first QR code; "again" added none.
    EXPECT_EQ(read.size(), 2);
}

TEST(QrScanFrames, AFrameArrivingWhileOneIsSearchedIsDropped)
{
    QrScanView scanner;
    QrScanFrames frames;
    frames.setScanner(&scanner);
    QSignalSpy finished(&scanner, &QrScanView::finished);
    QSignalSpy read(&scanner, &QrScanView::barcodeRead);
    QImage empty(320, 240, QImage::Format_RGB32);
    empty.fill(Qt::darkGray);

    frames.handleFrame(frameOf(empty));
    // The scanner must be busy as soon as handleFrame returns, otherwise the second frame would
    // not meet a running search.
    ASSERT_TRUE(scanner.busy());
    // This frame holds a readable code, so searching it would raise both signals. Their absence
    // proves that it was dropped.
    frames.handleFrame(frameOf(qr_images::qrCode(QStringLiteral("dropped"), 5, 480)));
    ASSERT_TRUE(waitUntil([&] { return !scanner.busy(); }));
    EXPECT_EQ(read.size(), 0);
    EXPECT_EQ(finished.size(), 0);
}

TEST(QrScanFrames, CancelClosesWithoutAResult)
{
    QrScanView scanner;
    QSignalSpy finished(&scanner, &QrScanView::finished);
    scanner.cancel();
    scanner.cancel();
    ASSERT_EQ(finished.size(), 1);
    // A null string marks a cancel. It differs from an empty scan, which yields a link with an
    // empty payload. The second cancel sends nothing.
    EXPECT_TRUE(finished.first().at(0).isNull());
}

} // namespace
