// The secure storage's library (libPexloSecureStorage.so): QtKeychain behind the
// interface of flows/device_unlock/secure_storage_library.h, found through
// QPluginLoader.
#include <QObject>

#include <memory>

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include "flows/device_unlock/secure_storage_library.h"

namespace {

// Holds no state of its own: each run() creates one keychain job, waits for it and turns its
// result into an Outcome.
class SecureStorageLibrary : public QObject, public SecureStoragePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SecureStoragePlugin_iid)
    Q_INTERFACES(SecureStoragePlugin)

public:
    // The strings are taken by value so that they live in the coroutine's frame while it is
    // suspended.
    QCoro::Task<Outcome> run(Operation operation, QString service, QString key, QString value) const override
    {
        std::unique_ptr<QKeychain::Job> job;
        // Typed views of the object that job owns, needed because the base Job has no text
        // methods. Each stays null for the other operations.
        QKeychain::ReadPasswordJob* reading = nullptr;
        QKeychain::WritePasswordJob* writing = nullptr;
        switch (operation) {
        case Operation::Read:
            job.reset(reading = new QKeychain::ReadPasswordJob(service));
            break;
        case Operation::Write:
            job.reset(writing = new QKeychain::WritePasswordJob(service));
            writing->setTextData(value);
            value.fill(QChar(0));
            break;
        case Operation::Remove:
            job.reset(new QKeychain::DeletePasswordJob(service));
            break;
        }
        job->setKey(key);
        // The job is deleted here afterwards whatever happens.
        job->setAutoDelete(false);
        // Without a secure backend the job fails instead of falling back to plain text.
        job->setInsecureFallback(false);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (writing)
            writing->setTextData(QString());
        // A missing entry is no failure for Read or Remove: both yield success with no value. For
        // Write the same error falls through and is reported with its text.
        const QKeychain::Error error = job->error();
        if (error == QKeychain::EntryNotFound && operation != Operation::Write)
            co_return Outcome{true, std::nullopt, {}};
        if (error != QKeychain::NoError)
            co_return Outcome{false, std::nullopt, job->errorString()};
        co_return Outcome{true, reading ? std::optional<QString>(reading->textData()) : std::nullopt, {}};
    }
};

} // namespace

#include "secure_storage_plugin.moc"
