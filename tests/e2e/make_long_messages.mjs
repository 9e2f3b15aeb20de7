// Writes, with Automerge itself, the chat document of another client whose
// channel holds a 65,536-character word and an 8 MB text.
//   node make_long_messages.mjs OUT
import { writeFileSync } from "node:fs";
import { saveLongMessagesDoc } from "../interop/lib/long_messages.mjs";

writeFileSync(process.argv[2], saveLongMessagesDoc({ wordLength: 65536, textBytes: 8 * 1024 * 1024 }));
