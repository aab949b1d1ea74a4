#!/usr/bin/env python3
"""scripts/layers over the repository (it must pass) and over small trees that break each kind
of rule once (each must fail, naming the include)."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LAYERS = os.path.join(ROOT, "scripts", "layers")


def run(root):
    return subprocess.run([sys.executable, LAYERS, root], capture_output=True, text=True)


TREES = []


def tree(files):
    top = tempfile.mkdtemp(prefix="layers-")
    TREES.append(top)
    for rel, text in files.items():
        path = os.path.join(top, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
    return top


# (what breaks, the file, its include): each alone in a tree must fail.
BAD = [
    ("a floor up", "engine/core/A.cpp", "game/core/Singleton.h"),
    ("sdk into game", "sdk/ads/A.cpp", "game/ads/AdsManager.h"),
    ("the shared framework into the session", "game/core/A.cpp", "game/session/GameManager.h"),
    ("the shared framework into audio", "game/core/Screens.cpp", "game/audio/AudioManager.h"),
    ("a subsystem into the scenes", "game/promo/A.cpp", "game/scenes/UiKit.h"),
    ("promo into the session", "game/promo/DialogManager.cpp", "game/session/GameManager.h"),
    ("an unlisted field file into the session", "game/field/Coin.cpp",
     "game/session/GameManager.h"),
    ("the session into the scenes", "game/session/A.cpp", "game/scenes/Scrollview.h"),
    ("render into the platform", "engine/render/Camera.cpp", "engine/platform/Platform.h"),
    ("render into the interface", "engine/render/RenderSystem.cpp", "engine/ui/UI.h"),
    ("a room no row names", "game/newroom/A.cpp", "game/core/Singleton.h"),
]

# Includes the rules let through.
GOOD = {
    "app/A.cpp": '#include "game/session/GameManager.h"\n#include "engine/loop/Engine.h"\n',
    "game/session/A.cpp": '#include "game/field/Gun.h"\n#include "game/promo/OtherApp.h"\n',
    "game/field/Gun.cpp": '#include "game/session/GameManager.h"\n#include "game/audio/Sounds.h"\n',
    "game/scenes/A.cpp": '#include "game/session/GameManager.h"\n',
    "engine/ui/A.cpp": '#include "engine/render/Screen.h"\n#include <SDL.h>\n',
    "engine/scene/World.h": '#include "engine/tasks/TaskScheduler.h"\n',
}


def main():
    failures = []
    repo = run(ROOT)
    if repo.returncode != 0:
        failures.append("the repository breaks its layers:\n" + repo.stdout)
    good = run(tree(GOOD))
    if good.returncode != 0:
        failures.append("allowed includes were refused:\n" + good.stdout)
    for what, rel, header in BAD:
        bad = run(tree({**GOOD, rel: f'#include "{header}"\n'}))
        if bad.returncode != 1 or f"{rel}:1: {header}" not in bad.stdout:
            failures.append(f"{what} ({rel} -> {header}) went unnoticed:\n{bad.stdout}")
    for top in TREES:
        shutil.rmtree(top, ignore_errors=True)
    for f in failures:
        print("FAILED:", f)
    print(f"{len(BAD) + 2 - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
