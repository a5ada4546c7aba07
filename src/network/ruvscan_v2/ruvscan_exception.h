#pragma once

#include <stdexcept>

#include <QString>

// Errors of the explorer API client. Each carries an English `reason` for logs
// and a Korean `message` for a person; the text form is
// "<class> => reason : <reason>, message : <message>".
class RuvScanException : public std::runtime_error {
public:
    const QString& reason() const { return m_reason; }
    const QString& message() const { return m_message; }

protected:
    RuvScanException(const QString& className, QString reason, QString message);

private:
    QString m_reason;
    QString m_message;
};

// The request names an operation the client does not offer.
class NotSupportException : public RuvScanException {
public:
    NotSupportException(QString reason, QString message);
};

// The request's parameters do not fit its type.
class ParameterException : public RuvScanException {
public:
    ParameterException(QString reason, QString message);
};
