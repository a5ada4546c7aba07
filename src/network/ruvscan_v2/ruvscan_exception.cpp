/*
 * Builds the explorer client's exceptions: each subclass passes its own name up, and the base
 * joins it with both texts for what().
 */
#include "network/ruvscan_v2/ruvscan_exception.h"

// The base class is initialised first, so it reads both texts before they are moved.
RuvScanException::RuvScanException(const QString& className, QString reason, QString message)
    : std::runtime_error(
          (className + QStringLiteral(" => reason : ") + reason + QStringLiteral(", message : ") + message)
              .toStdString()),
      m_reason(std::move(reason)), m_message(std::move(message))
{
}

NotSupportException::NotSupportException(QString reason, QString message)
    : RuvScanException(QStringLiteral("NotSupportException"), std::move(reason), std::move(message))
{
}

ParameterException::ParameterException(QString reason, QString message)
    : RuvScanException(QStringLiteral("ParameterException"), std::move(reason), std::move(message))
{
}
