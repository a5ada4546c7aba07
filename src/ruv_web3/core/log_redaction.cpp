#include "ruv_web3/core/log_redaction.h"

#include <algorithm>
#include <mutex>

#include <QStringList>

namespace ruv_web3::log_redaction {
namespace {
// Shared by every engine: a key loaded by one must stay hidden in all of them.
std::mutex g_mutex;
QStringList g_secrets;
} // namespace

void addSecret(const QString& secret)
{
    if (secret.isEmpty())
        return;
    std::lock_guard lock(g_mutex);
    if (g_secrets.contains(secret))
        return;
    g_secrets.append(secret);
    // Longest first, so a key that contains another is hidden whole.
    std::sort(g_secrets.begin(), g_secrets.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
}

QString redact(QString text)
{
    std::lock_guard lock(g_mutex);
    for (const QString& secret : g_secrets)
        text.replace(secret, QStringLiteral("<redacted>"));
    return text;
}

} // namespace ruv_web3::log_redaction
