#!/usr/bin/python3
"""Starts the screen reader on the test desktop with its speech written to a file.

    run_orca.py PREFS_DIR DEBUG_FILE

It runs the screen reader's own main loop, as its launcher does, with a
private preferences folder and with this folder's speech_to_file module as
its speech server; KELVANTO_SPEECH_FILE names the file of what it says.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from orca import debug  # noqa: E402


def main():
    prefs_dir, debug_file = sys.argv[1:3]
    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(debug_file, "w", buffering=1)
    from orca import orca
    manager = orca.getSettingsManager()
    manager.activate(prefs_dir, {
        "speechServerFactory": "speech_to_file",
        "speechFactoryModules": ["speech_to_file"],
        "speechServerInfo": None,
        "enableSpeech": True,
        "enableBraille": False,
        "enableSound": False,
    })
    return orca.main()


if __name__ == "__main__":
    sys.exit(main())
