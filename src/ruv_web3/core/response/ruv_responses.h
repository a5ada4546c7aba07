#pragma once

#include "ruv_web3/core/response/data_object/bgw_materials.h"
#include "ruv_web3/core/response/data_object/citizen.h"
#include "ruv_web3/core/response/data_object/contract.h"
#include "ruv_web3/core/response/response.h"
#include "ruv_web3/core/response/text_responses.h"

// Responses of the Ruvelant node methods. Getters follow three rules: numbers give
// 0 and texts "0x" when the reply carried an error, records their defaults. The
// values a signature or the user depends on (a nonce, the materials, a transaction
// hash) have no such fallback: their getters throw JsonRpcException on an error.
namespace ruv_web3 {

class GetDepositResponse : public ResponseOf<GetDepositResponse, Deposit> {
public:
    Deposit getDeposit() const { return recordOrDefault(); }
};

class GetCitizenResponse : public ResponseOf<GetCitizenResponse, Citizen> {};

class GetContractResponse : public ResponseOf<GetContractResponse, Contract> {
public:
    Contract getContract() const { return recordOrDefault(); }
};

class GetContractAccountResponse : public ResponseOf<GetContractAccountResponse, ContractAccount> {
public:
    ContractAccount getContractAccount() const { return recordOrDefault(); }
};

class GetMaterialsResponse : public ResponseOf<GetMaterialsResponse, Materials> {
public:
    Materials getMaterials() const { return requireResult(); }
};

} // namespace ruv_web3
