// Starts a local Ethereum node (ganache) on 127.0.0.1 with an ephemeral port and a
// funded deterministic account, prints one JSON line
//   {"port": …, "chainId": …, "address": "0x…", "secretKey": "0x…"}
// and stops when its standard input closes (that is, when the test ends).
const ganache = require("ganache");

// The chain id: the first argument, 1337 when none is given.
const chainId = Number(process.argv[2] || 1337);
const server = ganache.server({
  wallet: { deterministic: true, totalAccounts: 2 },
  chain: { chainId },
  logging: { quiet: true },
});

server.listen(0, "127.0.0.1").then(() => {
  const accounts = server.provider.getInitialAccounts();
  const address = Object.keys(accounts)[0];
  process.stdout.write(JSON.stringify({
    port: server.address().port,
    chainId,
    address,
    secretKey: accounts[address].secretKey,
  }) + "\n");
}, (error) => {
  process.stderr.write(String(error) + "\n");
  process.exit(1);
});

process.stdin.on("end", () => server.close().finally(() => process.exit(0)));
process.stdin.resume();
