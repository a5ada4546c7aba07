/*
 * Routes frames from a video sink to a scanner, whichever of the two is set first: both setters
 * end in connectSink(), which connects when both exist and the scanner is open.
 */
#include "scanner/qr_scan_frames.h"

#include <QVideoFrame>
#include <QVideoSink>

QrScanFrames::QrScanFrames(QObject* parent) : QObject(parent) {}

QrScanFrames::~QrScanFrames() = default;

void QrScanFrames::setScanner(QObject* scanner)
{
    if (scanner == m_scanner)
        return;
    m_scanner = scanner;
    m_taker = qobject_cast<QrFrameTaker*>(scanner);
    connectSink();
    emit scannerChanged();
}

void QrScanFrames::setVideoSink(QVideoSink* sink)
{
    if (sink == m_sink)
        return;
    if (m_sink)
        disconnect(m_sink, nullptr, this, nullptr);
    m_sink = sink;
    connectSink();
    emit videoSinkChanged();
}

// m_taker is a plain pointer into the scanner object, so the QPointer is asked first; it turns
// null when that object is destroyed.
QrFrameTaker* QrScanFrames::taker() const
{
    return m_scanner ? m_taker : nullptr;
}

void QrScanFrames::connectSink()
{
    if (!m_sink)
        return;
    // Dropping the old connection first keeps a frame from arriving twice after a scanner change.
    disconnect(m_sink, nullptr, this, nullptr);
    if (taker() && !taker()->closed())
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &QrScanFrames::handleFrame);
}

void QrScanFrames::handleFrame(const QVideoFrame& frame)
{
    QrFrameTaker* scanner = taker();
    if (!scanner || scanner->closed()) {
        if (m_sink)
            disconnect(m_sink, nullptr, this, nullptr);
        return;
    }
    if (!scanner->takesFrame() || !frame.isValid())
        return;
    scanner->handleImage(frame.toImage());
}
