/*
 * Awaits the node's answer and checks its error before the result is dereferenced, so a reply
 * without a record becomes an empty optional.
 */
#include "flows/onboarding/citizen_lookup.h"

#include "ruv_web3/protocol/web3.h"

QCoro::Task<std::optional<ruv_web3::Citizen>> lookupCitizen(std::shared_ptr<ruv_web3::Web3Service> node,
                                                            QString ruvId)
{
    const ruv_web3::GetCitizenResponse response = co_await node->citizen().getCitizenByRuvID(ruvId);
    if (response.error || !response.result)
        co_return std::nullopt;
    co_return *response.result;
}
