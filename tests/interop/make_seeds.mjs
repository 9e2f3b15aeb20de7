// Writes JS-made documents, change chunks, sync messages and sync states, and
// chat documents for the fuzzer that draws them, as a fuzzing seed corpus:
//   node make_seeds.mjs DOCS_DIR CHANGES_DIR [SYNC_DIR] [CHAT_DIR]
import fs from "node:fs";
import path from "node:path";
import * as A from "@automerge/automerge";
import { threeActorDocs, ACTORS } from "./lib/fixtures.mjs";
import { applyScript } from "./lib/script.mjs";
import { chatScript } from "./lib/chat_fixture.mjs";
import { compressChange } from "./lib/chunks.mjs";
import { longMessagesDoc } from "./lib/long_messages.mjs";

const [docsDir, changesDir, syncDir, chatDir] = process.argv.slice(2);
if (!docsDir || !changesDir) {
  console.error("usage: node make_seeds.mjs DOCS_DIR CHANGES_DIR");
  process.exit(2);
}
fs.mkdirSync(docsDir, { recursive: true });
fs.mkdirSync(changesDir, { recursive: true });

const docs = { ...threeActorDocs(), chat: applyScript(A.init({ actor: ACTORS.bob }), chatScript(6)) };
for (const [name, doc] of Object.entries(docs)) {
  fs.writeFileSync(path.join(docsDir, `${name}.automerge`), A.save(doc));
}
fs.writeFileSync(path.join(docsDir, "grown.automerge"),
  Buffer.concat([A.save(docs.base), ...A.getChanges(docs.base, docs.merged).map((c) => Buffer.from(c))]));

A.getAllChanges(docs.merged).forEach((change, i) => {
  fs.writeFileSync(path.join(changesDir, `change-${i}.bin`), change);
  fs.writeFileSync(path.join(changesDir, `deflated-${i}.bin`), compressChange(change));
});
// Every message of a sync between two diverged documents, and the states.
if (syncDir) {
  fs.mkdirSync(syncDir, { recursive: true });
  let a = A.clone(docs.merged), b = A.clone(docs.base);
  b = A.change(b, (d) => { d.fromB = "b"; });
  let sa = A.initSyncState(), sb = A.initSyncState(), n = 0, message;
  for (let round = 0; round < 10; round++) {
    [sa, message] = A.generateSyncMessage(a, sa);
    if (message) { fs.writeFileSync(path.join(syncDir, `message-${n++}.bin`), message); [b, sb] = A.receiveSyncMessage(b, sb, message); }
    [sb, message] = A.generateSyncMessage(b, sb);
    if (message) { fs.writeFileSync(path.join(syncDir, `message-${n++}.bin`), message); [a, sa] = A.receiveSyncMessage(a, sa, message); }
  }
  fs.writeFileSync(path.join(syncDir, "state.bin"), A.encodeSyncState(sa));
}
if (chatDir) {
  fs.mkdirSync(chatDir, { recursive: true });
  fs.writeFileSync(path.join(chatDir, "chat.automerge"), A.save(docs.chat));
  fs.writeFileSync(path.join(chatDir, "long.automerge"), A.save(longMessagesDoc({ wordLength: 5000, textBytes: 20000 })));
  fs.writeFileSync(path.join(chatDir, "short.automerge"), A.save(longMessagesDoc({ wordLength: 40, textBytes: 300 })));
}
console.log(`seeds written to ${docsDir} and ${changesDir}`);
