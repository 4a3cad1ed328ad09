#!/usr/bin/env python3
"""SIGKILL soak of the preference store: plays the game through the headless runner, kills it at random
moments, reopens the store and checks that every change made more than 0.5 s before the kill survived
and that no store file was moved aside.

The game is played from a pipe, one command at a time, each followed by `dump`: the dump's `prefs` is the
store as the game holds it once the command is done, so every change the oracle checks has a time no
earlier than the moment it was made (the dump's arrival). Play is a random mix of armory purchases
(`press`, now and then `click`), settings changes (`set-value`, `back`), mission wins (`kill`), direct
`pref` writes and, unless --no-idle, idle waits of a few seconds in which no frame runs. Without
--no-idle two kills in five come at any moment (idle waits included), the others while a frame-running
command runs.

The oracle: after a kill the next start's first dump is the store as reopened. A change of KEY to VALUE
(seen between two dumps) is unwritten when the reopened store has KEY absent or at a value it had only
before that change; a value it never had in the session is newer (written by the command that was
running at the kill) and counts as kept. A change older than 0.5 s that is unwritten is lost, unless the
command running at the kill could itself have put the older value back (it is a command that touched
KEY earlier in the soak). Usage: soak.py --binary PATH [--no-idle] [--seed S] N
"""

import argparse
import json
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

DURABLE_AFTER = 0.5  # seconds: a change older than this at the kill must survive
STORE = "prefs.sqlite3"
STORE_COMPANIONS = {STORE, STORE + "-wal", STORE + "-shm", STORE + "-journal"}
FRAME_COMMANDS = {"boot", "scene", "frames", "seconds", "kill", "autoplay"}


class RunnerFailed(Exception):
    pass


class Session:
    """One run of the game on the soak's store, driven one command at a time."""

    def __init__(self, binary, data_dir, seed, log_path):
        self.log = open(log_path, "wb")
        self.proc = subprocess.Popen(
            [binary, "--headless", "--script", "-", "--data-dir", data_dir, "--language", "English",
             "--seed", str(seed)],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=self.log, bufsize=0)
        self.buffer = b""
        self.in_flight = None  # the command sent and not yet answered by its dump

    def send(self, command):
        self.in_flight = command
        try:
            self.proc.stdin.write((command + "\ndump\n").encode())
        except BrokenPipeError:
            self.fail(command)

    def wait_dump(self, deadline):
        """The dump after the command in flight, or None when `deadline` (monotonic) comes first."""
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.proc.stdout], [], [], min(left, 60.0))
            if not ready:
                continue
            chunk = os.read(self.proc.stdout.fileno(), 1 << 20)
            if not chunk:
                self.fail(self.in_flight)
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        self.in_flight = None
        return json.loads(line)

    def kill(self):
        moment = time.monotonic()
        self.proc.send_signal(signal.SIGKILL)
        self.close()
        return moment

    def close(self):
        self.proc.wait()
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except BrokenPipeError:
                pass
        self.log.close()

    def fail(self, command):
        self.proc.wait()
        self.log.close()
        with open(self.log.name, "rb") as f:
            tail = f.read()[-2000:].decode(errors="replace")
        raise RunnerFailed(f"the runner ended (exit {self.proc.returncode}) at {command!r}:\n{tail}")


def shape(command):
    """A command with its numbers left out: commands of one shape touch the same keys."""
    return re.sub(r"(?<![\w.])-?\d+(\.\d+)?(?![\w.])", "N", command)


class Player:
    """Chooses what the player does next; each action is a list of commands (None: an idle wait)."""

    def __init__(self, rng, idle):
        self.rng = rng
        self.idle = idle
        self.counter = 0

    def next_action(self):
        kinds = ["purchase", "settings", "mission", "prefs"] + (["idle"] if self.idle else [])
        kind = self.rng.choice(kinds)
        if kind == "purchase":
            gun = self.rng.choice([1, 3, 4, 5])
            steps = ["scene MainMenu", "frames 3", "press MainMenuManager.ShopButtonPressed", "frames 3",
                     f"press WeaponsMenu.Gun{gun}ButtonPressed", "frames 2", f"BUY {gun}", "frames 1"]
            if self.rng.random() < 0.5:  # sell it back by hand, so that it can be bought again
                steps.insert(0, f"pref int IsGunSold{gun} 0")
            return steps
        if kind == "settings":
            return ["scene MainMenu", "frames 3", "press MainMenuManager.SettingButtonPressed", "frames 3",
                    f"set-value Setting_script.SetQuality {self.rng.randint(0, 5)}",
                    f"set-value Setting_script.SetFrameRate {self.rng.randint(0, 3)}",
                    f"set-value Setting_script.mute {self.rng.randint(0, 1)}",
                    f"set-value Setting_script.AdjustSliderSensitivity {self.rng.uniform(1, 9):.3f}",
                    "back", "frames 2"]
        if kind == "mission":
            return [f'scene "Mission {self.rng.randint(1, 5)}"', "seconds 0.5", "KILL-ALL", "seconds 2"]
        if kind == "prefs":
            self.counter += 1
            n = self.counter
            return [f"pref int soak.count {n}", f'pref string soak.note "note {n}"',
                    f"pref float soak.ratio {n}.25"]
        return [None]

    def resolve(self, command, last_dump):
        """KILL-ALL becomes `kill` of the enemies the running mission still needs; BUY G a tap on gun G's
        buy button when it can be tapped (money enough, not owned), else its `click` now and then (which
        buys whatever the money, as the back key would), else nothing (None)."""
        if command == "KILL-ALL":
            mission = last_dump.get("mission") or {}
            needed = mission.get("randomEnimes", 1) - last_dump["statics"].get("LevelManager.EnimesToKill", 0)
            return f"kill {max(1, needed)}"
        if command.startswith("BUY "):
            gun = command.split()[1]
            button = next((o for o in last_dump["objects"] if o["path"].endswith(f"Gun{gun}/BuyButton")), {})
            if button.get("interactable") and button.get("shown"):
                return f"press BuyGun{gun}.buyGun"
            return f"click BuyGun{gun}.buyGun" if self.rng.random() < 0.2 else None
        return command


class Oracle:
    def __init__(self):
        self.touched = {}  # command shape -> keys it changed when it ran to the end
        self.kills = self.idle_kills = self.checked = self.lost = self.lost_after_idle = self.moved = 0
        self.worst_unwritten = 0.0
        self.losses = []

    def learn(self, command, before, after):
        keys = self.touched.setdefault(shape(command), set())
        keys.update(k for k in set(before) | set(after) if before.get(k) != after.get(k))

    def may_restore(self, in_flight, key):
        """Whether the command running at the kill could have written an older value of `key` back."""
        if in_flight is None:
            return False
        keys = self.touched.get(shape(in_flight))
        return keys is None or key in keys

    def check(self, number, history, idles, in_flight, killed_at, reopened, data_dir):
        """`history`: [(time, prefs)] of the session, its first entry the store as the session opened it;
        `idles`: the (start, end) of its idle waits."""
        self.kills += 1
        if in_flight is None:
            self.idle_kills += 1
        moved = sorted(f for f in os.listdir(data_dir) if f.startswith(STORE) and f not in STORE_COMPANIONS)
        self.moved += len(moved)
        for f in moved:
            self.losses.append(f"kill {number}: the store file was moved aside as {f}")
        missing = object()
        for j in range(1, len(history)):
            at, prefs = history[j]
            previous = history[j - 1][1]
            age = killed_at - at
            for key in set(prefs) | set(previous):
                if prefs.get(key, missing) == previous.get(key, missing):
                    continue
                found = reopened.get(key, missing)
                newer = [h[1].get(key, missing) for h in history[j:]]
                older = [h[1].get(key, missing) for h in history[:j]]
                unwritten = found not in newer and found in older
                if age > DURABLE_AFTER and not self.may_restore(in_flight, key):
                    self.checked += 1
                    if unwritten:
                        self.lost += 1
                        idle = sum(min(end, killed_at) - begin for begin, end in idles if begin >= at)
                        self.lost_after_idle += idle > 0
                        shown = "absent" if found is missing else json.dumps(found)
                        self.losses.append(
                            f"kill {number} ({'idle' if in_flight is None else 'during ' + repr(in_flight)}): "
                            f"{key} = {json.dumps(prefs.get(key))} made {age:.2f} s before the kill, "
                            f"reopened as {shown}" + (f"; {idle:.2f} s of idle waits came after it" if idle else ""))
                if unwritten:
                    self.worst_unwritten = max(self.worst_unwritten, age)


def play_until_killed(session, player, rng, history, idles, oracle, kill_at, anywhere):
    """Plays until the kill moment; returns the command in flight then (None: the game sat idle). Unless
    `anywhere`, the kill comes only while a frame-running command runs (a later one when the moment
    falls elsewhere)."""
    last = history[-1][1]
    last_dump = history[-1][2]
    while True:
        for command in player.next_action():
            if command is None:
                pause = rng.uniform(1.0, 3.5)
                began = time.monotonic()
                if anywhere and began + pause >= kill_at:
                    idles.append((began, kill_at))
                    time.sleep(max(0.0, kill_at - began))
                    return None
                time.sleep(pause)
                idles.append((began, time.monotonic()))
                continue
            command = player.resolve(command, last_dump)
            if command is None:
                continue
            session.send(command)
            can_kill = anywhere or command.split()[0] in FRAME_COMMANDS
            dump = session.wait_dump(kill_at if can_kill else float("inf"))
            if dump is None:
                return command
            prefs = dump["prefs"]
            oracle.learn(command, last, prefs)
            history.append((time.monotonic(), prefs, dump))
            last, last_dump = prefs, dump


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kills", type=int, help="how many times to kill the game")
    parser.add_argument("--binary", required=True, help="the hundred-missions program")
    parser.add_argument("--no-idle", action="store_true", help="no idle waits: kill only while frames run")
    parser.add_argument("--seed", type=int, default=None, help="the soak's random seed (default: the clock)")
    parser.add_argument("--longest", type=float, default=5.0, help="the longest run before a kill, seconds")
    parser.add_argument("--keep", action="store_true", help="keep the data folder and the logs")
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="hm-soak-")
    data_dir = os.path.join(work, "data")
    os.mkdir(data_dir)
    player = Player(rng, idle=not args.no_idle)
    oracle = Oracle()
    print(f"soak: {args.kills} kills, seed {seed}, {'no idle waits' if args.no_idle else 'idle waits included'}, "
          f"folder {work}", flush=True)
    status = 0
    try:
        pending = None  # (kill number, history, in flight, kill moment) of the kill to check at the next start
        for number in range(1, args.kills + 2):
            session = Session(args.binary, data_dir, seed + number, os.path.join(work, f"run-{number % 2}.log"))
            session.send("frames 0")
            start = session.wait_dump(float("inf"))
            opened = start["prefs"]
            if pending:
                oracle.check(*pending, opened, data_dir)
            if number > args.kills:
                session.proc.stdin.close()
                session.close()
                break
            history = [(time.monotonic(), opened, start)]
            idles = []
            kill_at = time.monotonic() + rng.uniform(0.2, args.longest)
            # With idle waits, two kills in five may come at any moment, idle waits included.
            anywhere = not args.no_idle and rng.random() < 0.4
            in_flight = play_until_killed(session, player, rng, history, idles, oracle, kill_at, anywhere)
            killed_at = session.kill()
            pending = (number, [(h[0], h[1]) for h in history], idles, in_flight, killed_at)
    except RunnerFailed as e:
        print(f"soak: FAILED: {e}", file=sys.stderr)
        status = 2
    for line in oracle.losses:
        print(f"soak: LOST: {line}")
    print(f"soak: {oracle.kills} kills ({oracle.idle_kills} while idle), {oracle.checked} changes checked, "
          f"worst age of an unwritten change {oracle.worst_unwritten:.2f} s, {oracle.lost} lost changes "
          f"({oracle.lost_after_idle} of them after an idle wait), {oracle.moved} moved files")
    if oracle.lost or oracle.moved:
        status = 1
    if status == 0 and not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    else:
        print(f"soak: the data folder and logs are kept in {work}")
    return status


if __name__ == "__main__":
    sys.exit(main())
