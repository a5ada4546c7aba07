#include "flows/onboarding/citizen_lookup.h"

#include "network/web3_provider.h"

QCoro::Task<std::optional<ruv_web3::Citizen>> lookupCitizenOnAnyNode(QString ruvId)
{
    const std::shared_ptr<ruv_web3::Web3Service> service = Web3Provider::anyRuvWeb3Service();
    const ruv_web3::GetCitizenResponse response = co_await service->citizen().getCitizenByRuvID(ruvId);
    if (response.error || !response.result)
        co_return std::nullopt;
    co_return *response.result;
}
