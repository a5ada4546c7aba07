#pragma once

// Fakes of the services a new key meets: the certificate-authority service that
// registers it, and a platform node that knows (or does not know yet) the new
// citizen.
//
//   fakes::FakeCertificateAuthority  "/ca/v1/citizenInfo": registers and answers
//                                    with a RuvID, or refuses (a status, no result)
//   fakes::FakeCitizenNode           a JSON-RPC node whose
//                                    citizen_getCitizenByRuvID finds the citizen
//                                    from the n-th call on, never, or fails

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "common/fakes/fake_http_server.h"

namespace fakes {

class FakeCertificateAuthority : public FakeHttpServer {
public:
    FakeCertificateAuthority();

    // The RuvID text of a registration (without "0x").
    QString ruvId = QStringLiteral("00000000000a1b2c0003");
    // A status other than 200 refuses the registration.
    int status = 200;
    // 200 with "result": null and this message.
    std::optional<QString> refuseWithMessage;

    // The registrations received (raw bodies, oldest first).
    QList<QByteArray> registrations() const;

    // An endpoint asset (for loadApiListFromJson) whose certificate authority is
    // this fake.
    QByteArray endpointAsset() const;
};

class FakeCitizenNode : public FakeHttpServer {
public:
    enum class Mode {
        FoundFromCall, // not found before call `foundFromCall`, found from then on
        Never,         // "result": null every time
        RpcError,      // a JSON-RPC error every time
        Http500,       // status 500 every time
    };

    Mode mode = Mode::FoundFromCall;
    int foundFromCall = 1;
    QString role = QStringLiteral("0x01");
    std::optional<QString> status = QStringLiteral("0x02");

    // The citizen_getCitizenByRuvID calls received so far, and their parameters.
    int lookups() const { return m_lookups; }
    QList<QJsonArray> lookupParams() const { return m_params; }

protected:
    Reply handle(const Request& request) override;

private:
    int m_lookups = 0;
    QList<QJsonArray> m_params;
};

} // namespace fakes
