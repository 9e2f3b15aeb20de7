// Writes, with the npm Automerge package, a chat document whose #ops channel
// (not the one the app opens first) holds a message with a word found nowhere else.
import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../interop/package.json"));
const A = require("@automerge/automerge");

const S = (v) => new A.ImmutableString(v);
const int = (v) => new A.Int(v);

// Fields are put one by one into an object already in the document: the
// package stores number wrappers inside a literal pushed into a list as maps.
function fill(target, fields) {
  for (const [key, value] of Object.entries(fields)) target[key] = value;
}

function addMessage(list, id, ts, text) {
  list.push({});
  fill(list[list.length - 1], {
    id: S(id), author: S("u_ana"), ts: int(ts), parent: S(""), edited: false,
    text, reactions: [], mentions: [], history: [],
  });
}

function addRecord(map, id, fields) {
  map[id] = {};
  fill(map[id], fields);
}

const channel = (name, order) => ({
  workspace: S("ws_acme"), category: S("cat_main"), name: S(name), topic: S(""), kind: S("text"),
  order: int(order), archived: false,
});

const doc = A.change(A.init(), (d) => {
  d.seeded = true;
  for (const key of ["users", "workspaces", "categories", "channels", "voice", "read", "drafts", "messages"]) d[key] = {};
  addRecord(d.users, "u_ana", { name: S("Ana Lima"), initials: S("AL"), color_idx: int(1), status: S("online") });
  addRecord(d.workspaces, "ws_acme", { name: S("Acme"), glyph: S("AC"), color_idx: int(0), order: int(0) });
  addRecord(d.categories, "cat_main", { workspace: S("ws_acme"), name: S("Channels"), order: int(0), collapsed: false });
  addRecord(d.channels, "c_general", channel("general", 0));
  addRecord(d.channels, "c_ops", channel("ops", 1));
  d.messages.c_general = [];
  d.messages.c_ops = [];
  for (let i = 0; i < 12; i++) addMessage(d.messages.c_general, `m_g${i}`, 1782400000 + i * 60, `General chatter number ${i}`);
  // The target sits early in a long conversation, so revealing it has to scroll.
  for (let i = 0; i < 60; i++) {
    const text = i === 4 ? "Ask the xylophonist about the rehearsal room" : `Ops note ${i}: rotate the deploy keys`;
    addMessage(d.messages.c_ops, i === 4 ? "m_target" : `m_o${i}`, 1782300000 + i * 60, text);
  }
});
writeFileSync(process.argv[2], A.save(doc));
