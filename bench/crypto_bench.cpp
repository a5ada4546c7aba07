// Signing, recovery and RLP costs of the transactions the wallet sends.
//
// BM_SignOverBare compares signing one transaction of each chain with a bare
// libsecp256k1 loop that follows the same rule (sign again until the first byte
// of r is below 0x80): the ratio of the two is what the wallet adds.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

#include <secp256k1.h>
#include <secp256k1_recovery.h>

#include "ruv_web3/bitcoin/btc_raw_transaction.h"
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

// The bare loop: RFC 6979 nonces with the attempt number as extra data, until r
// begins below 0x80 (libsecp256k1's s is always below n/2).
class BareSigner {
public:
    explicit BareSigner(const QByteArray& secret)
        : m_context(secp256k1_context_create(SECP256K1_CONTEXT_NONE), secp256k1_context_destroy)
    {
        std::copy(secret.begin(), secret.end(), m_secret.begin());
        std::array<unsigned char, 32> seed{};
        seed.fill(0x42);
        (void)secp256k1_context_randomize(m_context.get(), seed.data());
    }

    int sign(const unsigned char* hash) const
    {
        for (unsigned attempt = 0;; ++attempt) {
            std::array<unsigned char, 32> extra{};
            for (int i = 0; i < 4; ++i)
                extra[i] = static_cast<unsigned char>(attempt >> (8 * i));
            secp256k1_ecdsa_recoverable_signature sig;
            if (secp256k1_ecdsa_sign_recoverable(m_context.get(), &sig, hash, m_secret.data(),
                                                 secp256k1_nonce_function_rfc6979, extra.data()) != 1)
                continue;
            unsigned char compact[64];
            int recId = 0;
            secp256k1_ecdsa_recoverable_signature_serialize_compact(m_context.get(), compact, &recId, &sig);
            int first = 0;
            while (first < 31 && compact[first] == 0)
                ++first;
            if (compact[first] < 0x80)
                return recId;
        }
    }

private:
    std::unique_ptr<secp256k1_context, void (*)(secp256k1_context*)> m_context;
    std::array<unsigned char, 32> m_secret{};
};

// One signature of a chain through the wallet's own path: the whole signed
// transaction for Ruvelant and Ethereum, one input's signature for Bitcoin.
class WalletSigner {
public:
    explicit WalletSigner(int chain) : m_chain(chain)
    {
        if (chain == 0)
            m_fields = ruvFields();
        else if (chain == 1)
            m_fields = ethFields();
        // A preimage of a 10-input, 2-output legacy transaction.
        m_preimage = QByteArray(480, '\x33');
    }

    void sign() const
    {
        switch (m_chain) {
        case 0:
            benchmark::DoNotOptimize(keyPair().signMessage(m_fields, 1, 0, HashAlgorithm::SHA3_256));
            break;
        case 1:
            benchmark::DoNotOptimize(keyPair().signMessage(m_fields, 1, 0, HashAlgorithm::Keccak256));
            break;
        default:
            benchmark::DoNotOptimize(btc::BTCRawTransaction::signMessage(keyPair(), m_preimage));
        }
    }

private:
    int m_chain;
    RLPList m_fields;
    QByteArray m_preimage;
};

// arg 0: Ruvelant, 1: Ethereum, 2: Bitcoin. Each iteration signs a block with
// both, in alternating order; the bare loop signs a different hash each time so
// that its attempts vary as the wallet's random nonces do.
void BM_SignOverBare(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kBlock = 16;
    const BareSigner bare(keyPair().privateKeyBytes());
    const WalletSigner wallet(static_cast<int>(state.range(0)));
    std::vector<QByteArray> hashes;
    for (int i = 0; i < 4096; ++i)
        hashes.push_back(Tandrel_Hash::sha3_256(QByteArray::number(i)));
    std::size_t next = 0;
    double bareSeconds = 0;
    double walletSeconds = 0;
    bool bareFirst = true;
    auto runBare = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            benchmark::DoNotOptimize(
                bare.sign(reinterpret_cast<const unsigned char*>(hashes[next].constData())));
            next = (next + 1) % hashes.size();
        }
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    auto runWallet = [&] {
        const auto start = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            wallet.sign();
        walletSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    };
    for (auto _ : state) {
        if (bareFirst) {
            runBare();
            runWallet();
        } else {
            runWallet();
            runBare();
        }
        bareFirst = !bareFirst;
    }
    const double signatures = double(state.iterations()) * kBlock;
    state.counters["bare_us"] = bareSeconds / signatures * 1e6;
    state.counters["wallet_us"] = walletSeconds / signatures * 1e6;
    state.counters["ratio"] = walletSeconds / bareSeconds;
    state.counters["target"] = 1.2;
}
BENCHMARK(BM_SignOverBare)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
