#include "flows/keystore/keystore_export_context.h"

#include <chrono>

#include <QProcess>

#include <QCoro/QCoroTimer>

void KeystoreFileContext::startProgram(const QString& program, const QStringList& arguments)
{
    QProcess::startDetached(program, arguments);
}

QCoro::Task<> KeystoreFileContext::delay(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
}
