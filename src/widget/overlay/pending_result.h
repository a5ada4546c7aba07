#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

// One awaited answer: a sheet's, a dialog's, a route's or a toast's end. The
// waiting side awaits it with awaitResult(); the answering side calls finish()
// once, after which the object deletes itself.
//
// The waiting side is resumed through a queued call whose context is this object:
// were the object deleted before that call runs (a window that renders flushes
// deferred deletions at once), the wait would never end. So the deletion is itself
// queued behind the resumption.
class PendingResult : public QObject {
    Q_OBJECT
public:
    explicit PendingResult(QObject* parent = nullptr) : QObject(parent) {}

    void finish(const QVariant& result)
    {
        if (m_done)
            return;
        m_done = true;
        m_result = result;
        emit finished(result);
        QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
    }
    bool isDone() const { return m_done; }
    const QVariant& result() const { return m_result; }

signals:
    void finished(const QVariant& result);

private:
    bool m_done = false;
    QVariant m_result;
};

// The answer, also when it came before the wait began.
inline QCoro::Task<QVariant> awaitResult(QPointer<PendingResult> pending)
{
    if (!pending)
        co_return QVariant();
    if (pending->isDone())
        co_return pending->result();
    co_return co_await qCoro(pending.data(), &PendingResult::finished);
}
