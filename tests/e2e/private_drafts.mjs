// The documents of private_draft.sh, written and read with Automerge itself.
//   node private_drafts.mjs old OUT      a shared document with a draft, as an earlier version left it
//   node private_drafts.mjs typed DATA   the draft is private, the shared document has none
//   node private_drafts.mjs sent DATA    the draft was sent and is empty
import { readFileSync, writeFileSync, existsSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../interop/package.json"));
const Automerge = require("@automerge/automerge");

const [step, where] = process.argv.slice(2);
const fail = (why) => { console.error("FAIL: " + why); process.exit(1); };
const load = (file) => JSON.parse(JSON.stringify(Automerge.load(new Uint8Array(readFileSync(path.join(where, file))))));
const old = "left by an old version";
const typed = old + " and typed now";

if (step === "old") {
    writeFileSync(where, Automerge.save(Automerge.from({ drafts: { c_general: old } })));
} else if (step === "typed") {
    const shared = load("workspace.automerge");
    if ("drafts" in shared) fail("the shared document still has drafts: " + JSON.stringify(shared.drafts));
    if (JSON.stringify(shared).includes("typed now")) fail("the typed text reached the shared document");
    if (!existsSync(path.join(where, "private.automerge"))) fail("no private.automerge");
    const own = load("private.automerge");
    if (own.drafts?.c_general !== typed) fail("private draft " + JSON.stringify(own.drafts));
    if (own.open?.channel !== "c_general" || own.open?.workspace !== "ws_home") fail("open conversation " + JSON.stringify(own.open));
} else if (step === "sent") {
    const shared = load("workspace.automerge");
    const sent = (shared.messages?.c_general ?? []).filter((m) => m?.text === typed);
    if (sent.length !== 1) fail("the restored draft was not sent: " + JSON.stringify(shared.messages?.c_general));
    if ("drafts" in shared) fail("the shared document has drafts again");
    const own = load("private.automerge");
    if (own.drafts?.c_general) fail("the sent draft is still there: " + JSON.stringify(own.drafts));
} else {
    fail("unknown step " + step);
}
console.log("ok");
