// The automerge-repo sync server the app shares documents through, for tests
// and benchmarks: relays and stores documents, pushes none unasked.
//   node sync_server.mjs STORAGE_DIR [PORT]
// Prints "listening PORT" once it accepts connections (PORT 0: any free port).
import { Repo } from "@automerge/automerge-repo";
import { NodeWSServerAdapter } from "@automerge/automerge-repo-network-websocket";
import { NodeFSStorageAdapter } from "@automerge/automerge-repo-storage-nodefs";
import { WebSocketServer } from "ws";

const [dir, port = "0"] = process.argv.slice(2);
if (!dir) {
  console.error("usage: node sync_server.mjs STORAGE_DIR [PORT]");
  process.exit(2);
}
const server = new WebSocketServer({ host: "127.0.0.1", port: Number(port) });
server.on("listening", () => console.log(`listening ${server.address().port}`));
new Repo({
  network: [new NodeWSServerAdapter(server)],
  storage: new NodeFSStorageAdapter(dir),
  peerId: "sync-server",
  sharePolicy: async () => false,
});
// The WebSocket adapter throws on a message that is not CBOR; one bad client
// must not take every other peer's server down.
process.on("uncaughtException", (error) => console.error("sync server: dropped a bad message:", error.message));
for (const signal of ["SIGINT", "SIGTERM"]) process.on(signal, () => process.exit(0));
