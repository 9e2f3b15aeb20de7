// A chat document as another client might write it: one workspace and channel
// whose messages include a word of `wordLength` characters and a pasted text
// of `textBytes` bytes, between two short messages. The long word also has a
// thread reply, an edit in its history and a mention, so every view of a
// body (timeline, thread, edit history) meets it.
import * as A from "@automerge/automerge";

const S = (v) => new A.ImmutableString(v);

function pastedText(bytes) {
  const lines = [];
  for (let i = 0, length = 0; length < bytes; i++) {
    lines.push(`line ${i} of a very long paste written by another client, far over the size any message may have`);
    length += lines[i].length + 1;
  }
  return lines.join("\n").slice(0, bytes);
}

const message = (id, ts, text, extra = {}) => ({
  id: S(id), author: S("u_other"), ts, parent: S(""), edited: false, text,
  reactions: [], mentions: [], history: [], ...extra,
});

export function longMessagesDoc({ wordLength, textBytes }) {
  let doc = A.from({
    seeded: true,
    users: { u_other: { name: S("Other Client"), initials: S("OC"), color_idx: 2, status: S("online") } },
    workspaces: { ws_long: { name: S("Long"), glyph: S("LO"), color_idx: 1, order: 0 } },
    categories: { cat_long: { workspace: S("ws_long"), name: S("Text"), order: 0, collapsed: false } },
    channels: {
      c_long: { workspace: S("ws_long"), category: S("cat_long"), name: S("long"), topic: S(""), kind: S("text"), order: 0 },
    },
    messages: { c_long: [] },
    voice: {},
    read: {},
  });
  const word = "@Other " + "x".repeat(wordLength);
  const texts = [
    message("m_before", 1782470000, "before the long ones"),
    message("m_word", 1782470060, word, {
      edited: true,
      history: [{ ts: 1782470100, text: S("y".repeat(wordLength)) }],
      mentions: [{ user: S("u_other"), start: 0, len: 6, agent: false }],
    }),
    message("m_reply", 1782470090, "x".repeat(wordLength), { parent: S("m_word") }),
    message("m_huge", 1782470120, pastedText(textBytes)),
    message("m_after", 1782470180, "after the long ones"),
  ];
  for (const m of texts) doc = A.change(doc, (d) => { d.messages.c_long.push(m); });
  return doc;
}

export const saveLongMessagesDoc = (sizes) => A.save(longMessagesDoc(sizes));
