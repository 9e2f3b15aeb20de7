// The npm package loading a saved document, measured as load_document does.
//   node js_load.mjs FILE
// Prints one JSON object: load_cpu_ms, load_wall_ms, load_peak_mb, loaded_rss_mb.
import fs from "node:fs";
import A from "./automerge.mjs";

function peakMb() {
  const match = /VmHWM:\s+(\d+) kB/.exec(fs.readFileSync("/proc/self/status", "utf8"));
  return match ? Number(match[1]) / 1024 : 0;
}

const bytes = new Uint8Array(fs.readFileSync(process.argv[2]));
fs.writeFileSync("/proc/self/clear_refs", "5");
const cpuStart = process.cpuUsage();
const start = performance.now();
const doc = A.load(bytes);
const wall = performance.now() - start;
const cpu = process.cpuUsage(cpuStart);
console.log(JSON.stringify({
  load_cpu_ms: Math.round((cpu.user + cpu.system) / 100) / 10,
  load_wall_ms: Math.round(wall * 10) / 10,
  load_peak_mb: Math.round(peakMb() * 10) / 10,
  loaded_rss_mb: Math.round(process.memoryUsage().rss / 1048576 * 10) / 10,
  heads: A.getHeads(doc).length,
}));
