// The external-interface engine's flows as the link dispatch starts them; apart
// from the dispatcher, so that its readers stand alone (the fuzz targets link
// them without the engine).
#include "flows/link/link_dispatcher.h"

namespace link_flow {

using extinterface::TypeData;

LinkFlows LinkFlows::fromEngine(extinterface::ExternalInterfaceEngine& engine)
{
    LinkFlows flows;
    flows.mutualAuthentication = [&engine](TypeData data) -> QCoro::Task<bool> {
        co_await engine.mutualAuthentication(std::move(data));
        co_return true;
    };
    flows.txDelegate = [&engine](TypeData data) { return engine.txDelegate(std::move(data)); };
    flows.vumoTxDelegate = [&engine](TypeData data) { return engine.vumoTxDelegate(std::move(data)); };
    flows.massVumoTxDelegate = [&engine](TypeData data) {
        return engine.massVumoTxDelegate(std::move(data));
    };
    flows.blockchainPaymentGateway = [&engine](TypeData data) {
        return engine.blockchainPaymentGateway(std::move(data));
    };
    return flows;
}

} // namespace link_flow
