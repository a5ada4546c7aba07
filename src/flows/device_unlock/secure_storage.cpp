/*
 * Turns the outcomes of the on-demand library into the optional texts and exceptions that
 * SecureStorage promises. Reading, writing and removing each hand one operation to run(), which
 * obtains the library and awaits it, and pass a failed outcome to fail(), which throws.
 */
#include "flows/device_unlock/secure_storage.h"

#include <stdexcept>

#include "flows/device_unlock/secure_storage_library.h"
#include "utils/loaded_library.h"

namespace {
using Operation = SecureStoragePlugin::Operation;

// Runs one operation in the secure-storage library, which is loaded on first use.
QCoro::Task<SecureStoragePlugin::Outcome> run(Operation operation, QString service, QString key,
                                              QString value)
{
    const SecureStoragePlugin* library =
        LoadedLibrary::instance<SecureStoragePlugin>("libPexloSecureStorage.so", "secure storage");
    if (!library) {
        // The library wipes a value it has stored; without a library the text is overwritten here.
        // The failure is returned, not thrown, so that the caller can add the entry's name.
        value.fill(QChar(0));
        co_return SecureStoragePlugin::Outcome{false, std::nullopt,
                                               QStringLiteral("its library could not be loaded")};
    }
    co_return co_await library->run(operation, std::move(service), std::move(key), std::move(value));
}

[[noreturn]] void fail(const char* what, const QString& key, const QString& reason)
{
    // The three-argument arg() fills all places in one pass, so a "%1" inside the key or the
    // reason stays as it is.
    throw std::runtime_error(QStringLiteral("secure storage %1 \"%2\" failed: %3")
                                 .arg(QString::fromLatin1(what), key, reason)
                                 .toStdString());
}
} // namespace

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    SecureStoragePlugin::Outcome outcome = co_await run(Operation::Read, m_service, key, {});
    if (!outcome.ok)
        fail("read", key, outcome.error);
    // A missing entry is a success without text, so it comes back as nullopt.
    co_return std::move(outcome.text);
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    const SecureStoragePlugin::Outcome outcome =
        co_await run(Operation::Write, m_service, key, std::move(value));
    if (!outcome.ok)
        fail("write", key, outcome.error);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    const SecureStoragePlugin::Outcome outcome = co_await run(Operation::Remove, m_service, key, {});
    if (!outcome.ok)
        fail("delete", key, outcome.error);
}
