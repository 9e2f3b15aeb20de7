"""Timings read off the windows' accessibility trees.

  measure.py first-sync A11Y_FILE START_NS     ms from START_NS until "Synced"
  measure.py latency SENDER_WIN RECEIVER_A11Y N
      N messages typed in one window, each from Enter until the other window's
      tree shows it; prints the median and the 99th percentile in ms.
"""
import json
import os
import statistics
import subprocess
import sys
import time


def nodes(path):
    try:
        with open(path) as f:
            root = json.load(f)
    except (OSError, ValueError):
        return
    stack = [root]
    while stack:
        node = stack.pop()
        yield node
        stack.extend(node.get("children", []))


def shows(path, node_id, text):
    return any(n.get("id", "").startswith(node_id) and text in n.get("label", "") for n in nodes(path))


def wait_for(path, node_id, text, timeout=120):
    # The tree is parsed only when the window rewrote it: parsing it in a
    # tight loop would take a core from the windows being measured.
    end = time.monotonic() + timeout
    seen = None
    while time.monotonic() < end:
        try:
            stamp = os.stat(path).st_mtime_ns
        except OSError:
            stamp = None
        if stamp != seen:
            seen = stamp
            if shows(path, node_id, text):
                return time.monotonic_ns()
        time.sleep(0.001)
    sys.exit(f"measure: no {node_id} showing {text!r} in {path}")


def first_sync(a11y, start_ns):
    done = wait_for(a11y, "sync-status", "Synced")
    print(round((done - int(start_ns)) / 1e6))


def latency(window, a11y, count):
    delays = []
    for i in range(int(count)):
        # People do not send a message every 200 ms; the server batches its
        # relays at 10 Hz, so a faster cadence would measure its batching.
        time.sleep(0.3)
        text = f"latency probe {i:03d}"
        subprocess.run(["xdotool", "type", "--window", window, "--delay", "1", text], check=True)
        time.sleep(0.05)
        start = time.monotonic_ns()
        subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)
        delays.append((wait_for(a11y, "message:", text, timeout=30) - start) / 1e6)
    delays.sort()
    p99 = delays[min(len(delays) - 1, round(0.99 * (len(delays) - 1)))]
    print(f"median {statistics.median(delays):.1f} ms, p99 {p99:.1f} ms, max {delays[-1]:.1f} ms over {len(delays)}")


if __name__ == "__main__":
    {"first-sync": first_sync, "latency": latency}[sys.argv[1]](*sys.argv[2:])
