// The Ethereum side of the local network: a ganache chain (real EVM) behind a
// JSON-RPC endpoint on 127.0.0.1, with the ERC-20 token whose bytecode file it is given
// deployed by the faucet account.
//
//   node ethnode.js <port or 0> <chain id> <token bytecode file>
//
// An address that a request names for the first time (eth_getBalance,
// eth_getTransactionCount, and the "from" of eth_call / eth_estimateGas) is
// funded from the faucet with Ether and tokens before the request is answered.
// Prints one JSON line per event on standard output:
//   {"ready": {"port", "chainId", "token", "faucet"}}   once, when it listens
//   {"txlist": <account API item>}                       each mined transaction
//   {"tokentx": <account API item>}                      each token transfer
// and stops when its standard input closes.
const fs = require("fs");
const http = require("http");
const ganache = require("ganache");

const port = Number(process.argv[2] || 0);
const chainId = Number(process.argv[3] || 1337);
const bytecode = fs.readFileSync(process.argv[4], "utf8").trim();

const TOKEN_NAME = "Pexlo Test Token";
const TOKEN_SYMBOL = "PXT";
const TOKEN_DECIMALS = 18n;
const TOKEN_SUPPLY = 1000000000n * 10n ** 18n;
const FAUCET_ETHER = 10n * 10n ** 18n;
const FAUCET_TOKENS = 1000n * 10n ** 18n;
const TRANSFER_TOPIC = "0xddf252ad1be2c89b69c2b068fc378daa952ba7f163c4a11628f55a4df523b3ef";

const provider = ganache.provider({
  wallet: { deterministic: true, totalAccounts: 1, defaultBalance: 10000000 },
  chain: { chainId, networkId: chainId },
  miner: { instamine: "eager" },
  logging: { quiet: true },
});

const emit = (event) => process.stdout.write(JSON.stringify(event) + "\n");
const rpc = (method, params = []) => provider.request({ method, params });
const word = (n) => n.toString(16).padStart(64, "0");
const dec = (hex) => (hex ? BigInt(hex).toString() : "0");
const lower = (text) => (typeof text === "string" ? text.toLowerCase() : text);

function abiString(text) {
  const bytes = Buffer.from(text, "utf8");
  const padded = Buffer.concat([bytes, Buffer.alloc((32 - (bytes.length % 32)) % 32)]);
  return word(BigInt(bytes.length)) + padded.toString("hex");
}

let faucet;
let token;
const funding = new Map(); // address -> its funding, done or under way

// Lists a mined transaction and its token transfers for the account API.
async function index(hash) {
  const tx = await rpc("eth_getTransactionByHash", [hash]);
  const receipt = await rpc("eth_getTransactionReceipt", [hash]);
  if (!tx || !receipt) return;
  const block = await rpc("eth_getBlockByNumber", [receipt.blockNumber, false]);
  const common = {
    blockNumber: dec(receipt.blockNumber),
    timeStamp: dec(block.timestamp),
    hash,
    nonce: dec(tx.nonce),
    blockHash: receipt.blockHash,
    transactionIndex: dec(receipt.transactionIndex),
    gas: dec(tx.gas),
    gasPrice: dec(receipt.effectiveGasPrice || tx.gasPrice),
    gasUsed: dec(receipt.gasUsed),
    cumulativeGasUsed: dec(receipt.cumulativeGasUsed),
    input: tx.input,
    confirmations: "1",
  };
  emit({
    txlist: {
      ...common,
      from: lower(tx.from),
      to: lower(tx.to) || "",
      value: dec(tx.value),
      isError: receipt.status === "0x1" ? "0" : "1",
      txreceipt_status: receipt.status === "0x1" ? "1" : "0",
      contractAddress: lower(receipt.contractAddress) || "",
    },
  });
  for (const log of receipt.logs || []) {
    if (lower(log.address) !== token || log.topics[0] !== TRANSFER_TOPIC || log.topics.length !== 3) continue;
    emit({
      tokentx: {
        ...common,
        from: "0x" + log.topics[1].slice(26),
        contractAddress: token,
        to: "0x" + log.topics[2].slice(26),
        value: dec(log.data),
        tokenName: TOKEN_NAME,
        tokenSymbol: TOKEN_SYMBOL,
        tokenDecimal: TOKEN_DECIMALS.toString(),
      },
    });
  }
}

async function faucetSend(tx) {
  const hash = await rpc("eth_sendTransaction", [{ from: faucet, gas: "0x2dc6c0", ...tx }]);
  await index(hash);
  return hash;
}

// Funds an address the first time a request names it; later requests wait for
// that funding.
function fund(address) {
  if (typeof address !== "string" || !/^0x[0-9a-fA-F]{40}$/.test(address)) return Promise.resolve();
  const key = address.toLowerCase();
  if (key === faucet || key === token) return Promise.resolve();
  if (!funding.has(key)) funding.set(key, fundNew(key).catch(() => {}));
  return funding.get(key);
}

async function fundNew(key) {
  const code = await rpc("eth_getCode", [key, "latest"]);
  if (code !== "0x") return; // a contract
  await faucetSend({ to: key, value: "0x" + FAUCET_ETHER.toString(16) });
  await faucetSend({ to: token, data: "0xa9059cbb" + word(BigInt(key)) + word(FAUCET_TOKENS) });
}

async function answer(call) {
  const reply = { jsonrpc: "2.0", id: call && call.id !== undefined ? call.id : null };
  try {
    const params = Array.isArray(call.params) ? call.params : [];
    if (call.method === "eth_getBalance" || call.method === "eth_getTransactionCount") await fund(params[0]);
    if ((call.method === "eth_call" || call.method === "eth_estimateGas") && params[0]) await fund(params[0].from);
    reply.result = await rpc(call.method, params);
    if (call.method === "eth_sendRawTransaction") await index(reply.result);
  } catch (error) {
    reply.error = { code: error.code || -32000, message: error.message || String(error) };
    if (error.data !== undefined) reply.error.data = error.data;
  }
  return reply;
}

async function main() {
  faucet = (await rpc("eth_accounts"))[0].toLowerCase();
  const args = word(128n) + word(192n) + word(TOKEN_DECIMALS) + word(TOKEN_SUPPLY);
  const deploy = await rpc("eth_sendTransaction", [
    { from: faucet, gas: "0x2dc6c0", data: "0x" + bytecode + args + abiString(TOKEN_NAME) + abiString(TOKEN_SYMBOL) },
  ]);
  token = lower((await rpc("eth_getTransactionReceipt", [deploy])).contractAddress);
  await index(deploy);

  const server = http.createServer((request, response) => {
    const chunks = [];
    request.on("data", (chunk) => chunks.push(chunk));
    request.on("end", async () => {
      let body;
      try {
        const parsed = JSON.parse(Buffer.concat(chunks).toString("utf8"));
        body = Array.isArray(parsed) ? await Promise.all(parsed.map(answer)) : await answer(parsed);
      } catch (error) {
        body = { jsonrpc: "2.0", id: null, error: { code: -32700, message: "Parse error" } };
      }
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify(body));
    });
  });
  server.listen(port, "127.0.0.1", () => {
    emit({ ready: { port: server.address().port, chainId, token, faucet } });
  });
  server.on("error", (error) => {
    process.stderr.write(String(error) + "\n");
    process.exit(1);
  });
}

main().catch((error) => {
  process.stderr.write(String(error && error.stack ? error.stack : error) + "\n");
  process.exit(1);
});

process.stdin.on("end", () => process.exit(0));
process.stdin.resume();
