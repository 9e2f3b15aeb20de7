// Checks that the long bodies survived the window, with Automerge itself.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../interop/package.json"));
const Automerge = require("@automerge/automerge");

const doc = Automerge.load(new Uint8Array(readFileSync(process.argv[2])));
const fail = (why) => { console.error("FAIL: " + why); process.exit(1); };
const byId = Object.fromEntries(doc.messages.c_long.map((m) => [String(m.id), String(m.text)]));
if (byId.m_word?.length !== "@Other ".length + 65536) fail("the long word changed: " + byId.m_word?.length);
if (byId.m_huge?.length !== 8 * 1024 * 1024) fail("the 8 MB text changed: " + byId.m_huge?.length);
if (byId.m_after !== "after the long ones") fail("the last message changed");
console.log("ok");
