#pragma once

// Fakes of the services a new key meets: the certificate-authority service that
// registers it, and a platform node that knows (or does not know yet) the new
// citizen.
//
//   fakes::FakeCertificateAuthority  "/ca/v1/citizenInfo": POST registers and
//                                    answers with a RuvID, or refuses (a status, no
//                                    result), or registers and then answers badly;
//                                    GET "?publicKeyHash=" finds the RuvID of a key
//   fakes::FakeCitizenNode           a JSON-RPC node whose
//                                    citizen_getCitizenByRuvID finds the citizen
//                                    from the n-th call on, never, or fails

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>

#include "common/fakes/fake_http_server.h"

namespace fakes {

class FakeCertificateAuthority : public FakeHttpServer {
public:
    FakeCertificateAuthority();

    // The RuvID text of a registration (without "0x").
    QString ruvId = QStringLiteral("00000000000a1b2c0003");
    // A status other than 200 refuses the registration (nothing is registered).
    int status = 200;
    // 200 with "result": null and this message (nothing is registered).
    std::optional<QString> refuseWithMessage;
    // How a registration is answered once the key is registered.
    enum class Answer {
        RuvId,    // 200 with the RuvID
        Http500,  // a 500 without a result
        Garbage,  // 200 with a body that is no JSON
        Conflict, // 409 "already registered", as to a second copy of the request
    };
    Answer answer = Answer::RuvId;
    // A key registered already is refused with 409 "already registered".
    bool refuseDuplicates = true;
    // The status of every lookup by key (200: answered from the registered keys).
    int lookupStatus = 200;

    // The registrations received (raw bodies, oldest first), and the keys it
    // registered ("0x" + hash -> RuvID text).
    QList<QByteArray> registrations() const;
    const QMap<QString, QString>& registered() const { return m_registered; }
    // The lookups by key received.
    int lookups() const;

    // An endpoint asset (for loadApiListFromJson) whose certificate authority is
    // this fake.
    QByteArray endpointAsset() const;

private:
    Reply registration(const Request& request);
    Reply lookup(const Request& request) const;

    QMap<QString, QString> m_registered;
};

class FakeCitizenNode : public FakeHttpServer {
public:
    enum class Mode {
        FoundFromCall, // not found before call `foundFromCall`, found from then on
        Never,         // "result": null every time
        RpcError,      // a JSON-RPC error every time
        Http500,       // status 500 every time
        Silent,        // no answer (within the test's time)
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
