#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "flows/keystore/keystore_export_context.h"

class OverlayService;

// The password sheet on the window's overlays: each request opens
// PasswordBottomWidget.qml as a bottom sheet and yields what it closes with.
class OverlayPasswordPrompt : public PasswordPrompt {
public:
    static inline const QString kSheet = QStringLiteral("qrc:/qml/widget/password/PasswordBottomWidget.qml");

    // `overlay`: the window's overlays, which outlive the prompt.
    explicit OverlayPasswordPrompt(OverlayService& overlay) : m_overlay(overlay) {}

    QCoro::Task<std::optional<QString>> askPassword(PasswordSheetRequest request) override;

private:
    OverlayService& m_overlay;
};

// The request's password check, for the sheet (its "checker"): check(text) runs
// it and answers with `checked`; a wrong password comes with the text to show
// under the field.
class PasswordSheetChecker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed to the password sheet by its request")
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
public:
    PasswordSheetChecker(std::function<QCoro::Task<bool>(QString)> check, QString wrongText,
                         QObject* parent = nullptr);

    bool checking() const { return m_checking; }
    // Starts a check of `password`; ignored while one runs.
    Q_INVOKABLE void check(const QString& password);

signals:
    void checkingChanged();
    // `right`: the sheet may close with the password; otherwise `wrongText` says why.
    void checked(bool right, const QString& wrongText);

private:
    friend QCoro::Task<> runCheck(QPointer<PasswordSheetChecker> self, QString password);
    std::function<QCoro::Task<bool>(QString)> m_check;
    QString m_wrongText;
    bool m_checking = false;
};
