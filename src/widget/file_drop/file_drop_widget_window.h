#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

#include "flows/file_pick_context.h"

class OverlayService;

// The modal dialog through which a desktop user hands the application one file:
// dropped on it, or chosen in the system file picker, which opens as soon as the
// dialog has opened. Only a file whose name ends with one of `extensions`
// (EndWithChecker) is accepted; the dialog then closes with its path. A refused
// pick shows "can_not_use" and the path for 1 s and closes the dialog without a
// result; a refused drop shows the same and leaves the dialog open.
//
// This object holds the dialog's logic; FileDropWidgetWindow.qml (module Pexlo,
// "FileDropWindowModel" as its model) shows it: the icon, `dropFileMessage`, the
// browse and close buttons and the drop area.
class FileDropWidgetWindow : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(FileDropWindowModel)
    QML_UNCREATABLE("made by FileDropWidgetWindow::show")
    Q_PROPERTY(QString dropFileMessage READ dropFileMessage CONSTANT)
    Q_PROPERTY(QStringList extensions READ extensions CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool closed READ isClosed NOTIFY finished)

public:
    static inline const QUrl kDialogQml{QStringLiteral("qrc:/qml/widget/file_drop/FileDropWidgetWindow.qml")};

    // Empty texts take the translations of "file_drop_dialog_message" and
    // "file_picker_title". `context` must outlive the dialog.
    FileDropWidgetWindow(FilePickContext& context, QString dropFileMessage, QStringList extensions,
                         QString title = {}, QObject* parent = nullptr);

    // Opens the dialog on the window's overlays and yields the accepted path, or
    // nothing when it closed without one.
    static QCoro::Task<std::optional<QString>> show(OverlayService& overlay, FilePickContext& context,
                                                    QString dropFileMessage, QStringList extensions,
                                                    QString title = {});

    QString dropFileMessage() const { return m_dropFileMessage; }
    QStringList extensions() const { return m_extensions; }
    QString title() const { return m_title; }
    bool isClosed() const { return m_closed; }
    // The accepted path once the dialog has closed with one.
    std::optional<QString> result() const { return m_result; }

    // Opening: schedules the picker with no delay, as if browse had been pressed.
    Q_INVOKABLE void initPlatformState();
    // The browse button.
    Q_INVOKABLE void browse();
    // A file dropped on the dialog, as a local path or a file URL; other URLs
    // and empty values are ignored.
    Q_INVOKABLE void dropFile(const QVariant& pathOrUrl);
    // The close button, or the dialog dismissed: closes without a result. Answers
    // that arrive later are ignored.
    Q_INVOKABLE void close();

    // Picking: pause the app lock, open the picker, resume the app lock (also
    // when the picker was cancelled or failed), then accept or refuse the file.
    // A cancelled or failing picker leaves the dialog open.
    QCoro::Task<> _manuallyFilePick();

signals:
    // The dialog closes: with the path (a text) or without a result (null).
    void finished(const QVariant& result);

private:
    void finish(std::optional<QString> path);
    void showRefusal(const QString& path);

    FilePickContext& m_context;
    QString m_dropFileMessage;
    QStringList m_extensions;
    QString m_title;
    bool m_closed = false;
    bool m_picking = false;
    std::optional<QString> m_result;
};
