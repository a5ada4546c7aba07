/*
 * Searches camera frames for barcodes one at a time and ends with a single result. handleImage
 * sends a frame to a worker, and a watcher brings the outcome back to this object's thread, where
 * handleScan either resumes scanning or closes. The busy, paused and closed flags must all be
 * false for a frame to be taken.
 */
#include "widget/qr/qr_scan_view.h"

#include <QFutureWatcher>
#include <QRegularExpression>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "utils/log_print.h"
#include "widget/qr/qr_decoder.h"
#include "widget/qr/qr_file_reader.h"

QString QrScanView::deepLinkForm(const QString& text)
{
    // Spaces are spared from escaping and then become plus signs; a real plus is %2B by then, so
    // the two stay distinct: "a b+c" gives "a+b%2Bc".
    QByteArray payload = text.toUtf8().toPercentEncoding(QByteArrayLiteral(" "));
    payload.replace(' ', '+');
    return QStringLiteral("ruvelant://extinterface?payload=") + QString::fromLatin1(payload);
}

QString QrScanView::resultText(const QString& scanned)
{
    // A scheme starts with a letter and ends at the first colon: "bitcoin:abc" matches, while
    // "0xabc" does not and gets wrapped.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
    if (!scheme.match(scanned).hasMatch())
        return deepLinkForm(scanned);
    const QUrl url(scanned, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return deepLinkForm(scanned);
    return url.toString(QUrl::FullyEncoded);
}

int QrScanView::cutOutSide(qreal width, qreal height)
{
    // Both sides must reach 400: 400 by 800 gives 300, 399 by 800 gives 240.
    return width >= 400 && height >= 400 ? 300 : 240;
}

std::optional<QrScanView::Scan> QrScanView::decodeAny(const QImage& image)
{
    const QImage plane = QrFileReader::luminancePlane(image);
    const QrDecoderPlugin::Result result =
        QrDecoder::decode(plane.constBits(), plane.width(), plane.height(),
                          static_cast<int>(plane.bytesPerLine()), QrDecoderPlugin::Search::AnyInFrame);
    if (!result.found)
        return std::nullopt;
    return Scan{result.format, result.text};
}

QrScanView::QrScanView(QObject* parent) : QObject(parent) {}

QrScanView::~QrScanView() = default;

void QrScanView::handleImage(const QImage& image)
{
    if (!takesFrame() || image.isNull())
        return;
    m_busy = true;
    auto future = QtConcurrent::run([image] { return decodeAny(image); });
    // The watcher is a child of this object, so a scanner destroyed during a search gets no
    // callback. The signal is connected before setFuture so that a search that ends quickly is not
    // missed.
    auto* watcher = new QFutureWatcher<std::optional<Scan>>(this);
    connect(watcher, &QFutureWatcher<std::optional<Scan>>::finished, this, [this, watcher] {
        const std::optional<Scan> scan = watcher->result();
        watcher->deleteLater();
        m_busy = false;
        if (scan)
            handleScan(*scan);
    });
    watcher->setFuture(future);
}

void QrScanView::handleScan(const Scan& scan)
{
    // A search begun before a cancel can end after it; its result is dropped here.
    if (m_closed)
        return;
    setPaused(true);
    emit barcodeRead(scan.format, scan.text);
    logPrint(QStringLiteral("qr scan result [") + scan.format + QStringLiteral("] : ") + scan.text);
    if (scan.format != QLatin1String("QRCode")) {
        setPaused(false);
        return;
    }
    close(resultText(scan.text));
}

void QrScanView::cancel()
{
    close(QVariant());
}

void QrScanView::close(const QVariant& result)
{
    if (m_closed)
        return;
    // Set before the signal, so a slot that calls cancel() from finished cannot close a second
    // time.
    m_closed = true;
    emit finished(result);
}

void QrScanView::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    emit pausedChanged();
}
