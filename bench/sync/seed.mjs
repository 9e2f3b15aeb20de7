// Stores a document file where the sync server keeps its documents, before the
// server starts; prints its URL and heads.
//   node seed.mjs STORAGE_DIR FILE
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

const require = createRequire(new URL("../../tests/interop/package.json", import.meta.url));
const { Repo } = require("@automerge/automerge-repo");
const { NodeFSStorageAdapter } = require("@automerge/automerge-repo-storage-nodefs");
const A = require("@automerge/automerge");

const [dir, file] = process.argv.slice(2);
const repo = new Repo({ storage: new NodeFSStorageAdapter(dir) });
const handle = repo.import(new Uint8Array(readFileSync(file)));
await repo.flush();
console.log(handle.url);
console.log(A.getHeads(handle.doc()).sort().join(","));
process.exit(0);
