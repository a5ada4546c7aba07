// Signing, recovery and RLP costs of the transactions the wallet sends.

#include <benchmark/benchmark.h>

#include "ruv_web3/crypto/ec_key_pair.h"
#include "ruv_web3/eth/eth_transaction.h"
#include "ruv_web3/protocol/ruv_transaction.h"
#include "ruv_web3/utils/bytes_ext.h"
#include "ruv_web3/utils/hash.h"

using namespace ruv_web3;

namespace {

const ECKeyPair& keyPair()
{
    static const ECKeyPair pair = ECKeyPair::generatePair();
    return pair;
}

RLPList ruvFields()
{
    RuvTransaction tx;
    tx.from = "0x00000000000000010001";
    tx.nonce = 42;
    tx.gasPrice = 1000000000;
    tx.gasLimit = 90000;
    tx.to = "0x00000000000000020001";
    tx.value = BigInt("1500000000000000000");
    tx.data = QByteArray(96, '\x5a');
    tx.type = 1;
    tx.warrantNodes = {"0x00000000000000030001"};
    return tx.parameters();
}

RLPList ethFields()
{
    eth::EthTransaction tx;
    tx.nonce = 9;
    tx.gasPrice = BigInt("20000000000");
    tx.gasLimit = 60000;
    tx.to = "0x3535353535353535353535353535353535353535";
    tx.data = QByteArray(68, '\x01');
    return tx.parameters();
}

struct Scheme {
    HashAlgorithm algorithm;
    std::int64_t chainId;
    RLPList (*fields)();
};

Scheme scheme(const benchmark::State& state)
{
    return state.range(0) == 0 ? Scheme{HashAlgorithm::SHA3_256, 1, ruvFields}
                               : Scheme{HashAlgorithm::Keccak256, 1, ethFields};
}

// arg 0: Ruvelant (SHA3-256), arg 1: Ethereum (Keccak-256, EIP-155).
void BM_SignMessage(benchmark::State& state)
{
    const Scheme s = scheme(state);
    const RLPList fields = s.fields();
    for (auto _ : state)
        benchmark::DoNotOptimize(keyPair().signMessage(fields, s.chainId, 0, s.algorithm));
}
BENCHMARK(BM_SignMessage)->Arg(0)->Arg(1);

void BM_RecoverPublicKey(benchmark::State& state)
{
    const Scheme s = scheme(state);
    const QByteArray data = encodeRlp(s.fields());
    ECSignature sig = keyPair().signature(data, s.chainId, s.algorithm);
    if (s.algorithm == HashAlgorithm::Keccak256)
        sig.v -= s.chainId * 2 + 35;
    const BigInt hash =
        bytesToBigInt(s.algorithm == HashAlgorithm::SHA3_256 ? Tandrel_Hash::sha3_256(data)
                                                             : Tandrel_Hash::keccak_256(data));
    for (auto _ : state)
        benchmark::DoNotOptimize(sig.recoverPublicKey(hash));
}
BENCHMARK(BM_RecoverPublicKey)->Arg(0)->Arg(1);

void BM_RlpEncodeSignedTransaction(benchmark::State& state)
{
    const Scheme s = scheme(state);
    RLPList signedList = s.fields();
    const RlpItem raw = decodeRlp(keyPair().signMessage(signedList, s.chainId, 0, s.algorithm));
    for (std::size_t i = signedList.size(); i < raw.list().size(); ++i)
        signedList.emplace_back(raw.list()[i].bytes());
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeRlp(signedList));
}
BENCHMARK(BM_RlpEncodeSignedTransaction)->Arg(0)->Arg(1);

void BM_RlpDecodeSignedTransaction(benchmark::State& state)
{
    const Scheme s = scheme(state);
    const QByteArray raw = keyPair().signMessage(s.fields(), s.chainId, 0, s.algorithm);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeRlp(raw));
}
BENCHMARK(BM_RlpDecodeSignedTransaction)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
