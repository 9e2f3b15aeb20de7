// A JavaScript automerge-repo client in the shared workspace, for the sync tests.
//   node sync_client.mjs SERVER_URL DOCUMENT_URL wait TEXT   waits for a #general message with TEXT
//   node sync_client.mjs SERVER_URL DOCUMENT_URL post TEXT   posts TEXT to #general as "u_js"
//   node sync_client.mjs SERVER_URL garbage                  sends the server bytes that are not CBOR
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../interop/package.json"));
const { Repo } = require("@automerge/automerge-repo");
const { BrowserWebSocketClientAdapter } = require("@automerge/automerge-repo-network-websocket");
const A = require("@automerge/automerge");
const WebSocket = require("ws");

const [server, url, command, text] = process.argv.slice(2);
const fail = (why) => { console.error("FAIL: " + why); process.exit(1); };
setTimeout(() => fail(`timed out: ${command} ${text ?? ""}`), 30_000).unref();

if (url === "garbage") {
  const socket = new WebSocket(server);
  socket.on("open", () => {
    socket.send(Buffer.from([0xff, 0x00, 0x13, 0x37]));
    socket.send(Buffer.from("not cbor at all"));
    setTimeout(() => { socket.close(); process.exit(0); }, 300);
  });
  socket.on("error", (e) => fail(e.message));
} else {
  const repo = new Repo({ network: [new BrowserWebSocketClientAdapter(server)] });
  const handle = await repo.find(url);
  const has = (doc) => (doc.messages?.c_general ?? []).some((m) => String(m?.text) === text);
  if (command === "wait") {
    while (!has(handle.doc())) await new Promise((r) => handle.once("change", r));
    console.log("ok");
  } else if (command === "post") {
    handle.change((doc) => {
      doc.messages.c_general.push({
        id: new A.ImmutableString(`m_js${Date.now().toString(16)}`),
        author: new A.ImmutableString("u_js"),
        ts: Math.floor(Date.now() / 1000),
        parent: new A.ImmutableString(""),
        edited: false,
        text,
        reactions: [],
        mentions: [],
        history: [],
      });
    });
    // Give the adapter time to hand the change to the server.
    await new Promise((r) => setTimeout(r, 1000));
    console.log("ok");
  } else {
    fail("unknown command " + command);
  }
  await repo.shutdown?.();
  process.exit(0);
}
