#!/usr/bin/env python3
"""Moves and clicks the X11 pointer as a mouse does, through XTest, and looks for a shown tooltip.
Each argument is a step: "X,Y" moves the pointer there (screen pixels), "click" presses and lets go
of the left button, "wait:MS" waits, "tooltip" prints "shown" when a tooltip window is mapped, else
"hidden". WebDriver's pointer actions never reach the toolkit, so only real pointer events show the
tooltips it draws."""
import ctypes
import sys
import time

from x_display import windows, x, xtst

x.XInternAtom.restype = ctypes.c_ulong

LEFT_BUTTON = 1
CURRENT_TIME = 0
IS_VIEWABLE = 2
XA_ATOM = 4
# A click held as briefly as a hand does.
PRESS_S = 0.05


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def window_types(display, window):
    kind, size, count, left = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
    data = ctypes.POINTER(ctypes.c_ulong)()
    atom = x.XInternAtom(display, b"_NET_WM_WINDOW_TYPE", False)
    if x.XGetWindowProperty(display, ctypes.c_ulong(window), ctypes.c_ulong(atom), 0, 16, False, XA_ATOM,
                            ctypes.byref(kind), ctypes.byref(size), ctypes.byref(count), ctypes.byref(left),
                            ctypes.byref(data)) != 0 or not data:
        return []
    return [data[i] for i in range(count.value)]


def tooltip_shown(display):
    tooltip = x.XInternAtom(display, b"_NET_WM_WINDOW_TYPE_TOOLTIP", False)
    for window in windows(display, x.XDefaultRootWindow(display)):
        attributes = WindowAttributes()
        x.XGetWindowAttributes(display, ctypes.c_ulong(window), ctypes.byref(attributes))
        if attributes.map_state == IS_VIEWABLE and tooltip in window_types(display, window):
            return True
    return False


def main():
    display = ctypes.c_void_p(x.XOpenDisplay(None))
    if not display.value:
        sys.exit("no display")
    for step in sys.argv[1:]:
        if step == "click":
            xtst.XTestFakeButtonEvent(display, LEFT_BUTTON, True, CURRENT_TIME)
            x.XSync(display, False)
            time.sleep(PRESS_S)
            xtst.XTestFakeButtonEvent(display, LEFT_BUTTON, False, CURRENT_TIME)
        elif step.startswith("wait:"):
            time.sleep(int(step[5:]) / 1000)
        elif step == "tooltip":
            print("shown" if tooltip_shown(display) else "hidden")
        else:
            left, top = (int(value) for value in step.split(","))
            xtst.XTestFakeMotionEvent(display, -1, left, top, CURRENT_TIME)
        x.XSync(display, False)


main()
