#include "scanner/qr_scan_frames.h"

#include <QVideoFrame>
#include <QVideoSink>

QrScanFrames::QrScanFrames(QObject* parent) : QObject(parent) {}

QrScanFrames::~QrScanFrames() = default;

void QrScanFrames::setScanner(QrScanView* scanner)
{
    if (scanner == m_scanner)
        return;
    if (m_scanner)
        disconnect(m_scanner, nullptr, this, nullptr);
    m_scanner = scanner;
    if (m_scanner)
        connect(m_scanner, &QrScanView::finished, this, &QrScanFrames::connectSink);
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

void QrScanFrames::connectSink()
{
    if (!m_sink)
        return;
    disconnect(m_sink, nullptr, this, nullptr);
    if (m_scanner && !m_scanner->closed())
        connect(m_sink, &QVideoSink::videoFrameChanged, this, &QrScanFrames::handleFrame);
}

void QrScanFrames::handleFrame(const QVideoFrame& frame)
{
    if (!m_scanner || m_scanner->busy() || m_scanner->paused() || m_scanner->closed() || !frame.isValid())
        return;
    m_scanner->handleImage(frame.toImage());
}
