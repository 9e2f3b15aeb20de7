// Checks what workspace_life.sh did through the window, with Automerge itself.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, "../interop/package.json"));
const Automerge = require("@automerge/automerge");

const doc = JSON.parse(JSON.stringify(Automerge.load(new Uint8Array(readFileSync(process.argv[2])))));
const [message, key] = process.argv.slice(3);
const fail = (why) => { console.error("FAIL: " + why); process.exit(1); };

const made = Object.entries(doc.workspaces ?? {}).filter(([, ws]) => ws.name === "Studio");
if (made.length !== 1) fail("expected one workspace named Studio: " + JSON.stringify(doc.workspaces));
const [id, ws] = made[0];
if (!/^ws_[0-9a-f]{32}$/.test(id) || ws.glyph !== "SO" || Number(ws.order) <= Number(doc.workspaces.ws_home.order))
    fail("workspace " + id + " " + JSON.stringify(ws));

const categories = Object.entries(doc.categories).filter(([, c]) => c.workspace === id);
const named = (name) => categories.find(([, c]) => c.name === name)?.[0];
if (categories.length !== 2 || !named("Channels") || !named("Voice")) fail("categories " + JSON.stringify(categories));
const channels = Object.entries(doc.channels).filter(([, c]) => c.workspace === id);
const general = channels.find(([, c]) => c.name === "general" && c.kind === "text" && c.category === named("Channels"));
const lounge = channels.find(([, c]) => c.name === "Lounge" && c.kind === "voice" && c.category === named("Voice"));
if (channels.length !== 2 || !general || !lounge) fail("channels " + JSON.stringify(channels));

const posted = doc.messages[general[0]] ?? [];
const pinned = posted.find((m) => m.id === message);
if (!pinned || pinned.text !== "pin me" || pinned.pinned !== true) fail("pinned message " + JSON.stringify(posted));
const dropped = posted.find((m) => m.attachment);
if (!dropped || dropped.attachment.kind !== "image" || dropped.attachment.name !== "dropped shot.png"
    || dropped.attachment.blob !== key || Number(dropped.attachment.w) !== 40 || Number(dropped.attachment.h) !== 30)
    fail("dropped picture " + JSON.stringify(dropped));
console.log("ok");
