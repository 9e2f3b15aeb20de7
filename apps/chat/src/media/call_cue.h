#pragma once

// The short tones played on joining (C5) and leaving (G5) a call.

#include <string>

typedef struct _GstElement GstElement;

namespace chat::media {

std::string call_cue_pipeline(bool joining);

class CuePlayer {
public:
    CuePlayer() = default;
    ~CuePlayer();
    CuePlayer(CuePlayer const&) = delete;
    CuePlayer& operator=(CuePlayer const&) = delete;

    // Plays the tone; without GStreamer, or when the pipeline cannot be made,
    // nothing plays.
    void play(bool joining);

private:
    // The player keeps the latest tone; the thread that stops it after
    // 260 ms holds only a weak reference, so a dropped player ends it first.
    GstElement* m_last = nullptr;
};

} // namespace chat::media
