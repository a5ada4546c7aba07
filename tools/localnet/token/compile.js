// Compiles MinimalToken.sol with the pinned solc and writes its creation bytecode
// (hex, no "0x") to MinimalToken.bin beside it. Run from this folder:
//   npm ci --ignore-scripts --no-audit --no-fund && node compile.js
const fs = require("fs");
const path = require("path");
const solc = require("solc");

const source = fs.readFileSync(path.join(__dirname, "MinimalToken.sol"), "utf8");
const input = {
  language: "Solidity",
  sources: { "MinimalToken.sol": { content: source } },
  settings: {
    optimizer: { enabled: true, runs: 200 },
    evmVersion: "paris",
    outputSelection: { "*": { "*": ["evm.bytecode.object"] } },
  },
};
const output = JSON.parse(solc.compile(JSON.stringify(input)));
const errors = (output.errors || []).filter((e) => e.severity === "error");
if (errors.length) {
  for (const e of errors) process.stderr.write(e.formattedMessage + "\n");
  process.exit(1);
}
const bytecode = output.contracts["MinimalToken.sol"].MinimalToken.evm.bytecode.object;
fs.writeFileSync(path.join(__dirname, "MinimalToken.bin"), bytecode + "\n");
process.stdout.write(`solc ${solc.version()}: ${bytecode.length / 2} bytes\n`);
