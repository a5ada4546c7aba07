/*
 * Registers QrScanView with QML as QrScanModel when the application object is constructed.
 */
#include <QCoreApplication>
#include <QQmlEngine>

#include "widget/qr/qr_scan_view.h"

namespace {
void registerTypes()
{
    qmlRegisterType<QrScanView>("Pexlo", 1, 0, "QrScanModel");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerTypes)
