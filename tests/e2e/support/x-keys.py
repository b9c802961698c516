#!/usr/bin/env python3
"""Presses key chords in the X11 window titled sys.argv[1] as a keyboard does, through XTest: each
further argument is a chord such as "Shift+Tab" or "Control+Shift+Tab" (X keysym names), its keys
held down in order and let go in reverse. WebDriver's own key actions reach the page as the keys
it names; only real key events show what the toolkit makes of a chord (Shift+Tab: ISO_Left_Tab)."""
import ctypes
import sys

from x_display import windows, x, xtst

x.XStringToKeysym.restype = ctypes.c_ulong
x.XKeysymToKeycode.restype = ctypes.c_ubyte

MODIFIERS = {"Shift": "Shift_L", "Control": "Control_L", "Alt": "Alt_L"}
REVERT_TO_PARENT = 2
CURRENT_TIME = 0


def find(display, title):
    name = ctypes.c_char_p()
    for window in windows(display, x.XDefaultRootWindow(display)):
        if x.XFetchName(display, ctypes.c_ulong(window), ctypes.byref(name)) and name.value == title:
            return window
    sys.exit("no window titled " + title.decode())


def keycode(display, name):
    code = x.XKeysymToKeycode(display, x.XStringToKeysym(MODIFIERS.get(name, name).encode()))
    if not code:
        sys.exit("no key " + name)
    return code


def main():
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    if not display.value:
        sys.exit("no display")
    x.XSetInputFocus(display, ctypes.c_ulong(find(display, sys.argv[1].encode())), REVERT_TO_PARENT, CURRENT_TIME)
    for chord in sys.argv[2:]:
        codes = [keycode(display, name) for name in chord.split("+")]
        for code in codes:
            xtst.XTestFakeKeyEvent(display, code, 1, CURRENT_TIME)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(display, code, 0, CURRENT_TIME)
    x.XSync(display, 0)


main()
