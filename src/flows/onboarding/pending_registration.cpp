/*
 * Keeps one pending registration as a JSON file, from the first save until it is cleared or
 * renamed away. Saving goes through a verified write that replaces the old record; loading checks
 * the shape before it hands the keystore part to its parser. Stages travel as texts through one
 * table used in both directions. Two kinds of failure stay apart: a file that cannot be opened,
 * and one whose content is no record.
 */
#include "flows/onboarding/pending_registration.h"

#include <stdexcept>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "database/database.h"
#include "ruv_web3/core/ordered_json.h"
#include "utils/verified_file.h"

namespace {
const QString kRuvId = QStringLiteral("ruvId");
const QString kKeystore = QStringLiteral("keystore");
const QString kStage = QStringLiteral("stage");

using Stage = PendingRegistration::Stage;
// These texts are the file format: changing one makes the files that hold it unreadable to load().
const std::pair<Stage, QString> kStages[] = {
    {Stage::Registering, QStringLiteral("registering")},
    {Stage::Registered, QStringLiteral("registered")},
    {Stage::Stored, QStringLiteral("stored")},
};

QString stageText(Stage stage)
{
    for (const auto& [value, text] : kStages)
        if (value == stage)
            return text;
    // A stage absent from the table is written as an empty text, which stageOf() does not match,
    // so a new stage needs its row.
    return {};
}

std::optional<Stage> stageOf(const QJsonValue& value)
{
    // Only an absent key gets this default. A stage that is no string reads as an empty text and
    // matches no row.
    if (value.isUndefined())
        return Stage::Registered;
    for (const auto& [stage, text] : kStages)
        if (value.toString() == text)
            return stage;
    return std::nullopt;
}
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
    const QJsonObject object = document.object();
    const std::optional<Stage> stage = stageOf(object.value(kStage));
    // A failed parse leaves an empty object, whose missing stage passes as Registered, so the
    // parse error has to be tested as well.
    if (error.error != QJsonParseError::NoError || !document.isObject() || !object.value(kRuvId).isString() ||
        !object.value(kKeystore).isObject() || !stage)
        throw UnreadablePendingRegistration("The pending registration is not readable.");
    // Keystore failures are rethrown as the unreadable kind, so a caller handles bad JSON and a
    // bad keystore alike.
    try {
        return PendingRegistration{*stage, object.value(kRuvId).toString(),
                                   ruv_keystore::Keystore::fromJson(object.value(kKeystore).toObject())};
    } catch (const std::exception& e) {
        throw UnreadablePendingRegistration(std::string("The pending registration is not readable: ") +
                                            e.what());
    }
}

void FilePendingRegistrationStore::save(const PendingRegistration& pending)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    const ruv_web3::OrderedJson json = ruv_web3::OrderedJson::object({
        {kRuvId, pending.ruvId},
        {kKeystore, pending.keystore.toJson()},
        {kStage, stageText(pending.stage)},
    });
    verified_file::writeVerified(m_path, json.toJson(), verified_file::Existing::Replace, m_calls);
}

void FilePendingRegistrationStore::clear()
{
    QFile::remove(m_path);
}

QString FilePendingRegistrationStore::moveAside()
{
    return moveFileAside(m_path);
}

QString FilePendingRegistrationStore::setAsideRefused()
{
    // "<file>.refused-<UTC time>", with "-2", "-3" … when that name is taken.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString base = m_path + QStringLiteral(".refused-") + stamp;
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + QLatin1Char('-') + QString::number(n);
    // QFile::rename does not overwrite: a target that appears after the name search makes it fail,
    // and the record stays in place.
    if (!QFile::rename(m_path, target))
        throw std::runtime_error(("The refused key could not be moved aside from " + m_path).toStdString());
    return target;
}
