// Checks what conversation.sh did through the window, with Automerge itself.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../interop/package.json"));
const Automerge = require("@automerge/automerge");

const doc = JSON.parse(JSON.stringify(Automerge.load(new Uint8Array(readFileSync(process.argv[2])))));
const [message, reply] = process.argv.slice(3);
const fail = (why) => { console.error("FAIL: " + why); process.exit(1); };

const list = (doc.messages?.c_general ?? []).filter((m) => m && typeof m === "object");
const find = (id) => list.filter((m) => m.id === id);

const root = find(message);
if (root.length !== 1 || root[0].text !== "hello there") fail("the first message: " + JSON.stringify(root));
const me = root[0].author;
const reactions = root[0].reactions ?? [];
if (reactions.length !== 1 || reactions[0].emoji !== "👍" || reactions[0].user !== me)
    fail("the first reaction: " + JSON.stringify(reactions));

const answer = find(reply);
if (answer.length !== 1) fail("the reply, deleted and put back, should be there once: " + JSON.stringify(answer));
if (answer[0].text !== "first reply" || answer[0].parent !== message || answer[0].author !== me)
    fail("the reply: " + JSON.stringify(answer[0]));
if (list.indexOf(answer[0]) !== list.indexOf(root[0]) + 1) fail("the reply came back in another place");

const typed = list.filter((m) => m.text === "a b c");
if (typed.length !== 1 || typed[0].parent) fail("the keyboard-only message: " + JSON.stringify(list.map((m) => m.text)));
console.log("ok");
