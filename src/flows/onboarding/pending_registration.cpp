#include "flows/onboarding/pending_registration.h"

#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include "ruv_web3/core/ordered_json.h"

namespace {
const QString kRuvId = QStringLiteral("ruvId");
const QString kKeystore = QStringLiteral("keystore");
} // namespace

std::optional<PendingRegistration> FilePendingRegistrationStore::load() const
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            ("Cannot read the pending registration: " + file.errorString()).toStdString());
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw std::runtime_error("The pending registration is not readable.");
    const QJsonObject object = document.object();
    if (!object.value(kRuvId).isString() || !object.value(kKeystore).isObject())
        throw std::runtime_error("The pending registration is not readable.");
    return PendingRegistration{object.value(kRuvId).toString(),
                               ruv_keystore::Keystore::fromJson(object.value(kKeystore).toObject())};
}

void FilePendingRegistrationStore::save(const PendingRegistration& pending)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const ruv_web3::OrderedJson json = ruv_web3::OrderedJson::object({
        {kRuvId, pending.ruvId},
        {kKeystore, pending.keystore.toJson()},
    });
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            ("Cannot write the pending registration: " + file.errorString()).toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(json.toJson());
    if (!file.commit())
        throw std::runtime_error(
            ("Cannot write the pending registration: " + file.errorString()).toStdString());
}

void FilePendingRegistrationStore::clear()
{
    QFile::remove(m_path);
}
