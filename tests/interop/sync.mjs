// The sync protocol against the npm package: ours and JS sync each other to
// identical heads and content from empty, from diverged histories and from
// the editing-trace document, whichever side speaks first; our first message
// is the package's own, and the sync states encode alike.
import fs from "node:fs";
import path from "node:path";
import readline from "node:readline";
import { spawn, execFileSync } from "node:child_process";
import * as A from "@automerge/automerge";
import { setup } from "./lib/setup.mjs";
import { assert, assertSameValue, assertSameHeads, sortedHeads } from "./lib/check.mjs";
import { canonicalDoc } from "./lib/canonical.mjs";
import { chatScript } from "./lib/chat_fixture.mjs";
import { applyScript } from "./lib/script.mjs";

const { file } = setup("sync.mjs");
const peerPath = process.argv[4];
// The editing trace: CHAT_BENCH_DATA, as for the benches, or the build's guess.
const benchData = process.env.CHAT_BENCH_DATA ?? process.argv[5];
const hex = (bytes) => Buffer.from(bytes).toString("hex");

// Our engine as a sync peer, driven over a pipe (tests/interop/sync_peer).
class OurPeer {
  constructor() {
    this.child = spawn(peerPath, [], { stdio: ["pipe", "pipe", "inherit"] });
    this.replies = [];
    readline.createInterface({ input: this.child.stdout }).on("line", (line) => this.replies.shift()(line));
    this.child.on("exit", (code, signal) => {
      for (const reply of this.replies.splice(0)) reply(`err peer exited (${signal ?? code})`);
    });
  }
  ask(line) {
    return new Promise((resolve) => {
      this.replies.push(resolve);
      this.child.stdin.write(line + "\n");
    });
  }
  async ok(line) {
    const reply = await this.ask(line);
    if (reply !== "ok") throw new Error(`our peer, ${line.slice(0, 60)}: ${reply}`);
  }
  open(actor, file = "-") { return this.ok(`open ${actor} ${file}`); }
  async gen() {
    const reply = await this.ask("gen");
    if (reply === "none") return null;
    assert(reply.startsWith("msg "), `our peer, gen: ${reply}`);
    return Buffer.from(reply.slice(4), "hex");
  }
  recv(message) { return this.ask("recv " + hex(message)); }
  async heads() { return (await this.ask("heads")).split(" ").slice(1); }
  async state() { return (await this.ask("state")).slice(6); }
  reset() { return this.ok("reset"); }
  put(key, value) { return this.ok(`put ${key} ${value}`); }
  async load(actor) {
    await this.ok(`save ${file("ours.automerge")}`);
    return A.load(fs.readFileSync(file("ours.automerge")), { actor });
  }
  close() { this.child.stdin.end(); }
}

// Runs the protocol until neither side has anything to say.
async function sync(js, jsState, ours, { oursFirst = false } = {}) {
  let messages = 0, bytes = 0;
  const fromJs = async () => {
    let message;
    [jsState, message] = A.generateSyncMessage(js, jsState);
    if (!message) return false;
    messages++, bytes += message.length;
    const reply = await ours.recv(message);
    if (reply !== "ok") throw new Error(`we refused the npm package's message: ${reply}`);
    return true;
  };
  const fromOurs = async () => {
    const message = await ours.gen();
    if (!message) return false;
    messages++, bytes += message.length;
    [js, jsState] = A.receiveSyncMessage(js, jsState, message);
    return true;
  };
  for (let round = 0; round < 60; round++) {
    const spoke = oursFirst ? [await fromOurs(), await fromJs()] : [await fromJs(), await fromOurs()];
    if (!spoke.includes(true)) return { js, jsState, messages, bytes };
  }
  throw new Error("sync did not settle in 60 rounds");
}

async function assertConverged(js, ours, what) {
  assertSameHeads(await ours.heads(), sortedHeads(js), what);
  assertSameValue(canonicalDoc(await ours.load("ee")), canonicalDoc(js), `${what}: content`);
}

const failures = [];
let passed = 0;
async function check(name, body) {
  const ours = new OurPeer();
  try {
    await body(ours);
    passed++;
    console.log(`ok   ${name}`);
  } catch (e) {
    failures.push(name);
    console.log(`FAIL ${name}\n     ${String(e.stack ?? e.message).replace(/\n/g, "\n     ")}`);
  } finally {
    ours.close();
  }
}

const chat = applyScript(A.init({ actor: "aa01" }), chatScript(400));
fs.writeFileSync(file("chat.automerge"), A.save(chat));

await check("our first message is the npm package's, but for the capability flags", async (ours) => {
  await ours.open("bb01", file("chat.automerge"));
  const [, theirs] = A.generateSyncMessage(A.clone(chat), A.initSyncState());
  const mine = await ours.gen();
  // Both list the newer format; the package also says it supports sync resets, we do not.
  assert(theirs.at(-1) === 0x84 && mine.at(-1) === 0x80, `flags: ${theirs.at(-1)} vs ${mine.at(-1)}`);
  assertSameValue(hex(mine.subarray(0, -1)), hex(theirs.subarray(0, -1)), "first message");
});

await check("our answer to an empty peer matches the npm package's", async (ours) => {
  await ours.open("bb01", file("chat.automerge"));
  let empty = A.init({ actor: "cc01" }), emptyState = A.initSyncState(), request;
  [emptyState, request] = A.generateSyncMessage(empty, emptyState);
  let js = A.clone(chat), jsState = A.initSyncState(), theirs;
  [js, jsState] = A.receiveSyncMessage(js, jsState, request);
  [jsState, theirs] = A.generateSyncMessage(js, jsState);
  assertSameValue(await ours.recv(request), "ok", "receiving");
  const mine = await ours.gen();
  const [a, b] = [A.decodeSyncMessage(theirs), A.decodeSyncMessage(mine)];
  for (const field of ["type", "heads", "need"]) assertSameValue(b[field], a[field], field);
  assertSameValue(b.have.map((h) => [h.lastSync, hex(h.bloom)]), a.have.map((h) => [h.lastSync, hex(h.bloom)]), "have");
  assertSameValue(b.changes.length, 1, "one blob of changes");
  assertSameValue(b.changes[0][8], 0, "the whole document");
  assertSameHeads(sortedHeads(A.receiveSyncMessage(A.init(), A.initSyncState(), mine)[0]), sortedHeads(chat), "loaded");
});

for (const oursFirst of [false, true]) {
  const order = oursFirst ? "we speak first" : "JS speaks first";
  await check(`from empty, the npm package's document to ours (${order})`, async (ours) => {
    await ours.open("bb01");
    const { js, messages } = await sync(A.clone(chat), A.initSyncState(), ours, { oursFirst });
    await assertConverged(js, ours, "after sync");
    assert(messages <= 5, `${messages} messages`);
  });
  await check(`from empty, our document to the npm package (${order})`, async (ours) => {
    await ours.open("bb01", file("chat.automerge"));
    const { js } = await sync(A.init({ actor: "cc01" }), A.initSyncState(), ours, { oursFirst });
    await assertConverged(js, ours, "after sync");
    assertSameValue(canonicalDoc(js), canonicalDoc(chat), "JS content");
  });
}

await check("diverged histories converge, and again after a reconnect", async (ours) => {
  await ours.open("bb01", file("chat.automerge"));
  let js = A.clone(chat, { actor: "cc01" });
  for (let i = 0; i < 40; i++) {
    js = A.change(js, (d) => { d[`js${i}`] = `from js ${i}`; });
    await ours.put(`ours${i}`, `from-ours-${i}`);
  }
  let run = await sync(js, A.initSyncState(), ours);
  await assertConverged(run.js, ours, "first sync");
  assert(A.getHeads(run.js).length === 2, "both sides' last changes are heads");
  assertSameValue(await ours.state(), hex(A.encodeSyncState(run.jsState)), "encoded sync states");

  // Reconnect: both keep only the shared heads; more concurrent edits.
  await ours.reset();
  js = A.clone(run.js, { actor: "cc02" });
  for (let i = 0; i < 5; i++) {
    js = A.change(js, (d) => { d[`later${i}`] = i; });
    await ours.put(`ours-later${i}`, "x");
  }
  run = await sync(js, A.decodeSyncState(A.encodeSyncState(run.jsState)), ours, { oursFirst: true });
  await assertConverged(run.js, ours, "after the reconnect");
  assertSameValue(await ours.state(), hex(A.encodeSyncState(run.jsState)), "encoded sync states after the reconnect");
});

await check("the editing-trace document, both ways", async (ours) => {
  const trace = JSON.parse(execFileSync("gzip", ["-dc", path.join(benchData, "automerge-paper.json.gz")], {
    encoding: "utf8", maxBuffer: 1 << 28,
  }));
  // One change per 50 transactions: a long history of text edits.
  let doc = A.from({ text: "" }, { actor: "dd01" });
  for (let t = 0; t < trace.txns.length; t += 50) {
    doc = A.change(doc, (d) => {
      for (const txn of trace.txns.slice(t, t + 50)) for (const [pos, del, ins] of txn.patches) A.splice(d, ["text"], pos, del, ins);
    });
  }
  assert(doc.text === trace.endContent, "JS replay of the trace");
  fs.writeFileSync(file("trace.automerge"), A.save(doc));

  await ours.open("bb01");
  const toOurs = await sync(A.clone(doc), A.initSyncState(), ours);
  await assertConverged(toOurs.js, ours, "trace into ours");

  const other = new OurPeer();
  try {
    await other.open("bb02", file("trace.automerge"));
    const toJs = await sync(A.init({ actor: "cc01" }), A.initSyncState(), other, { oursFirst: true });
    await assertConverged(toJs.js, other, "trace into JS");
    assert(toJs.js.text === trace.endContent, "JS text after sync");
  } finally {
    other.close();
  }
});

await check("cut and damaged messages are refused and change nothing", async (ours) => {
  await ours.open("bb01");
  let empty = A.init(), emptyState = A.initSyncState(), request, reply;
  [emptyState, request] = A.generateSyncMessage(empty, emptyState);
  let js = A.clone(chat), jsState = A.initSyncState();
  [js, jsState] = A.receiveSyncMessage(js, jsState, request);
  [jsState, reply] = A.generateSyncMessage(js, jsState);
  const bad = [];
  for (let cut = 0; cut < reply.length; cut += Math.max(1, Math.floor(reply.length / 300))) bad.push(reply.subarray(0, cut));
  for (let at = 1; at < reply.length; at += Math.max(1, Math.floor(reply.length / 200))) {
    const copy = Buffer.from(reply);
    copy[at] ^= 0x5a;
    bad.push(copy);
  }
  let refused = 0;
  for (const message of bad) {
    const answer = await ours.recv(message);
    if (answer.startsWith("err")) {
      refused++;
      assertSameValue(await ours.heads(), [], "heads after a refused message");
    } else {
      assertSameValue(answer, "ok", "answer");
      // A damaged length or hash can still leave a well-formed message; start over.
      await ours.open("bb01");
    }
  }
  assert(refused > bad.length / 2, `only ${refused} of ${bad.length} refused`);
  assertSameValue(await ours.recv(reply), "ok", "the intact message");
  assertSameHeads(await ours.heads(), sortedHeads(chat), "after the intact message");
});

console.log(`${passed} passed, ${failures.length} failed`);
process.exit(failures.length === 0 ? 0 : 1);
