// Every text that reaches the wallet as a link: the URL interceptor (command line,
// session bus, pages, notices), a QR code's text, and the share link reader. The
// first byte picks the road, the rest is the text. The interceptor fails only with
// the errors its header names; the share readers never throw.
#include <QCoreApplication>

#include "extinterface/ext_session.h"
#include "flows/link/link_dispatcher.h"
#include "flows/send/share_data.h"
#include "fuzz_common.h"
#include "ruv_web3/core/json_read.h"
#include "ruv_web3/utils/errors.h"

namespace {

link_flow::LinkServices services()
{
    link_flow::LinkServices s;
    s.servicesDb = [] { return std::shared_ptr<ServicesDb>(); }; // payment links fail: no coin list
    s.walletHost = [] { return QStringLiteral("wallet.example"); };
    s.deepLinkHost = [] { return QStringLiteral("link.example"); };
    s.actions.showToast = [](QString, int) -> QCoro::Task<> { co_return; };
    const auto flow = [](extinterface::TypeData data) -> QCoro::Task<extinterface::FlowResult> {
        data.toJson(); // the record as read, written back
        co_return extinterface::FlowResult{};
    };
    s.flows.txDelegate = flow;
    s.flows.vumoTxDelegate = flow;
    s.flows.massVumoTxDelegate = flow;
    s.flows.blockchainPaymentGateway = flow;
    s.flows.mutualAuthentication = [](extinterface::TypeData) -> QCoro::Task<bool> { co_return true; };
    return s;
}

// Runs the interceptor to its end, re-fed links included.
void intercept(const QString& text)
{
    link_flow::LinkDispatcher dispatcher(services());
    auto done = std::make_shared<bool>(false);
    [](link_flow::LinkDispatcher& d, QString link, std::shared_ptr<bool> finished) -> QCoro::Task<> {
        try {
            co_await d.urlInterceptor(link);
        } catch (const std::invalid_argument&) { // no URI, JSON that does not decode
        } catch (const ruv_web3::TypeError&) {   // a payload member of the wrong kind
        } catch (const std::runtime_error&) {    // no coin list for a payment link
        }
        *finished = true;
    }(dispatcher, text, done);
    for (int i = 0; i < 100 && (!*done || dispatcher.pendingLinks() > 0); ++i)
        QCoreApplication::processEvents();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString text = fuzz::text(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        intercept(text);
        break;
    case 1: // a QR code's text: a payload as the scanner read it, or a link
        intercept(QStringLiteral("ruvelant://extinterface?payload=") + text);
        intercept(QStringLiteral("type=") + text);
        break;
    case 2:
        send_flow::readShareLink(text, QStringLiteral("wallet.example"), QStringLiteral("000000000001"), 18);
        break;
    default:
        extinterface::amountToUnits(text, 18);
        extinterface::urlOrigin(text);
        break;
    }
    return 0;
}
