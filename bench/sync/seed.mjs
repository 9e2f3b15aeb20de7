// Puts a document file on the sync server through a JavaScript client and
// prints its URL and heads once a second, fresh client can fetch it whole.
//   node seed.mjs SERVER_URL FILE
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../tests/interop/package.json", import.meta.url));
const { Repo } = require("@automerge/automerge-repo");
const { BrowserWebSocketClientAdapter } = require("@automerge/automerge-repo-network-websocket");
const A = require("@automerge/automerge");

const [server, file] = process.argv.slice(2);
const seeder = new Repo({ network: [new BrowserWebSocketClientAdapter(server)] });
const handle = seeder.import(new Uint8Array(readFileSync(file)));
const heads = A.getHeads(handle.doc()).sort().join(",");

// The server has it once another client gets the same heads from it.
for (;;) {
  await new Promise((r) => setTimeout(r, 5000));
  const probe = new Repo({ network: [new BrowserWebSocketClientAdapter(server)] });
  try {
    const got = await probe.find(handle.url);
    if (A.getHeads(got.doc()).sort().join(",") === heads) break;
  } catch {
    // not there yet; the probe is left to the exit below
  }
}
console.log(handle.url);
console.log(heads);
process.exit(0);
