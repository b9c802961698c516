#!/usr/bin/env python3
"""Asks the X11 window titled sys.argv[1] to close, as a window manager's close button does
(a WM_DELETE_WINDOW message), so the app sees a real close request."""
import ctypes
import ctypes.util
import sys

x = ctypes.CDLL(ctypes.util.find_library("X11"))
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XInternAtom.restype = ctypes.c_ulong


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def windows(display, window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    x.XQueryTree(ctypes.c_void_p(display), ctypes.c_ulong(window), ctypes.byref(root), ctypes.byref(parent),
                 ctypes.byref(children), ctypes.byref(count))
    found = [children[i] for i in range(count.value)]
    for child in list(found):
        found += windows(display, child)
    return found


def main():
    title = sys.argv[1].encode()
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no display")
    name = ctypes.c_char_p()
    for window in windows(display, x.XDefaultRootWindow(ctypes.c_void_p(display))):
        if x.XFetchName(ctypes.c_void_p(display), ctypes.c_ulong(window), ctypes.byref(name)) and name.value == title:
            event = Event()
            event.client.type = 33  # ClientMessage
            event.client.window = window
            event.client.message_type = x.XInternAtom(ctypes.c_void_p(display), b"WM_PROTOCOLS", 0)
            event.client.format = 32
            event.client.data[0] = x.XInternAtom(ctypes.c_void_p(display), b"WM_DELETE_WINDOW", 0)
            x.XSendEvent(ctypes.c_void_p(display), ctypes.c_ulong(window), 0, 0, ctypes.byref(event))
            x.XFlush(ctypes.c_void_p(display))
            return
    sys.exit("no window titled " + sys.argv[1])


main()
