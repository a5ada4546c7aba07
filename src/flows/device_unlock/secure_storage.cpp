#include "flows/device_unlock/secure_storage.h"

#include <memory>
#include <stdexcept>

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

namespace {
// Runs a job to its end; the job is deleted afterwards whatever happens.
template <class JobT> QCoro::Task<QKeychain::Error> runJob(JobT& job)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    co_return job.error();
}

[[noreturn]] void fail(const char* what, const QString& key, const QString& reason)
{
    throw std::runtime_error(QStringLiteral("secure storage %1 \"%2\" failed: %3")
                                 .arg(QString::fromLatin1(what), key, reason)
                                 .toStdString());
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    auto job = std::make_unique<QKeychain::ReadPasswordJob>(m_service);
    job->setKey(key);
    const QKeychain::Error error = co_await runJob(*job);
    if (error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (error != QKeychain::NoError)
        fail("read", key, job->errorString());
    co_return job->textData();
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    auto job = std::make_unique<QKeychain::WritePasswordJob>(m_service);
    job->setKey(key);
    job->setTextData(value);
    value.fill(QChar(0));
    const QKeychain::Error error = co_await runJob(*job);
    job->setTextData(QString());
    if (error != QKeychain::NoError)
        fail("write", key, job->errorString());
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    auto job = std::make_unique<QKeychain::DeletePasswordJob>(m_service);
    job->setKey(key);
    const QKeychain::Error error = co_await runJob(*job);
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        fail("delete", key, job->errorString());
}
