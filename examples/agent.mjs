// An agent beside the app: joins the shared workspace by its URL, posts a
// message with a work card in #general and moves through its steps, one a second.
//   node examples/agent.mjs ws://127.0.0.1:3030 automerge:...
// Run it from the repository root after `npm ci --prefix tests/interop`.
import { createRequire } from "node:module";

const require = createRequire(new URL("../tests/interop/package.json", import.meta.url));
const { Repo } = require("@automerge/automerge-repo");
const { BrowserWebSocketClientAdapter } = require("@automerge/automerge-repo-network-websocket");
const { ImmutableString: S } = require("@automerge/automerge");

const [server, url] = process.argv.slice(2);
if (!server || !url?.startsWith("automerge:")) {
  console.error("usage: node examples/agent.mjs SERVER_URL automerge:DOCUMENT");
  process.exit(2);
}

const agent = "u_agent_summary";
const steps = ["Read the channel", "Group the threads", "Draft the summary", "Post it"];
const now = () => Math.floor(Date.now() / 1000);
const json = (value) => new S(JSON.stringify(value));

const repo = new Repo({ network: [new BrowserWebSocketClientAdapter(server)] });
const handle = await repo.find(url);
const id = `m_agent${Date.now().toString(16)}`;

handle.change((doc) => {
  doc.users[agent] ??= { name: new S("Summary agent"), initials: new S("SA"), color_idx: 5, status: new S("online"), agent: true };
  doc.messages.c_general ??= [];
  doc.messages.c_general.push({
    id: new S(id), author: new S(agent), ts: now(), parent: new S(""), edited: false,
    text: "Summarising today's conversation…", reactions: [], mentions: [], history: [],
    work: {
      transition: json({ state: { state: "taken" }, since: now() }),
      reasoning: json({ route: "model", why: "Asked for a daily summary" }),
      trace: {},
    },
  });
});

// While it works the agent is present, as the windows are: an ephemeral message
// the server relays to everyone on the document.
const presence = (status) => handle.broadcast({ presence: { user: agent, name: "Summary agent", status } });
presence("online");

const message = (doc) => doc.messages.c_general.find((m) => String(m.id) === id);
for (const [i, label] of steps.entries()) {
  await new Promise((r) => setTimeout(r, 1000));
  presence("online");
  handle.change((doc) => {
    const work = message(doc).work;
    work.trace[`step-${i}`] = { present: true, sequence: i, resource: new S("chat.channel:c_general"),
                                label: new S(label), outcome: json({ outcome: "applied" }) };
    const last = i === steps.length - 1;
    work.transition = json(last ? { state: { state: "done", did: "Posted the summary" }, since: now() }
                                : { state: { state: "doing", did: label, about: steps[i + 1] }, since: now() });
  });
  console.log(`step ${i + 1}/${steps.length}: ${label}`);
}
presence("offline");
await new Promise((r) => setTimeout(r, 1000)); // let the last change reach the server
process.exit(0);
