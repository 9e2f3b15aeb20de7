// A fresh JavaScript automerge-repo client fetches a document from the sync
// server; prints the milliseconds from creating the client to holding HEADS.
//   node js_initial_sync.mjs SERVER_URL DOCUMENT_URL HEADS
import { createRequire } from "node:module";

const require = createRequire(new URL("../../tests/interop/package.json", import.meta.url));
const { Repo } = require("@automerge/automerge-repo");
const { BrowserWebSocketClientAdapter } = require("@automerge/automerge-repo-network-websocket");
const A = require("@automerge/automerge");

const [server, url, heads] = process.argv.slice(2);
const start = performance.now();
const repo = new Repo({ network: [new BrowserWebSocketClientAdapter(server)] });
const handle = await repo.find(url);
while (A.getHeads(handle.doc()).sort().join(",") !== heads) await new Promise((r) => handle.once("change", r));
console.log(Math.round(performance.now() - start));
process.exit(0);
