// Checks, with Automerge itself, that a saved workspace holds the example
// agent's message with its work done and every step traced.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(new URL("../interop/package.json", import.meta.url));
const Automerge = require("@automerge/automerge");

const doc = Automerge.load(new Uint8Array(readFileSync(process.argv[2])));
const fail = (why) => { console.error("FAIL: " + why); process.exit(1); };
const message = doc.messages.c_general.find((m) => String(m.author) === "u_agent_summary");
if (!message) fail("no message from the agent");
const state = JSON.parse(String(message.work.transition)).state;
if (state.state !== "done") fail("the work is " + JSON.stringify(state));
const steps = Object.values(message.work.trace).map((s) => String(s.label));
if (steps.length !== 4) fail("traced steps: " + JSON.stringify(steps));
console.log("ok");
