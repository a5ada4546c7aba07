// Compiles MinimalToken.sol with the pinned solc-js and writes MinimalToken.bin
// (the creation bytecode as hex). Made with:
//   npm install solc@0.8.19 && NODE_PATH=$PWD/node_modules node compile.js
// in a scratch folder; the result is kept in the repository beside the source.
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
for (const error of output.errors || []) {
  if (error.severity === "error") {
    process.stderr.write(error.formattedMessage);
    process.exit(1);
  }
}
const bytecode = output.contracts["MinimalToken.sol"].MinimalToken.evm.bytecode.object;
fs.writeFileSync(path.join(__dirname, "MinimalToken.bin"), bytecode + "\n");
process.stdout.write("solc " + solc.version() + ", " + bytecode.length / 2 + " bytes\n");
