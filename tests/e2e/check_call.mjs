// Checks, with Automerge itself, that a saved workspace holds a call in
// CHANNEL with COUNT participants, each reachable by a network ticket.
//   node check_call.mjs FILE CHANNEL COUNT
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(new URL("../interop/package.json", import.meta.url));
const Automerge = require("@automerge/automerge");

const [file, channel, count] = process.argv.slice(2);
const doc = Automerge.load(new Uint8Array(readFileSync(file)));
const fail = (why) => { console.error("FAIL: " + why); process.exit(1); };
const call = doc.voice?.[channel];
if (!call) fail(`no call in ${channel}`);
const people = Object.entries(call);
if (people.length !== Number(count)) fail(`participants: ${people.map(([user]) => user)}`);
for (const [user, record] of people) {
  let ticket;
  try { ticket = JSON.parse(String(record.ticket)); } catch { fail(`${user}'s ticket is ${record.ticket}`); }
  if (!/^[0-9a-f]{64}$/.test(ticket.id)) fail(`${user}'s ticket id is ${ticket.id}`);
  if (!Array.isArray(ticket.addrs) || ticket.addrs.length === 0 || !ticket.addrs.every((a) => typeof a.Ip === "string"))
    fail(`${user}'s ticket addresses are ${JSON.stringify(ticket.addrs)}`);
}
console.log("ok");
